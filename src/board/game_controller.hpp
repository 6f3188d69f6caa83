#pragma once

#include "platform/component.hpp"

namespace ludo {

// The phase flags of the 2D turn cycle. A component raises a flag when its step is done; the
// owner of the next step polls it once a frame, acts on it and lowers it.
class game_controller : public platform::component {
 public:
  bool activate_dice_click = true;
  bool activate_player_click = false;
  bool diceRolled = false;
  bool playerClicked = false;
  bool playerMoved = false;
  bool roll_dice_again = false;
  bool is_player_killed = false;
  bool player_kill_checked = false;
  bool killed_player_reach_home = false;
  bool no_player_to_move = false;
  bool cycleCompleted = false;
  int num_of_movable_player = 0;
  bool is_reward_user = false;
  int reward_value = 0;

  // Sets the time scale to 1, so that a match loaded after a paused or finished one runs.
  void awake() override;
  // Lowers the phase flags before the first offer of the dice.
  void start() override;
  int execution_order() const override;
  const char* record_name() const override { return "game_controller"; }
  void write_record(platform::record_writer& w) const override;
};

}  // namespace ludo
