#pragma once

#include <glm/glm.hpp>

#include "platform/scene.hpp"

namespace ludo {

// Builds the scene "Ludo", the 2D match: the board and its squares, the pawns, the seats'
// dice, arrows and avatars, the rank badges, the pause buttons and the winner panel, with
// the match components wired to them.
void build_ludo_scene(platform::scene& s);

// Where things sit on the 2D match screen, in canvas units (y upward).
namespace ludo_layout {

// The board picture's centre. The top 100 units are kept for the banner, and the seats'
// avatars and dice sit above and below the board.
inline constexpr glm::vec2 board_centre{360.0f, 590.0f};
inline constexpr float square = 48.0f;

// Offset from the board centre of cube c (1 to 76): the main track, then the home columns
// and home cubes of seats 0 to 3.
glm::vec2 cube_offset(int cube);
// Offset from the board centre of the yard spot of pawn p (0 to 15).
glm::vec2 yard_offset(int pawn);
// Canvas positions of a seat's dice tile and avatar; seats go clockwise from the bottom left.
glm::vec2 dice_position(int seat);
glm::vec2 avatar_position(int seat);

}  // namespace ludo_layout

}  // namespace ludo
