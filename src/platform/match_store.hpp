#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// One unfinished match as it was written at its last resting point. The game decides what
// `state` holds; the store keeps it whole, with the format it was written in and the wall
// clock time of the write.
struct stored_match {
  // Whatever the file holds, the whole of it: a number written by something else is not cut
  // down to one this game knows.
  std::int64_t format_version = 0;
  // Which match: "2D" or "3D".
  std::string kind;
  // Seconds since the epoch, set by the store when it writes.
  std::int64_t saved_at = 0;
  std::string state;

  bool operator==(const stored_match&) const = default;
};

// Settings that change with the match kept and must never disagree with it (the device's dice
// counts, which a resumed match would otherwise count twice): key and new value.
using setting_rows = std::vector<std::pair<std::string, std::int32_t>>;

// Where the game keeps the match that Continue resumes: at most one, replaced whole at each
// resting point. A save the game cannot use is set aside, never deleted, so that it can
// still be looked at by hand.
class match_store {
 public:
  virtual ~match_store() = default;

  // The match kept, if any.
  virtual std::optional<stored_match> load() = 0;
  // Replaces the match kept, and writes `with` into the settings of the same file, in one
  // transaction; false when it could not be written (the reason is logged by the store), and
  // then neither is. A store without a file keeps neither beyond the run: the caller's
  // settings store holds the values as it holds every other.
  virtual bool save(const stored_match& m, const setting_rows& with) = 0;
  bool save(const stored_match& m) { return save(m, {}); }
  // Forgets the match kept, as it was finished or the player discarded it, and writes `with`
  // in the same transaction; false when the file could not be changed.
  virtual bool clear(const setting_rows& with) = 0;
  bool clear() { return clear({}); }
  // Moves the match kept out of the way with the reason it could not be used. False when it
  // could not be moved (the reason is logged by the store): it then stays where it is, is not
  // offered, and nothing this run saves is written over it.
  virtual bool set_aside(std::string_view reason) = 0;
  // Seconds since the epoch, for "saved 14 min ago".
  virtual std::int64_t now() const = 0;

  // The next match scene is to resume the match kept instead of starting afresh. Held in
  // memory only: a request does not survive the run that made it.
  void request_resume(bool on) { m_resume_requested = on; }
  bool resume_requested() const { return m_resume_requested; }

 private:
  bool m_resume_requested = false;
};

// A store that lives as long as the object, with a clock the owner sets: for tests and as
// the engine's default.
class memory_match_store final : public match_store {
 public:
  using match_store::clear;
  using match_store::save;

  std::optional<stored_match> load() override { return m_match; }
  bool save(const stored_match& m, const setting_rows&) override {
    m_match = m;
    m_match->saved_at = m_now;
    ++m_saves;
    return true;
  }
  bool clear(const setting_rows&) override {
    m_match.reset();
    return true;
  }
  bool set_aside(std::string_view reason) override {
    if (!m_match) return true;
    m_aside = m_match;
    m_aside_reason = std::string(reason);
    m_match.reset();
    return true;
  }
  std::int64_t now() const override { return m_now; }

  void set_now(std::int64_t t) { m_now = t; }
  // What the last set_aside moved out of the way, and why.
  const std::optional<stored_match>& aside() const { return m_aside; }
  const std::string& aside_reason() const { return m_aside_reason; }
  int saves() const { return m_saves; }

 private:
  std::optional<stored_match> m_match;
  std::optional<stored_match> m_aside;
  std::string m_aside_reason;
  std::int64_t m_now = 0;
  int m_saves = 0;
};

}  // namespace platform
