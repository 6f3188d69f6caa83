#pragma once

#include <vector>

#include "platform/component.hpp"

namespace ludo {

class game_variables;

// Turns the board picture by the human's colour choice and hides the optional seats 1 and 3
// when they do not play. Seats keep their screen places; only the colours move.
class set_player : public platform::component {
 public:
  // The stored "my_color", read when the object is created; the rest of the match reads it
  // here.
  int my_color = 0;
  // Set with the scene: the board picture. Cubes, yards and pawns must not be its children,
  // since it is turned.
  platform::object* board_img = nullptr;
  // Set with the scene: the 16 pawns, and by seat the 4 dice, dice backgrounds and avatars.
  std::vector<platform::object*> player_obj;
  std::vector<platform::object*> dice_obj;
  std::vector<platform::object*> dice_background_obj;
  std::vector<platform::object*> avatar_obj;
  game_variables* gv_script = nullptr;

  // Orients the board and hides the empty optional seats.
  void start_game();

  void awake() override;
  void start() override;
  int execution_order() const override;
};

}  // namespace ludo
