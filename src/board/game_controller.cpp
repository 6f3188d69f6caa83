/*
 * Resets and records the flags through which the dice, movement and hand-over steps pass a turn
 * along; the turn logic itself runs in the components that poll them.
 */
#include "board/game_controller.hpp"

#include "board/execution_orders.hpp"
#include "platform/engine.hpp"

namespace ludo {

void game_controller::awake() { eng().set_time_scale(1.0f); }

void game_controller::start() {
  // The dice controller's first offer raises activate_dice_click after this; clearing it
  // later would leave the first roll never offered.
  num_of_movable_player = 0;
  killed_player_reach_home = false;
  no_player_to_move = false;
  activate_dice_click = false;
  activate_player_click = false;
  diceRolled = false;
  playerClicked = false;
  playerMoved = false;
  // Raised by a six, for one; while it is up the hand-over keeps the turn with the same seat, and
  // the next offer lowers it.
  roll_dice_again = false;
  is_player_killed = false;
  player_kill_checked = false;
}

// At -100 this start-up runs before the dice controller's at 50, so the first offer is raised
// after the reset.
int game_controller::execution_order() const { return match_order::records; }

void game_controller::write_record(platform::record_writer& w) const {
  w.field("activate_dice_click", activate_dice_click);
  w.field("activate_player_click", activate_player_click);
  w.field("diceRolled", diceRolled);
  w.field("playerClicked", playerClicked);
  w.field("playerMoved", playerMoved);
  w.field("roll_dice_again", roll_dice_again);
  w.field("is_player_killed", is_player_killed);
  w.field("player_kill_checked", player_kill_checked);
  w.field("killed_player_reach_home", killed_player_reach_home);
  w.field("no_player_to_move", no_player_to_move);
  w.field("cycleCompleted", cycleCompleted);
  w.field("num_of_movable_player", num_of_movable_player);
  // A pending reward replaces the draw of the next human roll, so both fields bear on what that
  // roll gives.
  w.field("is_reward_user", is_reward_user);
  w.field("reward_value", reward_value);
}

}  // namespace ludo
