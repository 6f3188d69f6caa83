#pragma once

#include <array>
#include <glm/glm.hpp>
#include <string>

// The 3D board's squares and yards, in world units with the board's centre at the origin
// and y up. The rules (Player_movement, move) and the art (the board mesh, the navigation
// mesh) read the same tables, so what is drawn is where the characters walk.
namespace ludo::board3d_layout {

inline constexpr int cube_count = 76;
// What `clicked_player`, `killed_player` and `reset_position` hold when they name no pawn.
inline constexpr int no_pawn = 20;
// The route step of a pawn that is home; it never moves again.
inline constexpr int home_step = 57;
// The only bot of the 3D match plays this seat, in a match of one player.
inline constexpr int bot_seat = 2;
inline constexpr float square_size = 3.0f;
// The board is 15 x 15 squares: its edges lie at +-22.5.
inline constexpr float board_half_extent = 22.5f;

// x and z of cube c (1 to 76) at index c - 1.
extern const std::array<float, cube_count> cube_x;
extern const std::array<float, cube_count> cube_z;

inline constexpr std::array<int, 8> safe_cubes{1, 9, 14, 22, 27, 35, 40, 48};
bool is_safe_cube(int cube);

// Per pawn 0 to 15: its spot in its yard and its facing (degrees about y) when put back.
struct yard_spot {
  float x;
  float z;
  float facing;
};
extern const std::array<yard_spot, 16> yard_spots;

// The world point of cube c (1 to 76), height 0; (0, 0, 0) for any other number.
glm::vec3 cube_position(int cube);

// Seat s's yard: the corner of the board at the signs of yard_sign(s) in x and z, from 4.5
// to the board's edge on both axes.
glm::vec2 yard_sign(int seat);
inline constexpr float yard_inner_edge = 4.5f;
// The square of seat s's yard beside its start square: a character leaving the yard walks
// over the yard to it, then steps onto the start square.
glm::vec3 yard_gate(int seat);

// The object name of pawn p's character: a tap selects a pawn by the name of the object its
// ray hits, so the scene and the turn driver must agree on these.
std::string character_name(int pawn);
// The object name of seat s's die, "dice1" to "dice4".
std::string dice_name(int seat);

}  // namespace ludo::board3d_layout
