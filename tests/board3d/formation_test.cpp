// Characters that share a square: they stand apart inside it, face along the track, a badge
// counts them, and a tap where each one shows picks that one.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "board3d/Player_movement.hpp"
#include "board3d/board_layout.hpp"
#include "board3d/main_fixture.hpp"
#include "platform/physics.hpp"
#include "platform/ui.hpp"

namespace {

using board3d_test::main_match;
using ludo::board3d_layout::character_name;

struct shared_case {
  const char* what;
  std::vector<int> pawns;  // all of them at `steps`, each on its own seat's route
  std::vector<int> steps;
  int cube;
  // The way along the track there, degrees about the vertical axis (0 = +z, 90 = +x).
  float facing;
};

class shared_square : public ::testing::TestWithParam<shared_case> {
 protected:
  static void set_up(main_match& m, const shared_case& c) {
    m.t.step(10);
    m.pv->turn = c.pawns.front() / 4;
    for (std::size_t i = 0; i < c.pawns.size(); ++i) m.put(c.pawns[i], c.steps[i]);
    m.t.step(60);
  }
  static const platform::object* badge_shown(main_match& m) {
    const platform::object* shown = nullptr;
    for (int i = 0; i < 8; ++i) {
      const platform::object& b = m.obj("square_count" + std::to_string(i));
      if (!b.active_in_hierarchy()) continue;
      EXPECT_EQ(shown, nullptr) << "one shared square, one badge";
      shown = &b;
    }
    return shown;
  }
};

TEST_P(shared_square, stand_apart_inside_the_square_facing_along_the_track) {
  const shared_case& c = GetParam();
  main_match m(4);
  set_up(m, c);
  const glm::vec3 square = ludo::board3d_layout::cube_position(c.cube);
  std::vector<glm::vec3> at;
  for (int p : c.pawns) {
    const platform::object& o = m.obj(character_name(p));
    const glm::vec3 pos = o.world_position();
    const glm::vec2 off(pos.x - square.x, pos.z - square.z);
    // Well inside the 3-unit square, as close as a lone character stands to its centre.
    EXPECT_LT(glm::length(off), 1.0f) << character_name(p);
    if (c.pawns.size() == 1) {
      EXPECT_LT(glm::length(off), 0.01f) << "a lone one stands in the middle";
    }
    const float turn = std::fmod(o.local_rotation.y - c.facing + 540.0f, 360.0f) - 180.0f;
    EXPECT_NEAR(turn, 0.0f, 0.5f) << character_name(p) << " faces " << o.local_rotation.y;
    at.push_back(pos);
  }
  for (std::size_t i = 0; i < at.size(); ++i)
    for (std::size_t j = i + 1; j < at.size(); ++j)
      EXPECT_GT(glm::distance(at[i], at[j]), 1.2f)
          << character_name(c.pawns[i]) << " and " << character_name(c.pawns[j]);

  const platform::object* badge = badge_shown(m);
  if (c.pawns.size() == 1) {
    EXPECT_EQ(badge, nullptr) << "a lone character needs no count";
  } else {
    ASSERT_NE(badge, nullptr);
    const auto* text = badge->children().front()->get<platform::text_label>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, std::to_string(c.pawns.size()));
  }
}

// Each character of the square, tapped where its own tap target shows, is the one picked.
TEST_P(shared_square, a_tap_picks_the_character_aimed_at) {
  const shared_case& c = GetParam();
  if (c.pawns.size() < 2) GTEST_SKIP() << "a lone movable pawn goes by itself";
  for (int aimed : c.pawns) {
    if (aimed / 4 != c.pawns.front() / 4) continue;  // only the seat on turn may move
    SCOPED_TRACE(character_name(aimed));
    main_match m(4);
    set_up(m, c);
    m.roll(1);
    ASSERT_TRUE(m.run_until([&] { return m.pv->dice_clicked == 1; }));
    m.t.step(2);
    const auto spot = platform::tap_point(m.t.eng, m.obj(character_name(aimed)));
    ASSERT_TRUE(spot.has_value());
    m.t.eng.inject_pointer(*spot, true);
    m.t.eng.inject_pointer(*spot, false);
    m.t.step(2);
    EXPECT_EQ(m.pv->clicked_player, aimed);
  }
}

INSTANTIATE_TEST_SUITE_P(
    table, shared_square,
    ::testing::Values(
        shared_case{"alone", {0}, {9}, 9, -90.0f},
        shared_case{"two_side_by_side", {0, 1}, {9, 9}, 9, -90.0f},
        shared_case{"three_in_a_diamond", {0, 1, 2}, {9, 9, 9}, 9, -90.0f},
        shared_case{"four_in_a_diamond", {0, 1, 2, 3}, {9, 9, 9, 9}, 9, -90.0f},
        // Up the home column, towards the board's centre.
        shared_case{"four_in_the_home_column", {0, 1, 2, 3}, {53, 53, 53, 53}, 54, 0.0f},
        // Two seats on the start square of seat 1: along the track, away from seat 1's yard.
        shared_case{"two_seats_on_a_safe_square", {4, 5, 0}, {1, 1, 14}, 14, 90.0f},
        // Seat 2's far side of the board, where the camera looks at the formation flattest.
        shared_case{"four_on_the_far_side", {8, 9, 10, 11}, {3, 3, 3, 3}, 29, 180.0f}),
    [](const ::testing::TestParamInfo<shared_case>& i) { return std::string(i.param.what); });

}  // namespace
