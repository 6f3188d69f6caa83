#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/match_store.hpp"
#include "platform/settings_store.hpp"

namespace platform {

// In the browser the data folder lives in memory and is copied to the page's IndexedDB by
// web_flush(); these stores hand each write to the store on that folder and then have it
// copied, so that a write the game counts as done also survives a reload.
class flushing_settings_store final : public settings_store {
 public:
  explicit flushing_settings_store(settings_store& inner) : m_inner(inner) {}
  std::int32_t get_int(std::string_view key, std::int32_t default_value) override {
    return m_inner.get_int(key, default_value);
  }
  void set_int(std::string_view key, std::int32_t value) override;
  // The value is in the file already, written with the match kept (whose store copies it).
  void adopt(std::string_view key, std::int32_t value) override { m_inner.adopt(key, value); }

 private:
  settings_store& m_inner;
};

class flushing_match_store final : public match_store {
 public:
  explicit flushing_match_store(match_store& inner) : m_inner(inner) {}
  using match_store::clear;
  using match_store::save;
  std::optional<stored_match> load() override { return m_inner.load(); }
  bool save(const stored_match& m, const setting_rows& with) override;
  bool clear(const setting_rows& with) override;
  bool set_aside(std::string_view reason) override;
  std::int64_t now() const override { return m_inner.now(); }

 private:
  match_store& m_inner;
};

// Copies the data folder to IndexedDB now, or as soon as the copy under way has finished.
void web_flush();

}  // namespace platform
