#pragma once

namespace ludo {

class game_variables;

// Counts over the seats of a 2D match that the seat menus decide on.
int playing_seats(const game_variables& gv);
int playing_humans(const game_variables& gv);
int playing_bots(const game_variables& gv);

}  // namespace ludo
