/*
 * Follows the turn from the first offer of the dice through roll, move and hand-over to the next
 * offer. The tests queue dice values, wait for the following offer and check whose turn it is, so
 * they cover who is skipped, what earns another roll and what is told to the players. They also
 * check that a bot rolls by itself after a delay and that a reward value replaces one human roll.
 * A roll that leaves no movable pawn needs no tap, which keeps many cases short.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "board/board_fixture.hpp"

namespace board_test {
namespace {

TEST(match_start, reads_seats_and_offers_the_first_roll_at_once) {
  seats s;
  s.playing = {true, true, true, false};
  s.bot = {false, true, false, false};
  board_fixture m(s);
  // Only an exact 1 makes a seat a bot.
  m.t.settings.set_int("is_bot3", 2);
  // Time is stopped first, so the scale of 1 checked below must come from loading the scene.
  m.t.eng.set_time_scale(0.0f);
  // The scene is loaded again so that the changed bot setting is read.
  m.t.eng.load_first_scene("Ludo");
  EXPECT_EQ(m.t.eng.time_scale(), 1.0f);
  EXPECT_EQ(m.gv->is_player_is_bot, (std::array<bool, 4>{false, true, false, false}));
  EXPECT_EQ(m.gv->is_player_playing, (std::array<bool, 4>{true, true, true, false}));
  EXPECT_EQ(m.gv->clicked_player, ludo::no_pawn);
  EXPECT_EQ(m.gv->killed_player, ludo::no_pawn);

  EXPECT_TRUE(m.gc->activate_dice_click) << "the first offer is made before any frame";
  // Arrow and dice button are checked only after a frame has run.
  m.t.step();
  EXPECT_TRUE(m.offered(0));
  EXPECT_TRUE(m.obj("arrow0").active_self());
  EXPECT_TRUE(m.obj("dice0_face0").active_self());
  for (int seat = 1; seat < 4; ++seat) {
    EXPECT_FALSE(m.obj("arrow" + std::to_string(seat)).active_self());
    EXPECT_FALSE(m.obj("dice" + std::to_string(seat)).active_self());
  }
  for (int p = 0; p < 16; ++p) EXPECT_FALSE(m.pc->player_btn[p]->is_enabled());
}

TEST(turn_order, skips_seats_that_do_not_play) {
  seats s;
  s.playing = {true, false, true, false};
  board_fixture m(s);
  std::vector<int> turns{m.gv->turn};
  for (int i = 0; i < 4; ++i) {
    m.roll(3);  // nobody can leave the yard without a six
    ASSERT_TRUE(m.wait_for_offer());
    turns.push_back(m.gv->turn);
  }
  EXPECT_EQ(turns, (std::vector<int>{0, 2, 0, 2, 0}));
  // The turn is set by hand and the hand-over's search called directly, without a roll.
  m.gv->turn = 3;
  m.dc->change_turn();
  EXPECT_EQ(m.gv->turn, 0) << "the search wraps from seat 3";
}

TEST(turn_order, with_no_seat_playing_the_hand_over_ends) {
  board_fixture m;
  // The end of the match would freeze the hand-over's wait; here the hand-over itself is
  // under test.
  m.win->enabled = false;
  // With nobody to find, the search must end and leave the turn where it was.
  m.gv->turn = 2;
  m.gv->is_player_playing.fill(false);
  m.dc->change_turn();
  EXPECT_EQ(m.gv->turn, 2);
  // Back to seat 0, which was offered the dice at the start of the match and can still roll.
  m.gv->turn = 0;
  m.roll(2);
  m.t.run_for(2.0f);
  EXPECT_EQ(m.gv->turn, 0);
  EXPECT_FALSE(m.gc->activate_dice_click) << "there is no one to offer the dice to";
  EXPECT_FALSE(m.offered(0));
}

TEST(turn_order, six_without_a_move_rolls_again_and_the_fourth_pawn_home_passes) {
  seats s;
  s.playing = {true, true, true, false};
  board_fixture m(s);
  for (int p = 0; p < 3; ++p) m.put(p, 57);
  m.put(3, 54);
  // All four pawns are stuck: three are home and the last needs exactly 3.
  m.roll(6);  // 54 + 6 overshoots the home cube
  ASSERT_TRUE(m.wait_for_offer());
  EXPECT_EQ(m.gv->player_pos[3], 54);
  EXPECT_EQ(m.gv->turn, 0) << "a six earns another roll even without a move";
  EXPECT_FALSE(m.gc->roll_dice_again);

  m.roll(3);  // exactly home; the only movable pawn goes without a tap
  ASSERT_TRUE(m.run_until([&] { return m.gv->player_pos[3] == 57; }));
  m.t.step(2);
  EXPECT_EQ(m.sounds.count("pawn_home"), 1);
  // Three steps make three sounds: two for the steps on the way and the home sound for the last.
  EXPECT_EQ(m.sounds.count("pawn_move"), 2);
  EXPECT_FALSE(m.gv->is_player_playing[0]);
  // Bringing a pawn home normally earns another roll, but here it was the seat's last pawn.
  EXPECT_FALSE(m.gc->roll_dice_again) << "a finished seat does not roll again";
  EXPECT_EQ(m.win->winner_list[0], 1);
  EXPECT_FALSE(m.win->game_over) << "two humans still play";
  ASSERT_TRUE(m.wait_for_offer());
  EXPECT_EQ(m.gv->turn, 1);
  EXPECT_TRUE(m.obj("rank0_1").active_self());
  for (int p = 0; p < 4; ++p) EXPECT_FALSE(m.pawns[p]->active_self());
  EXPECT_FALSE(m.obj("arrow0").active_self());
  EXPECT_FALSE(m.obj("avatar0").active_self());
}

TEST(dice, reward_value_serves_one_roll_and_a_second_tap_does_nothing) {
  board_fixture m;
  m.gc->is_reward_user = true;
  m.gc->reward_value = 6;
  // The queued 2 is drawn and then replaced by the reward value of 6.
  m.roll(2);
  EXPECT_EQ(m.gv->dice_Value, 6);
  EXPECT_FALSE(m.gc->is_reward_user);
  EXPECT_TRUE(m.gc->roll_dice_again);
  EXPECT_EQ(m.t.random.queued(), 0u) << "the random draw is made even for a reward";
  // A value left in the queue shows that the second tap drew nothing. It is cleared afterwards so
  // that no later roll picks it up.
  m.t.random.queue(1);
  m.t.tap("dice0");
  EXPECT_EQ(m.t.random.queued(), 1u) << "the dice button is disabled while rolling";
  m.t.random.clear_queue();
  // The face appears only when the rolling animation ends, although the value is known from the
  // start.
  EXPECT_FALSE(m.obj("dice0_face6").active_self());
  ASSERT_TRUE(m.run_until([&] { return m.obj("dice0_face6").active_self(); }));
  EXPECT_FALSE(m.obj("dice0_anim").active_self());

  // Four pawns may leave the yard: the human chooses.
  m.t.step();
  EXPECT_EQ(m.gc->num_of_movable_player, 4);
  m.t.tap("pawn2");
  ASSERT_TRUE(m.wait_for_offer());
  EXPECT_EQ(m.gv->player_pos[2], 1);
  EXPECT_EQ(m.gv->turn, 0);
  m.roll(4);
  EXPECT_EQ(m.gv->dice_Value, 4) << "the roll after the reward is random again";
}

TEST(dice, bot_rolls_by_itself_one_second_after_the_offer) {
  seats s;
  s.bot = {true, false, false, false};
  board_fixture m(s);
  m.t.random.queue(5);
  m.t.step();
  EXPECT_FALSE(m.dice[0]->dice_btn->is_enabled());
  m.t.run_for(0.95f);
  // The value is still 0 just before the second is up and 5 just after it, which brackets the
  // delay.
  EXPECT_EQ(m.gv->dice_Value, 0);
  m.t.run_for(0.1f);
  EXPECT_EQ(m.gv->dice_Value, 5);
}

// A reward picked late, while a bot is on turn, is the human's: the bot rolls at random and
// the value waits for the next human roll.
TEST(dice, a_pending_reward_is_not_given_to_a_bot) {
  seats s;
  s.bot = {true, false, false, false};
  board_fixture m(s);
  m.gc->is_reward_user = true;
  m.gc->reward_value = 6;
  m.t.random.queue(5);
  m.t.run_for(1.1f);
  EXPECT_EQ(m.gv->dice_Value, 5);
  EXPECT_TRUE(m.gc->is_reward_user);
  // All pawns are in the yard, so the bot's 5 moves nothing and the turn passes to the human seat
  // 1, whose roll then gets the 6 instead of the 2.
  ASSERT_TRUE(m.run_until([&] { return m.gv->turn == 1; }));
  m.roll(2);
  EXPECT_EQ(m.gv->dice_Value, 6);
  EXPECT_FALSE(m.gc->is_reward_user);
}

// Every end of a turn that the board alone does not explain is said for a moment: a roll that
// moved nothing, and each reason to roll again.
TEST(turn_outcome, is_said_over_the_board) {
  // Pawns not listed in `at` stay in the yard.
  struct outcome_case {
    const char* what;
    std::vector<std::pair<int, int>> at;  // pawn, route step
    int roll;
    const char* said;
  };
  // No case leaves more than one pawn movable, so no tap is needed. In the capture, 13 + 3 = 16 is
  // also seat 1's step 3 (13 + 3). The last pawn home says nothing because the seat gets no
  // further roll.
  const outcome_case cases[] = {
      {"all in the yard, no six", {}, 3, "No move"},
      {"a six that cannot move", {{0, 54}, {1, 57}, {2, 57}, {3, 57}}, 6, "Six! Roll again"},
      {"a six that moves", {{0, 10}, {1, 57}, {2, 57}, {3, 57}}, 6, "Six! Roll again"},
      {"a capture", {{0, 13}, {4, 3}}, 3, "Captured! Roll again"},
      {"a pawn home, the seat not done", {{0, 54}, {3, 57}}, 3, "Home! Roll again"},
      {"a plain move", {{0, 10}}, 3, ""},
      {"the seat's last pawn home", {{0, 54}, {1, 57}, {2, 57}, {3, 57}}, 3, ""},
  };
  for (const outcome_case& c : cases) {
    SCOPED_TRACE(c.what);
    board_fixture m;
    for (auto [pawn, step] : c.at) m.put(pawn, step);
    m.roll(c.roll);
    // The next offer is the moment to look: the outcome is known by then and its text is still on
    // show.
    ASSERT_TRUE(m.run_until([&] { return m.gc->activate_dice_click; }));
    EXPECT_STREQ(ludo::outcome_text(m.caption->shown()), c.said);
    // An empty text means the toast must be hidden, so its label is compared only when something
    // is said.
    EXPECT_EQ(m.obj("outcome_toast").active_self(), *c.said != 0);
    if (*c.said) {
      EXPECT_EQ(m.caption->text->text, c.said);
    }
  }
}

}  // namespace
}  // namespace board_test
