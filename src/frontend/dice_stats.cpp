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

int roll_counts::total() const {
  int n = 0;
  for (int f : faces) n += f;
  return n;
}

double roll_counts::share(int face) const {
  const int n = total();
  if (n <= 0 || face < 1 || face > 6) return 0.0;
  return static_cast<double>(faces[static_cast<std::size_t>(face - 1)]) / n;
}

std::string dice_stats::key(seat_kind kind, int face) {
  return std::string("dice_") + kind_name(kind) + "_" +
         (face == 0 ? std::string("picked") : std::to_string(face));
}

std::string dice_stats::forced_key(seat_kind kind) {
  return std::string("dice_") + kind_name(kind) + "_forced";
}

std::int32_t dice_stats::stored(const std::string& k) const {
  const std::int32_t v = eng().settings().get_int(k, 0);
  if (v >= 0) return v;
  if (options::first_report(k, v))
    eng().log("setting \"" + k + "\" is " + std::to_string(v) + ", not a count of rolls; using 0");
  return 0;
}

void dice_stats::record(int seat, int face, seat_kind kind, bool picked, bool forced) {
  if (seat < 0 || seat > 3 || face < 1 || face > 6) return;
  forced = forced && face == 6;
  roll_counts& m = m_match[static_cast<std::size_t>(seat)];
  ++m.faces[static_cast<std::size_t>(face - 1)];
  if (picked) ++m.picked;
  if (forced) ++m.forced;
  m_kind[static_cast<std::size_t>(seat)] = kind;
  ++m_version;

  // A count that has reached the largest stored value stays there rather than wrapping.
  const auto bump = [this](const std::string& k) {
    const std::int32_t v = stored(k);
    if (v < std::numeric_limits<std::int32_t>::max()) eng().settings().set_int(k, v + 1);
  };
  bump(key(kind, face));
  if (picked) bump(key(kind, 0));
  if (forced) bump(forced_key(kind));
}

roll_counts dice_stats::device(seat_kind kind) const {
  roll_counts r;
  for (int f = 1; f <= 6; ++f) r.faces[static_cast<std::size_t>(f - 1)] = stored(key(kind, f));
  r.picked = stored(key(kind, 0));
  r.forced = stored(forced_key(kind));
  return r;
}

std::array<int, dice_stats::match_list_size> dice_stats::match_list() const {
  std::array<int, match_list_size> out{};
  for (std::size_t s = 0; s < 4; ++s) {
    for (std::size_t f = 0; f < 6; ++f) out[8 * s + f] = m_match[s].faces[f];
    out[8 * s + 6] = m_match[s].picked;
    out[8 * s + 7] = m_kind[s] == seat_kind::bot ? 1 : 0;
  }
  return out;
}

void dice_stats::restore_match(const std::array<int, match_list_size>& list) {
  for (std::size_t s = 0; s < 4; ++s) {
    for (std::size_t f = 0; f < 6; ++f) m_match[s].faces[f] = std::max(list[8 * s + f], 0);
    m_match[s].picked = std::clamp(list[8 * s + 6], 0, m_match[s].total());
    m_kind[s] = list[8 * s + 7] == 1 ? seat_kind::bot : seat_kind::human;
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
