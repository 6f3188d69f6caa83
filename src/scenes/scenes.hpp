#pragma once

#include "platform/engine.hpp"

namespace ludo {

// Registers every scene of the game with the engine's scene registry.
void register_scenes(platform::engine& e);

}  // namespace ludo
