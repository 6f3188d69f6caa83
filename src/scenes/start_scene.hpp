#pragma once

#include "platform/scene.hpp"

namespace ludo {

// Builds scene "start", the launcher.
void build_start_scene(platform::scene& s);

}  // namespace ludo
