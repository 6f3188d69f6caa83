/*
 * Counts a match's playing seats, in total or split by the bot flag.
 */
#include "menus/seat_count.hpp"

#include "board/game_variables.hpp"

namespace ludo {

namespace {
// The playing test comes first, so a bot flag left on a seat out of play never counts; humans and
// bots add up to playing_seats.
template <class pred>
int count_seats(const game_variables& gv, pred p) {
  int n = 0;
  for (int s = 0; s < 4; ++s)
    if (gv.is_player_playing[s] && p(gv.is_player_is_bot[s])) ++n;
  return n;
}
}  // namespace

int playing_seats(const game_variables& gv) {
  return count_seats(gv, [](bool) { return true; });
}

int playing_humans(const game_variables& gv) {
  return count_seats(gv, [](bool bot) { return !bot; });
}

int playing_bots(const game_variables& gv) {
  return count_seats(gv, [](bool bot) { return bot; });
}

}  // namespace ludo
