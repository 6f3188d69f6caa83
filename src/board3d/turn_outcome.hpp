#pragma once

#include "platform/component.hpp"

namespace ludo {

class player_variables;
class dice_click;
class Player_click_controller;
class outcome_caption;

// Tells the 3D match's caption what each roll came to: given up ("No move"), or played with
// the dice kept for another roll after a six, a capture or a character reaching home. It only
// watches the match state; the rules stay where they are.
class turn_outcome : public platform::component {
 public:
  platform::object* player_variable_object = nullptr;
  player_variables* script = nullptr;
  dice_click* dice_script = nullptr;
  Player_click_controller* driver_script = nullptr;
  // Set with the scene.
  outcome_caption* caption = nullptr;

  void start() override;
  void update() override;

 private:
  int m_rolls = 0;
  int m_given_up = 0;
  // A roll is being played: the pawn that moves with it, and whether it captured.
  bool m_pending = false;
  int m_mover = 20;
  bool m_captured = false;
};

}  // namespace ludo
