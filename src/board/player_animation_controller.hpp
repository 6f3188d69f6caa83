#pragma once

#include <vector>

#include "platform/component.hpp"

namespace ludo {

class game_variables;
class set_player;

// On each pawn object: gives the pawn the colour of its seat and, while the pawn may move
// with the current roll, shows its ring and spins star and ring in opposite senses.
class player_animation_controller : public platform::component {
 public:
  // Set with the scene: the pawn's star (never hidden here) and its ring.
  platform::object* star_obj = nullptr;
  platform::object* ring_obj = nullptr;
  // Set with the scene: star, ring and body pictures in the four colours, by colour index,
  // all hidden by the scene; the one of the pawn's colour is shown at start-up.
  std::vector<platform::object*> star_color;
  std::vector<platform::object*> ring_color;
  std::vector<platform::object*> main_color;
  // Set with the scene: the seat of this pawn, and its pawn number.
  int mycolor = 0;
  int player_number = 0;
  set_player* set_player_script = nullptr;
  game_variables* gv_script = nullptr;

  // Shows the pictures of colour (color_name + my_color) mod 4.
  void arrange_color(int color_name);

  void start() override;
  // The highlight.
  void update() override;
  // The star and ring spin while the pawn may be tapped.
  bool keeps_time() const override;
  int execution_order() const override;
};

}  // namespace ludo
