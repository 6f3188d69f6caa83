/*
 * Checks what the board shows for the chosen colour, for seats that do not play and for movable
 * pawns. The first three tests only build a match from its settings and look at the objects that
 * result. The last one sets a movable flag by hand and runs frames, since the highlight is
 * animated.
 */
#include <gtest/gtest.h>

#include "board/board_fixture.hpp"

namespace board_test {
namespace {

TEST(orientation, colour_choice_turns_the_board_and_paints_the_seats) {
  seats s;
  s.my_color = 3;
  s.bot = {false, true, false, false};
  board_fixture m(s);
  // Each colour number turns the board by 90 degrees, so colour 3 gives 270.
  EXPECT_FLOAT_EQ(m.obj("board").local_rotation.z, 270.0f);
  // Seat 0 shows colour 3 and seat 1 colour 0, on pawns and avatars alike.
  EXPECT_TRUE(m.obj("pawn0_body_c3").active_self());
  EXPECT_FALSE(m.obj("pawn0_body_c0").active_self());
  EXPECT_TRUE(m.obj("pawn4_body_c0").active_self());
  EXPECT_TRUE(m.obj("pawn4_star_c0").active_self());
  for (int seat = 0; seat < 4; ++seat) {
    const std::string n = "avatar" + std::to_string(seat);
    // Colours shift by the chosen one and wrap at four: with 3, seats 0 to 3 show colours 3, 0, 1
    // and 2.
    const int colour = (seat + 3) % 4;
    for (int c = 0; c < 4; ++c)
      EXPECT_EQ(m.obj(n + "_frame" + std::to_string(c)).active_self(), c == colour) << n;
    const auto* picture = m.obj(n + "_picture" + std::to_string(colour)).get<platform::image>();
    EXPECT_EQ(picture->sprite, seat == 1 ? "avatar_bot" : "avatar_human") << n;
  }
}

TEST(orientation, empty_optional_seats_are_hidden) {
  seats s;
  s.playing = {true, false, true, false};
  board_fixture m(s);
  EXPECT_FLOAT_EQ(m.obj("board").local_rotation.z, 0.0f);
  for (int seat : {1, 3}) {
    const std::string n = std::to_string(seat);
    for (int p = 4 * seat; p < 4 * seat + 4; ++p) EXPECT_FALSE(m.pawns[p]->active_self());
    EXPECT_FALSE(m.obj("dice" + n).active_self());
    EXPECT_FALSE(m.obj("dice_bg" + n).active_self());
    EXPECT_FALSE(m.obj("avatar" + n).active_self());
  }
  EXPECT_TRUE(m.pawns[8]->active_self());
  EXPECT_TRUE(m.obj("avatar2").active_self());
}

TEST(orientation, stored_colour_out_of_range_falls_back_to_zero) {
  seats s;
  // Colours run from 0 to 3. A 7 must be replaced and logged.
  s.my_color = 7;
  board_fixture m(s);
  EXPECT_EQ(m.sp->my_color, 0);
  EXPECT_TRUE(m.t.logged("my_color 7"));
  EXPECT_TRUE(m.obj("pawn0_body_c0").active_self());
}

TEST(highlight, movable_pawns_spin_star_and_ring) {
  board_fixture m;
  m.gv->player_have_move[1] = true;
  m.t.step(6);  // 0.1 s
  EXPECT_TRUE(m.obj("pawn1_ring").active_self());
  EXPECT_FALSE(m.obj("pawn0_ring").active_self());
  // 10 degrees in 0.1 s is 100 degrees a second; the ring turns equally fast the other way.
  EXPECT_NEAR(m.obj("pawn1_star").local_rotation.z, 10.0f, 1e-3f);
  EXPECT_NEAR(m.obj("pawn1_ring").local_rotation.z, -10.0f, 1e-3f);
  m.gv->player_have_move[1] = false;
  m.t.step(5);
  EXPECT_FALSE(m.obj("pawn1_ring").active_self());
  EXPECT_NEAR(m.obj("pawn1_star").local_rotation.z, 10.0f, 1e-3f) << "the star keeps its angle";
}

}  // namespace
}  // namespace board_test
