#pragma once

#include <vector>

#include "platform/scene.hpp"

namespace ludo {

// The pieces of the match screen that the menus act on.
struct ludo_menu_pieces {
  platform::object* pause_button = nullptr;
  platform::object* resume_button = nullptr;
  platform::object* winner_panel = nullptr;
  // By seat: the dice objects and their tiles; the 16 pawns.
  std::vector<platform::object*> dice;
  std::vector<platform::object*> dice_bg;
  std::vector<platform::object*> pawns;
};

// Builds the menus of the 2D match into its scene: the pause panel with its three seat
// sub-panels, the home and replay buttons (also those of the winner panel), the reward
// button and panel, and the message box; binds the pause and resume buttons. Call it once,
// after the match components exist.
void build_ludo_menus(platform::scene& s, const ludo_menu_pieces& pieces);

}  // namespace ludo
