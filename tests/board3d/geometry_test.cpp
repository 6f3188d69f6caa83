// Route steps to cubes of the 3D board, and cubes to the squares the characters walk to.
#include <gtest/gtest.h>

#include <cmath>

#include "board3d/Player_movement.hpp"
#include "board3d/board_layout.hpp"
#include "board3d/main_fixture.hpp"

namespace {

using ludo::Player_movement;

struct route_case {
  int seat;
  int step;
  int cube;
};

class route_step : public ::testing::TestWithParam<route_case> {};

TEST_P(route_step, maps_to_its_cube) {
  const route_case& c = GetParam();
  EXPECT_EQ(Player_movement::get_cube_number(c.seat, c.step), c.cube);
}

INSTANTIATE_TEST_SUITE_P(
    table, route_step,
    ::testing::Values(
        // In the yard, and the start cubes.
        route_case{0, 0, 0}, route_case{3, 0, 0}, route_case{0, 1, 1}, route_case{1, 1, 14},
        route_case{2, 1, 27}, route_case{3, 1, 40},
        // Where each seat wraps round the end of the track.
        route_case{1, 39, 52}, route_case{1, 40, 1}, route_case{2, 26, 52}, route_case{2, 27, 1},
        route_case{3, 13, 52}, route_case{3, 14, 1}, route_case{2, 20, 46},
        // The last track square, the home columns and home.
        route_case{0, 51, 51}, route_case{1, 51, 12}, route_case{2, 51, 25}, route_case{3, 51, 38},
        route_case{0, 52, 53}, route_case{1, 52, 58}, route_case{2, 52, 63}, route_case{3, 52, 68},
        route_case{3, 56, 72}, route_case{0, 57, 73}, route_case{1, 57, 74}, route_case{2, 57, 75},
        route_case{3, 57, 76},
        // A removed seat's pawns, and steps or seats out of range, come back unchanged.
        route_case{1, 150, 150}, route_case{0, -3, -3}, route_case{0, 60, 60},
        route_case{4, 12, 12}));

TEST(route, every_walk_goes_square_to_neighbouring_square) {
  for (int seat = 0; seat < 4; ++seat)
    for (int step = 1; step < 57; ++step) {
      const glm::vec3 a =
          ludo::board3d_layout::cube_position(Player_movement::get_cube_number(seat, step));
      const glm::vec3 b =
          ludo::board3d_layout::cube_position(Player_movement::get_cube_number(seat, step + 1));
      const float d = glm::length(b - a);
      // Along a row or column; round the corner of an arm, diagonally.
      EXPECT_TRUE(std::abs(d - 3.0f) < 1e-4f || std::abs(d - 3.0f * std::sqrt(2.0f)) < 1e-4f)
          << "seat " << seat << " step " << step << ": " << d;
    }
}

struct target_case {
  int seat;
  int step;
  int tomove;
  glm::vec3 square;
};

class walk_target : public ::testing::TestWithParam<target_case> {};

TEST_P(walk_target, of_the_selected_pawn) {
  const target_case& c = GetParam();
  board3d_test::main_match m(4);
  auto* pm = m.t.eng.find<Player_movement>();
  ASSERT_NE(pm, nullptr);
  m.pv->turn = c.seat;
  m.pv->clicked_player = 4 * c.seat + 1;
  m.pv->player_position[4 * c.seat + 1] = c.step;
  EXPECT_EQ(pm->get_player_movement_coordinates(c.tomove), c.square);
}

INSTANTIATE_TEST_SUITE_P(
    table, walk_target,
    ::testing::Values(target_case{0, 0, 1, {-3, 0, -18}}, target_case{1, 0, 1, {-18, 0, 3}},
                      target_case{2, 10, 3, {21, 0, -3}},  // step 13 of seat 2 is cube 39
                      target_case{3, 50, 2, {18, 0, 0}},   // step 52 of seat 3 is cube 68
                      target_case{2, 54, 3, {0, 0, 3}},    // home of seat 2
                      // Steps 58 to 76 are read as cube numbers; beyond that, no square.
                      target_case{0, 57, 1, {-18, 0, 0}}, target_case{0, 70, 7, {0, 0, 0}}));

}  // namespace
