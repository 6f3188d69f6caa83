#pragma once

#include <string>
#include <vector>

#include "platform/scene.hpp"

namespace ludo {

// Builds scene "start", the launcher.
void build_start_scene(platform::scene& s);
// The pictures the launcher shows as it opens, the consent panel of a first run's included:
// the game reads them while its window opens.
const std::vector<std::string>& start_scene_pictures();

}  // namespace ludo
