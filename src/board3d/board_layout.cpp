#include "board3d/board_layout.hpp"

#include <algorithm>
#include <cmath>

namespace ludo::board3d_layout {

// Runs of the table: the main track 1 to 52 in walking order, the four home columns
// (53 to 72) and the four home cubes (73 to 76).
const std::array<float, cube_count> cube_x{
    -3,  -3,  -3,  -3,  -3,                  // 1-5
    -6,  -9,  -12, -15, -18, -21,            // 6-11
    -21, -21,                                // 12-13
    -18, -15, -12, -9,  -6,                  // 14-18
    -3,  -3,  -3,  -3,  -3,  -3,             // 19-24
    0,   3,                                  // 25-26
    3,   3,   3,   3,   3,                   // 27-31
    6,   9,   12,  15,  18,  21,             // 32-37
    21,  21,                                 // 38-39
    18,  15,  12,  9,   6,                   // 40-44
    3,   3,   3,   3,   3,   3,              // 45-50
    0,   -3,                                 // 51-52
    0,   0,   0,   0,   0,                   // 53-57
    -18, -15, -12, -9,  -6,                  // 58-62
    0,   0,   0,   0,   0,                   // 63-67
    18,  15,  12,  9,   6,                   // 68-72
    0,   -3,  0,   3,                        // 73-76
};

const std::array<float, cube_count> cube_z{
    -18, -15, -12, -9,  -6,                  // 1-5
    -3,  -3,  -3,  -3,  -3,  -3,             // 6-11
    0,   3,                                  // 12-13
    3,   3,   3,   3,   3,                   // 14-18
    6,   9,   12,  15,  18,  21,             // 19-24
    21,  21,                                 // 25-26
    18,  15,  12,  9,   6,                   // 27-31
    3,   3,   3,   3,   3,   3,              // 32-37
    0,   -3,                                 // 38-39
    -3,  -3,  -3,  -3,  -3,                  // 40-44
    -6,  -9,  -12, -15, -18, -21,            // 45-50
    -21, -21,                                // 51-52
    -18, -15, -12, -9,  -6,                  // 53-57
    0,   0,   0,   0,   0,                   // 58-62
    18,  15,  12,  9,   6,                   // 63-67
    0,   0,   0,   0,   0,                   // 68-72
    -3,  0,   3,   0,                        // 73-76
};

// The four spots of a yard stand a square's width in from its edges and far apart, so that
// from the match camera a character in the front row never hides the one behind it.
const std::array<yard_spot, 16> yard_spots{{
    {-17.5f, -9.5f, 90}, {-9.5f, -9.5f, 90},  {-17.5f, -17.5f, 90}, {-9.5f, -17.5f, 90},
    {-9.5f, 17.5f, 180}, {-17.5f, 9.5f, 180}, {-9.5f, 9.5f, 180},   {-17.5f, 17.5f, 180},
    {9.5f, 17.5f, -90},  {9.5f, 9.5f, -90},   {17.5f, 9.5f, -90},   {17.5f, 17.5f, -90},
    {17.5f, -9.5f, 0},   {9.5f, -9.5f, 0},    {9.5f, -17.5f, 0},    {17.5f, -17.5f, 0},
}};

bool is_safe_cube(int cube) {
  return std::find(safe_cubes.begin(), safe_cubes.end(), cube) != safe_cubes.end();
}

glm::vec3 cube_position(int cube) {
  if (cube < 1 || cube > cube_count) return glm::vec3(0.0f);
  return {cube_x[cube - 1], 0.0f, cube_z[cube - 1]};
}

glm::vec2 yard_sign(int seat) {
  static constexpr std::array<glm::vec2, 4> signs{{{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}};
  return signs[static_cast<std::size_t>(seat & 3)];
}

glm::vec3 yard_gate(int seat) {
  // Each start square lies one square off the board's centre line on one axis, next to its
  // yard there: one square further out on that axis is in the yard.
  glm::vec3 start = cube_position(1 + 13 * (seat & 3));
  if (std::abs(start.x) < std::abs(start.z))
    start.x *= 2.0f;
  else
    start.z *= 2.0f;
  return start;
}

std::string character_name(int pawn) {
  static constexpr std::array<const char*, 4> kinds{"arthur", "ChaosKnightWarrior", "Ekard",
                                                    "Berserk"};
  if (pawn < 0 || pawn > 15) return {};
  return kinds[static_cast<std::size_t>(pawn / 4)] + std::to_string(pawn % 4 + 1);
}

std::string dice_name(int seat) { return "dice" + std::to_string(seat + 1); }

}  // namespace ludo::board3d_layout
