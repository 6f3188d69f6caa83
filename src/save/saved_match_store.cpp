#include "save/saved_match_store.hpp"

#include <string>
#include <utility>

#include "board3d/board_layout.hpp"
#include "frontend/bot_level.hpp"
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
  // A match saved before the bots' levels were kept resumes with the levels the settings hold,
  // as such a match always resumed.
  saved_match_2d defaults_2d;
  for (int seat = 0; seat < 4; ++seat)
    defaults_2d.bot_level[static_cast<std::size_t>(seat)] = bots::read_level(e, seat);
  saved_match_3d defaults_3d;
  defaults_3d.bot_level = bots::read_level(e, board3d_layout::bot_seat);
  auto decoded = decode_saved_match(*stored, defaults_2d, defaults_3d);
  if (auto* m = std::get_if<saved_match>(&decoded)) return std::move(*m);
  const std::string& why = std::get<std::string>(decoded);
  // When it cannot be moved the store has said where it stays.
  e.log(store.set_aside(why) ? "saved match: not offered and set aside, " + why
                             : "saved match: not offered, " + why);
  return std::nullopt;
}

}  // namespace ludo
