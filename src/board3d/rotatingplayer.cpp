/*
 * Turns the object one degree per fixed step, 360 steps a revolution.
 */
#include "board3d/rotatingplayer.hpp"

namespace ludo {

void rotatingplayer::fixed_update() { game_object().rotate_z(1.0f); }

}  // namespace ludo
