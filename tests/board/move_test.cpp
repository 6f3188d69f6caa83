/*
 * Follows a pawn from the roll through selection, walk, capture and the next offer of the dice.
 * Most tests drive whole turns with fixed dice and compare game state, positions, sounds and
 * timing frame by frame; the capture table instead calls the landing check directly. When just one
 * pawn can move it walks without a tap, so the tests finish or leave pawns in the yard to control
 * whether a tap is needed.
 */
#include <gtest/gtest.h>

#include "board/board_fixture.hpp"

namespace board_test {
namespace {

// Two seats keep the hand-over short: after seat 0 the turn can only go to seat 1.
seats two_humans() {
  seats s;
  s.playing = {true, true, false, false};
  return s;
}

TEST(capture, six_that_captures_gives_one_extra_roll_after_the_walk_back) {
  board_fixture m(two_humans());
  m.put(0, 4);
  m.put(4, 49);  // seat 1's route step 49 is cube 10
  m.roll(6);
  // The six makes pawn 0 and the three yard pawns movable, so the game waits for a tap.
  ASSERT_TRUE(m.run_until([&] { return m.gc->num_of_movable_player == 4; }));
  m.t.tap("pawn0");
  EXPECT_EQ(m.gv->toMove, 6) << "a pawn on the route walks the whole six";

  // The captured pawn's cube number drops to 0 at the moment of capture, while its route step is
  // still 49 and only falls during the walk back. That makes it the signal to start timing from.
  ASSERT_TRUE(m.run_until([&] { return m.gv->player_cube_num[4] == 0; }));
  const double captured_at = m.t.eng.time();
  EXPECT_EQ(m.gv->killed_player, 4);
  EXPECT_EQ(m.gv->player_pos[0], 10);
  EXPECT_TRUE(m.gc->roll_dice_again);
  // The captured pawn shows each cube of its route backwards, its step falling one by one.
  std::vector<int> steps{m.gv->player_pos[4]};
  // One step back takes 0.02 s, longer than a frame of 1/60 s, so looking once a frame misses no
  // step. The time limit keeps a walk that never ends from hanging the test.
  while (!m.gc->killed_player_reach_home) {
    m.t.step();
    if (m.gv->player_pos[4] != steps.back()) steps.push_back(m.gv->player_pos[4]);
    ASSERT_LT(m.t.eng.time() - captured_at, 5.0);
  }
  const double home_after = m.t.eng.time() - captured_at;
  // A pause of 0.2 s and 49 steps of 0.02 s make 1.18 s.
  EXPECT_NEAR(home_after, 0.2 + 0.02 * 49, board_fixture::frame);
  // Steps 49 down to 0, both included, are 50 values.
  ASSERT_EQ(steps.size(), 50u);
  for (std::size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(steps[i], 49 - static_cast<int>(i));
  EXPECT_EQ(m.pawn_position(4), m.obj("yard4").world_position());
  EXPECT_EQ(m.sounds.count("pawn_kill"), 1);

  ASSERT_TRUE(m.wait_for_offer());
  EXPECT_NEAR(m.t.eng.time() - captured_at, home_after + 1.0, 2 * board_fixture::frame);
  EXPECT_EQ(m.gv->turn, 0) << "the capturing seat rolls again";
  m.roll(2);  // one movable pawn: moves at once, no capture, no six
  ASSERT_TRUE(m.run_until([&] { return m.gv->turn == 1; }));
  EXPECT_EQ(m.gv->player_pos[0], 12) << "the six and the capture gave one extra roll, not two";
}

TEST(capture, landing_cube_decides) {
  struct placed {
    int pawn, step;
  };
  struct row {
    const char* what;
    int mover_step;  // pawn 0 after its move
    std::vector<placed> others;
    int victim;  // ludo::no_pawn for none
  };
  // Pawn 0 is put down already on its landing step. Cube 10 is step 49 for seat 1 (13 + 49 - 52)
  // and step 36 for seat 2 (26 + 36 - 52).
  const row rows[] = {
      {"lone opponent on a plain cube", 10, {{4, 49}}, 4},
      {"lone opponent on safe cube 9", 9, {{4, 48}}, ludo::no_pawn},
      {"two opponents", 10, {{4, 49}, {5, 49}}, ludo::no_pawn},
      {"opponents of two seats", 10, {{4, 49}, {8, 36}}, ludo::no_pawn},
      {"own pawn", 10, {{1, 10}}, ludo::no_pawn},
      {"opponent passed over", 10, {{4, 47}}, ludo::no_pawn},
  };
  for (const row& r : rows) {
    board_fixture m;
    m.put(0, r.mover_step);
    for (const placed& p : r.others) m.put(p.pawn, p.step);
    m.gv->clicked_player = 0;
    m.board_path->check_player_kill();
    EXPECT_EQ(m.gc->is_player_killed, r.victim != ludo::no_pawn) << r.what;
    // The victim's number is compared only when a capture is expected; otherwise the flag alone
    // decides.
    if (r.victim != ludo::no_pawn) {
      EXPECT_EQ(m.gv->killed_player, r.victim) << r.what;
    }
  }
}

TEST(movement, yard_pawn_with_a_six_lands_on_its_start_cube) {
  board_fixture m(two_humans());
  for (int p = 1; p < 4; ++p) m.put(p, 57);  // only pawn 0 is left to move
  m.roll(6);
  ASSERT_TRUE(m.run_until([&] { return m.gc->diceRolled; }));
  m.t.step();  // the single movable pawn is chosen and starts walking in this frame
  EXPECT_EQ(m.gv->clicked_player, 0);
  // Leaving the yard uses up the whole six for a single step, from 0 to 1.
  EXPECT_EQ(m.gv->toMove, 1);
  const double chosen_at = m.t.eng.time();
  ASSERT_TRUE(m.run_until([&] { return m.gv->player_pos[0] == 1; }));
  EXPECT_NEAR(m.t.eng.time() - chosen_at, 0.1, board_fixture::frame);
  EXPECT_EQ(m.pawn_position(0), m.cube_position(1));
  EXPECT_EQ(m.sounds.count("pawn_move"), 1);
  // The cube number is checked one frame after the route step has changed.
  m.t.step();
  EXPECT_EQ(m.gv->player_cube_num[0], 1);
  EXPECT_EQ(m.pawns[0]->local_scale, glm::vec3(1.0f));
  ASSERT_TRUE(m.wait_for_offer());
  EXPECT_EQ(m.gv->turn, 0);
}

TEST(movement, seat_zero_from_step_52_with_a_five_ends_home_on_cube_58) {
  seats s;
  s.playing = {true, true, false, false};
  board_fixture m(s);
  // 52 + 5 = 57. In the home column seat 0's cube number is one above its step, since cube 52 is
  // not on its route.
  m.put(0, 52);
  m.roll(5);
  ASSERT_TRUE(m.run_until([&] { return m.gv->player_pos[0] == 57; }));
  EXPECT_EQ(m.pawn_position(0), m.cube_position(58));
  EXPECT_EQ(m.sounds.clips.back(), "pawn_home");
  ASSERT_TRUE(m.wait_for_offer());
  EXPECT_EQ(m.gv->turn, 0) << "reaching home earns another roll";
}

TEST(selection, click_restores_the_scales_of_the_pawns_not_chosen) {
  board_fixture m(two_humans());
  m.put(0, 5);
  m.put(1, 5);
  m.put(2, 20);
  // Pawns 0 and 1 share a cube, so they must be laid out at 0.75 before the roll enlarges them.
  // Otherwise a restore to 1.0 would look right for all three and prove nothing.
  m.dc->update_cube_have_player();
  m.board_path->players_in_single_cube();
  m.roll(2);
  ASSERT_TRUE(m.run_until([&] { return m.gc->num_of_movable_player == 3; }));
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(m.pawns[p]->local_scale, glm::vec3(1.2f, 1.2f, 1.0f));
    EXPECT_TRUE(m.obj("pawn" + std::to_string(p) + "_ring").active_self());
  }
  EXPECT_FALSE(m.pc->player_btn[3]->is_enabled()) << "a yard pawn cannot move with a 2";
  EXPECT_FALSE(m.pc->player_btn[4]->is_enabled()) << "other seats are never enabled";
  m.t.tap("pawn1");
  EXPECT_EQ(m.gv->clicked_player, 1);
  EXPECT_EQ(m.pawns[0]->local_scale, glm::vec3(0.75f, 0.75f, 1.0f));
  EXPECT_EQ(m.pawns[2]->local_scale, glm::vec3(1.0f));
  EXPECT_EQ(m.pawns[1]->local_scale, glm::vec3(1.2f, 1.2f, 1.0f)) << "enlarged while it walks";
  EXPECT_EQ(m.pc->size_index, 3);
  for (int p = 0; p < 16; ++p) EXPECT_FALSE(m.pc->player_btn[p]->is_enabled());
  // The rings follow the movable flags in the next frame, not in the tap itself.
  m.t.step();
  EXPECT_FALSE(m.obj("pawn0_ring").active_self());
  EXPECT_TRUE(m.obj("pawn1_ring").active_self());
  ASSERT_TRUE(m.run_until([&] { return m.gc->cycleCompleted || m.gv->turn == 1; }));
  EXPECT_EQ(m.pawns[1]->local_scale, glm::vec3(1.0f));
  m.t.step();
  EXPECT_FALSE(m.obj("pawn1_ring").active_self());
}

TEST(selection, movability_by_exact_count) {
  // A pawn at route step 54 moves with 1 to 3, never past its home cube.
  for (int d = 1; d <= 6; ++d) {
    board_fixture m(two_humans());
    m.put(0, 54);
    m.put(1, 57);
    m.roll(d);
    ASSERT_TRUE(m.run_until([&] { return m.gc->diceRolled; }));
    m.t.step();
    EXPECT_EQ(m.gv->player_have_move[0], d <= 3) << d;
    // Pawn 2 is still in the yard, which only a six opens.
    EXPECT_EQ(m.gv->player_have_move[2], d == 6) << d;
    EXPECT_FALSE(m.gv->player_have_move[1]) << "a finished pawn never moves";
  }
}

}  // namespace
}  // namespace board_test
