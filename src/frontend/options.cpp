/*
 * Turns stored integers into the game's switches: each named getter goes through flag, which reads
 * the setting afresh on every call, and both factors derive from fast_moves. The only state kept
 * here is the set of bad values already reported.
 */
#include "frontend/options.hpp"

#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "platform/engine.hpp"

namespace ludo::options {

bool first_report(std::string_view key, std::int32_t value) {
  static std::mutex guard;
  static std::set<std::pair<std::string, std::int32_t>, std::less<>> reported;
  // The set is shared by all callers, so the lock keeps two threads from inserting at once.
  const std::lock_guard<std::mutex> lock(guard);
  return reported.emplace(std::string(key), value).second;
}

bool flag(platform::engine& e, std::string_view key, int default_value) {
  const std::int32_t v = e.settings().get_int(key, default_value);
  // A stored 2 falls through to the default.
  if (v == 0 || v == 1) return v == 1;
  if (first_report(key, v))
    e.log("setting \"" + std::string(key) + "\" is " + std::to_string(v) + ", not 0 or 1; using " +
          std::to_string(default_value));
  return default_value == 1;
}

bool sound_on(platform::engine& e) { return flag(e, sound_on_key, sound_on_default); }
bool fast_moves(platform::engine& e) { return flag(e, fast_moves_key, fast_moves_default); }
bool colour_marks(platform::engine& e) { return flag(e, colour_marks_key, colour_marks_default); }

float wait_factor(platform::engine& e) { return fast_moves(e) ? 0.5f : 1.0f; }
float speed_factor(platform::engine& e) { return fast_moves(e) ? 2.0f : 1.0f; }

}  // namespace ludo::options
