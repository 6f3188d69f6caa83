#include <gtest/gtest.h>

#include "board/board_fixture.hpp"

namespace board_test {
namespace {

using ludo::path;

TEST(route, maps_route_steps_to_cubes) {
  struct row {
    int seat, step, cube;
  };
  const row rows[] = {
      {0, 0, 0},   {0, 1, 1},   {0, 51, 51}, {0, 52, 53}, {0, 57, 58}, {0, 58, 0},
      {1, 1, 14},  {1, 39, 52}, {1, 40, 1},  {1, 51, 12}, {1, 52, 59}, {1, 57, 64},
      {2, 1, 27},  {2, 26, 52}, {2, 27, 1},  {2, 51, 25}, {2, 57, 70}, {3, 1, 40},
      {3, 13, 52}, {3, 14, 1},  {3, 51, 38}, {3, 57, 76}, {3, -1, 0},  {4, 5, 0},
  };
  for (const row& r : rows)
    EXPECT_EQ(path::cube_of(r.seat, r.step), r.cube) << "seat " << r.seat << " step " << r.step;
  // The cube just before a seat's start cube is never on its route.
  for (int seat = 0; seat < 4; ++seat)
    for (int step = 1; step <= 57; ++step)
      EXPECT_NE(path::cube_of(seat, step), seat == 0 ? 52 : 13 * seat) << seat << " " << step;
}

TEST(route, safe_cubes_and_helpers) {
  for (int seat = 0; seat < 4; ++seat)
    for (int step : {1, 9, 14, 22, 27, 35, 40, 48})
      EXPECT_TRUE(path::is_safe_cube(path::cube_of(seat, step))) << seat << " " << step;
  EXPECT_FALSE(path::is_safe_cube(10));
  board_fixture m;
  const path& p = *m.board_path;
  EXPECT_EQ(p.get_turn(15), 3);
  EXPECT_EQ(p.get_turn(16), 0);
  EXPECT_EQ(p.get_turn(-1), 0);
  EXPECT_FALSE(p.is_safe_or_home(8));
  for (int index : {57, 63, 69, 75}) EXPECT_TRUE(p.is_safe_or_home(index));
}

// Lays the board out as the hand-over does.
void refresh(board_fixture& m) {
  m.dc->update_cube_have_player();
  m.board_path->player_to_show_correct();
  m.board_path->players_in_single_cube();
}

TEST(stacking, layouts_by_number_of_pawns) {
  struct placed {
    int pawn, step;
  };
  struct row {
    const char* what;
    std::vector<placed> pawns;
    int cube;
    std::vector<float> dx;  // by ascending pawn number
  };
  const row rows[] = {
      {"two on cube 9", {{0, 9}, {4, 48}}, 9, {-15, 15}},
      {"three of one seat", {{0, 5}, {1, 5}, {2, 5}}, 5, {-18, 0, 18}},
      {"four finished of seat 2", {{8, 57}, {9, 57}, {10, 57}, {11, 57}}, 70, {-15, -5, 5, 15}},
      {"eight by seat on a safe cube",
       {{0, 14}, {1, 14}, {2, 14}, {3, 14}, {4, 1}, {5, 1}, {6, 1}, {7, 1}},
       14,
       {-15, -15, -15, -15, -5, -5, -5, -5}},
  };
  for (const row& r : rows) {
    board_fixture m;
    for (const placed& p : r.pawns) m.put(p.pawn, p.step);
    refresh(m);
    const glm::vec3 base = m.cube_position(r.cube);
    for (std::size_t k = 0; k < r.pawns.size(); ++k) {
      const int pawn = r.pawns[k].pawn;
      const glm::vec3 at = m.pawn_position(pawn);
      EXPECT_FLOAT_EQ(at.x - base.x, r.dx[k]) << r.what << ", pawn " << pawn;
      EXPECT_FLOAT_EQ(at.y - base.y, -10.0f) << r.what << ", pawn " << pawn;
      EXPECT_EQ(m.pawns[pawn]->local_scale, glm::vec3(0.75f, 0.75f, 1.0f)) << r.what;
    }
  }
}

TEST(stacking, lone_pawn_returns_to_centre_and_yard_pawns_stay) {
  board_fixture m;
  m.put(0, 5);
  m.put(1, 5);
  refresh(m);
  ASSERT_EQ(m.pawns[0]->local_scale, glm::vec3(0.75f, 0.75f, 1.0f));
  // The partner leaves; the pawn left behind is drawn alone at the next refresh.
  m.put(1, 7);
  refresh(m);
  EXPECT_EQ(m.pawn_position(0), m.cube_position(5));
  EXPECT_EQ(m.pawns[0]->local_scale, glm::vec3(1.0f));
  const glm::vec3 yard = m.pawn_position(2);
  m.pawns[2]->local_scale = glm::vec3(0.5f);
  refresh(m);
  EXPECT_EQ(m.pawn_position(2), yard);
  EXPECT_EQ(m.pawns[2]->local_scale, glm::vec3(0.5f));
}

TEST(stacking, drawing_order_follows_the_cube_list) {
  board_fixture m;
  m.put(0, 44);  // cube 44, the last of the list
  m.put(5, 48);  // seat 1 on cube 9
  m.put(6, 5);   // cube 18, not in the list
  m.put(10, 5);  // cube 31, listed before cube 9
  refresh(m);
  EXPECT_EQ(m.pawns[0]->sibling_index(), 15) << "cube 44 comes last and is drawn over all";
  EXPECT_EQ(m.pawns[5]->sibling_index(), 14);
  EXPECT_EQ(m.pawns[10]->sibling_index(), 13);
  // Pawn 6 is not brought forward; it only drops back as pawns 0 and 5 move past it.
  EXPECT_EQ(m.pawns[6]->sibling_index(), 4);
}

}  // namespace
}  // namespace board_test
