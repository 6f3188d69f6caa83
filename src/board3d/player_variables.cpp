#include "board3d/player_variables.hpp"

#include "board3d/record_refs.hpp"
#include "platform/settings_store.hpp"

namespace ludo {

// Read at creation rather than at start-up, so that every start-up of the match already
// sees the number of players.
void player_variables::awake() { Number_of_players = settings().get_int("players", 0); }

void player_variables::write_record(platform::record_writer& w) const {
  w.field("killed", killed);
  w.field("reset_position", reset_position);
  w.field("dice_value", dice_value);
  w.field("Number_of_players", Number_of_players);
  w.field("clicked_player", clicked_player);
  w.field("turn", turn);
  w.field("movestracer", movestracer);
  w.field("killed_player", killed_player);
  w.field("dice_clicked", dice_clicked);
  w.field("change_turn", change_turn);
  w.field("haveMoves", record_refs::values(haveMoves));
  w.field("player_position", record_refs::values(player_position));
  w.field("player_is_clicked", player_is_clicked);
  w.field("winner", winner);
}

}  // namespace ludo
