#pragma once

#include <vector>

#include "platform/component.hpp"

namespace ludo {

class game_variables;
class game_controller;
class path;
class outcome_caption;
enum class roll_outcome;

// Gives the dice to the seat on turn and runs the hand-over at the end of every turn:
// refreshes occupancy, drawing order and stacking, waits 1 s, passes the turn unless the
// seat rolls again, and offers the dice.
class dice_controller : public platform::component {
 public:
  // Set with the scene: the 4 dice objects (each with its `Dice`), by seat.
  std::vector<platform::object*> dice_obj;
  // Set with the scene: the 4 turn arrows, by seat.
  std::vector<platform::object*> arrow_obj;
  game_variables* gv_script = nullptr;
  game_controller* gc_script = nullptr;
  path* path_script = nullptr;

  // The first offer of the match, to the seat in `turn`.
  void start() override;
  // The two hand-over triggers: after a capture's walk back, and after any other turn.
  void update() override;
  int execution_order() const override;

  // Passes the turn to the next playing seat. With no seat playing the turn stays.
  void change_turn();
  void update_arrow();
  void update_dice();
  void update_cube_have_player();

 private:
  // Tells the player what the turn came to, when the scene has a caption for it.
  void announce(roll_outcome o);
  outcome_caption* m_caption = nullptr;
  platform::sequence no_move_delay();
  bool any_seat_playing() const;
};

}  // namespace ludo
