#include "save/saved_match_store.hpp"

#include <string>
#include <utility>

#include "save/saved_match_format.hpp"

namespace ludo {

bool keep(platform::engine& e, const saved_match& m, bool& reported, dice_stats* stats) {
  const platform::stored_match stored = encode_saved_match(m);
  // A table no setup makes (a script can load a match with any settings) would only be set
  // aside at the next start; it is not written at all. Its rolls reach the device's counts
  // when it ends.
  const auto checked = decode_saved_match(stored);
  if (const auto* why = std::get_if<std::string>(&checked)) {
    if (!reported) e.log("saved match: this match is not kept for Continue, " + *why);
    reported = true;
    return true;
  }
  // A failed save leaves the counts unstored with the match: they go with the next one.
  const platform::setting_rows counts =
      stats ? stats->unsaved_device_counts() : platform::setting_rows{};
  if (!e.saved_matches().save(stored, counts)) return false;
  if (stats) stats->device_counts_saved(counts);
  return true;
}

std::optional<saved_match> read_saved_match(platform::engine& e) {
  platform::match_store& store = e.saved_matches();
  const auto stored = store.load();
  if (!stored) return std::nullopt;
  auto decoded = decode_saved_match(*stored);
  if (auto* m = std::get_if<saved_match>(&decoded)) return std::move(*m);
  const std::string& why = std::get<std::string>(decoded);
  // When it cannot be moved the store has said where it stays.
  e.log(store.set_aside(why) ? "saved match: not offered and set aside, " + why
                             : "saved match: not offered, " + why);
  return std::nullopt;
}

}  // namespace ludo
