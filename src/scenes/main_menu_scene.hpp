#pragma once

#include "platform/scene.hpp"

namespace ludo {

// Builds scene "Main Menu", the setup screen of the 2D match.
void build_main_menu_scene(platform::scene& s);

}  // namespace ludo
