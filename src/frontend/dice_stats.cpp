/*
 * Counts dice rolls twice over: per seat for the match, and per seat kind as additions that the
 * settings store does not hold yet. record feeds both, and device adds the pending part to the
 * stored one. For a save, unsaved_device_counts supplies the new totals and device_counts_saved
 * then clears the pending part. The match's own counts leave through match_list and forced_list
 * and come back through restore_match.
 */
#include "frontend/dice_stats.hpp"

#include <algorithm>
#include <limits>
#include <vector>

#include "frontend/options.hpp"
#include "platform/engine.hpp"
#include "platform/settings_store.hpp"

namespace ludo {

namespace {
const char* kind_name(seat_kind k) { return k == seat_kind::bot ? "bot" : "human"; }
}  // namespace

std::int64_t roll_counts::total() const {
  std::int64_t n = 0;
  for (int f : faces) n += f;
  return n;
}

double roll_counts::share(int face) const {
  const std::int64_t n = total();
  // Without rolls this returns before the division, which would otherwise be by zero.
  if (n <= 0 || face < 1 || face > 6) return 0.0;
  return static_cast<double>(faces[static_cast<std::size_t>(face - 1)]) / static_cast<double>(n);
}

std::string dice_stats::key(seat_kind kind, int face) {
  return std::string("dice_") + kind_name(kind) + "_" +
         (face == 0 ? std::string("picked") : std::to_string(face));
}

std::string dice_stats::forced_key(seat_kind kind) {
  return std::string("dice_") + kind_name(kind) + "_forced";
}

// Reads the store alone; rolls still waiting in m_unsaved are added only by device.
roll_counts dice_stats::stored_device(platform::engine& e, seat_kind kind) {
  const auto stored = [&e](const std::string& k) -> int {
    const std::int32_t v = e.settings().get_int(k, 0);
    if (v >= 0) return v;
    if (options::first_report(k, v))
      e.log("setting \"" + k + "\" is " + std::to_string(v) + ", not a count of rolls; using 0");
    return 0;
  };
  roll_counts r;
  for (int f = 1; f <= 6; ++f) r.faces[static_cast<std::size_t>(f - 1)] = stored(key(kind, f));
  r.picked = stored(key(kind, 0));
  r.forced = stored(forced_key(kind));
  return r;
}

void dice_stats::record(int seat, int face, seat_kind kind, bool picked, bool forced) {
  if (seat < 0 || seat > 3 || face < 1 || face > 6) return;
  // The forced mark survives only on a six, so a seat's forced count can't exceed its sixes;
  // restore_match keeps the same bound.
  forced = forced && face == 6;
  roll_counts& m = m_match[static_cast<std::size_t>(seat)];
  ++m.faces[static_cast<std::size_t>(face - 1)];
  if (picked) ++m.picked;
  if (forced) ++m.forced;
  m_kind[static_cast<std::size_t>(seat)] = kind;
  // Row 0 is human and row 1 bot. Slots 0 to 5 hold the faces, 6 the picked rolls and 7 the forced
  // ones, so a picked four adds one to slot 3 and one to slot 6.
  auto& unsaved = m_unsaved[kind == seat_kind::bot ? 1 : 0];
  ++unsaved[static_cast<std::size_t>(face - 1)];
  if (picked) ++unsaved[6];
  if (forced) ++unsaved[7];
  ++m_version;
}

roll_counts dice_stats::device(seat_kind kind) const {
  roll_counts r = stored_device(eng(), kind);
  const auto& unsaved = m_unsaved[kind == seat_kind::bot ? 1 : 0];
  // A count that has reached the largest stored value stays there rather than wrapping.
  const auto add = [](int& count, std::int64_t more) {
    // The sum is made in 64 bits and capped before it is narrowed: 2147483647 plus 3 stays
    // 2147483647.
    count = static_cast<int>(
        std::min<std::int64_t>(count + more, std::numeric_limits<std::int32_t>::max()));
  };
  for (std::size_t f = 0; f < 6; ++f) add(r.faces[f], unsaved[f]);
  add(r.picked, unsaved[6]);
  add(r.forced, unsaved[7]);
  return r;
}

platform::setting_rows dice_stats::unsaved_device_counts() const {
  platform::setting_rows rows;
  for (const seat_kind kind : {seat_kind::human, seat_kind::bot}) {
    const auto& unsaved = m_unsaved[kind == seat_kind::bot ? 1 : 0];
    // The rows carry whole new values, not increments: 40 stored and 3 pending gives 43. Counts
    // with nothing pending are left out.
    const roll_counts now = device(kind);
    for (int f = 1; f <= 6; ++f)
      if (unsaved[static_cast<std::size_t>(f - 1)] > 0)
        rows.emplace_back(key(kind, f), now.faces[static_cast<std::size_t>(f - 1)]);
    if (unsaved[6] > 0) rows.emplace_back(key(kind, 0), now.picked);
    if (unsaved[7] > 0) rows.emplace_back(forced_key(kind), now.forced);
  }
  return rows;
}

// Call it with the rows of the latest unsaved_device_counts and no record in between: the clear
// drops everything pending, so a roll missing from `written` would be lost. Without the clear,
// device would add the saved rolls a second time.
void dice_stats::device_counts_saved(const platform::setting_rows& written) {
  for (const auto& [k, v] : written) settings().adopt(k, v);
  m_unsaved = {};
}

std::array<int, dice_stats::match_list_size> dice_stats::match_list() const {
  std::array<int, match_list_size> out{};
  for (std::size_t s = 0; s < 4; ++s) {
    // Each seat takes eight places, so seat 2 starts at 16, with its picked count at 22 and its
    // kind at 23.
    for (std::size_t f = 0; f < 6; ++f) out[8 * s + f] = m_match[s].faces[f];
    out[8 * s + 6] = m_match[s].picked;
    out[8 * s + 7] = m_kind[s] == seat_kind::bot ? 1 : 0;
  }
  return out;
}

std::array<int, 4> dice_stats::forced_list() const {
  std::array<int, 4> out{};
  for (std::size_t s = 0; s < 4; ++s) out[s] = m_match[s].forced;
  return out;
}

// Leaves m_unsaved alone, so restored rolls are not added to the device's figures.
void dice_stats::restore_match(const std::array<int, match_list_size>& list,
                               const std::array<int, 4>& forced) {
  for (std::size_t s = 0; s < 4; ++s) {
    // The faces go in first because the limits below read them through total and sixes: with 10
    // rolls restored, a picked count of 15 becomes 10.
    for (std::size_t f = 0; f < 6; ++f) m_match[s].faces[f] = std::max(list[8 * s + f], 0);
    m_match[s].picked =
        static_cast<int>(std::min<std::int64_t>(std::max(list[8 * s + 6], 0), m_match[s].total()));
    m_kind[s] = list[8 * s + 7] == 1 ? seat_kind::bot : seat_kind::human;
    m_match[s].forced = std::clamp(forced[s], 0, m_match[s].sixes());
  }
  ++m_version;
}

void dice_stats::write_record(platform::record_writer& w) const {
  const auto counts = [](platform::record_writer c, const roll_counts& r) {
    c.field("faces", std::vector<int>(r.faces.begin(), r.faces.end()));
    c.field("sixes", r.sixes());
    c.field("picked", r.picked);
    c.field("forced", r.forced);
    c.field("rolls", r.total());
  };
  platform::record_writer match = w.child("match");
  for (int s = 0; s < 4; ++s) {
    platform::record_writer seat = match.child(std::to_string(s));
    counts(seat, m_match[static_cast<std::size_t>(s)]);
    // A seat that has not rolled yet has shown no kind.
    seat.field("kind", m_match[static_cast<std::size_t>(s)].total() == 0
                           ? "none"
                           : kind_name(m_kind[static_cast<std::size_t>(s)]));
  }
  platform::record_writer device_w = w.child("device");
  counts(device_w.child("human"), device(seat_kind::human));
  counts(device_w.child("bot"), device(seat_kind::bot));
}

}  // namespace ludo
