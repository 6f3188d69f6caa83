/*
 * Checks when a match ends, how the seats are ranked and when the result panel appears. Most tests
 * place pawns directly and run single frames instead of playing the moves; the last one plays a
 * short match against bots with queued dice. Seats that finish take the next free rank at once,
 * and the rest are ranked by their summed route steps a frame after the game is over. The panel
 * follows about a second later and stops game time.
 */
#include <gtest/gtest.h>

#include "board/board_fixture.hpp"

namespace board_test {
namespace {

// Finishes a seat without a roll: the turn goes to it, its four pawns are put on step 57, and one
// frame lets the game notice. Call order therefore decides the ranks.
void finish_seat(board_fixture& m, int seat) {
  m.gv->turn = seat;
  for (int p = 4 * seat; p < 4 * seat + 4; ++p) m.put(p, 57);
  m.t.step();
}

TEST(game_over, end_test_by_seats_left) {
  struct row {
    const char* what;
    std::array<bool, 4> playing, bot;
    bool over;
  };
  // An empty `bot` means every seat is human. With bots only, the match is over at once although
  // three seats still play, because no human is left.
  const row rows[] = {
      {"four humans", {true, true, true, true}, {}, false},
      {"a human against bots", {true, true, true, true}, {false, true, true, true}, false},
      {"bots only", {false, true, true, true}, {false, true, true, true}, true},
      {"a single seat", {true, false, false, false}, {}, true},
      {"two humans and two bots", {true, true, true, true}, {false, true, false, true}, false},
  };
  for (const row& r : rows) {
    seats s;
    s.playing = r.playing;
    s.bot = r.bot;
    board_fixture m(s);
    m.t.step();
    EXPECT_EQ(m.win->game_over, r.over) << r.what;
  }
}

TEST(game_over, ranks_in_finishing_order_then_by_route_steps) {
  seats s;
  s.bot = {false, true, true, true};
  board_fixture m(s);
  EXPECT_FALSE(m.pm->is_winner_showing);
  m.put(4, 10);
  m.put(12, 12);
  m.put(13, 8);
  finish_seat(m, 2);
  // The list is indexed by seat and holds ranks, with 0 for a seat not ranked yet.
  EXPECT_EQ(m.win->winner_list, (std::array<int, 4>{0, 0, 1, 0}));
  EXPECT_FALSE(m.gv->is_player_playing[2]);
  EXPECT_TRUE(m.obj("rank2_1").active_self());
  EXPECT_FALSE(m.obj("dice_bg2").active_self());
  EXPECT_FALSE(m.win->game_over);

  finish_seat(m, 0);
  EXPECT_TRUE(m.win->game_over) << "the match against bots ends when the human is done";
  m.t.step();
  // A finished seat sums to 4 * 57 = 228. Seat 3 has 12 + 8 = 20 and seat 1 has 10, so they take
  // ranks 3 and 4 behind the two finishers.
  EXPECT_EQ(m.win->score, (std::array<int, 4>{228, 10, 228, 20}));
  EXPECT_EQ(m.win->winner_list, (std::array<int, 4>{2, 4, 1, 3}));
  EXPECT_TRUE(m.pm->is_winner_showing);
  EXPECT_FALSE(m.obj("rank3_3").active_self()) << "seats ranked at the end get no badge";

  EXPECT_FALSE(m.obj("winner_panel").active_self());
  m.t.run_for(0.95f);
  EXPECT_FALSE(m.obj("winner_panel").active_self());
  // Frame by frame, so that what the first frame of the result shows can be looked at.
  EXPECT_TRUE(m.run_until([&] { return m.obj("winner_panel").active_self(); }, 6));
  EXPECT_FALSE(m.obj("pause_btn").active_self());
  EXPECT_EQ(m.t.eng.time_scale(), 0.0f);
  // The rows sat in the hidden panel; the frame that shows it shows them ranked.
  EXPECT_EQ(m.rows[3]->rank_txt->text, "3");
  m.t.step();
  EXPECT_EQ(m.rows[3]->rank_txt->text, "3");
  EXPECT_TRUE(m.obj("row3_icon2").active_self());
  EXPECT_FALSE(m.obj("row3_cover").active_self());
}

TEST(game_over, two_seats_end_when_either_finishes) {
  seats s;
  s.playing = {true, false, true, false};
  board_fixture m(s);
  // Seat 2 sums to 5 and comes second. Seats 1 and 3 do not play and sum to 0, yet they still get
  // ranks 3 and 4 in the list; their rows show "0" and a cover instead.
  m.put(8, 5);
  finish_seat(m, 0);
  m.t.step();
  EXPECT_EQ(m.win->winner_list, (std::array<int, 4>{1, 3, 2, 4})) << "equal sums: lower seat first";
  ASSERT_TRUE(m.run_until([&] { return m.obj("winner_panel").active_self(); }));
  m.t.step();
  for (int seat : {1, 3}) {
    const std::string row = "row" + std::to_string(seat);
    EXPECT_EQ(m.rows[seat]->rank_txt->text, "0");
    EXPECT_TRUE(m.obj(row + "_cover").active_self());
    EXPECT_TRUE(m.obj(row + "_icon4").active_self());
  }
  EXPECT_EQ(m.rows[2]->rank_txt->text, "2");
}

TEST(game_over, four_humans_play_until_one_seat_is_left) {
  board_fixture m;
  finish_seat(m, 1);
  finish_seat(m, 3);
  EXPECT_FALSE(m.win->game_over);
  finish_seat(m, 0);
  EXPECT_TRUE(m.win->game_over);
  m.t.step();
  // Seat 2 never finishes and gets rank 4 as the only seat left.
  EXPECT_EQ(m.win->winner_list, (std::array<int, 4>{3, 1, 4, 2}));
}

TEST(game_over, match_against_bots_runs_until_the_human_finishes) {
  seats s;
  s.playing = {true, true, true, false};
  s.bot = {false, true, true, false};
  board_fixture m(s);
  for (int p = 0; p < 3; ++p) m.put(p, 57);
  // The human needs 5 more steps and gets them in two rolls, 52 + 1 = 53 and 53 + 4 = 57, so both
  // bots have a turn in between.
  m.put(3, 52);
  m.roll(1);
  // Bots draw from the same queue, so their values must be in it before the human's next roll.
  // Seat 1 uses the 6 to reach step 1 and the 3 to reach step 4.
  for (int v : {6, 3, 2}) m.t.random.queue(v);  // seat 1: out and on, seat 2: nothing
  m.roll(4);
  ASSERT_TRUE(m.run_until([&] { return m.win->game_over_run; }));
  EXPECT_EQ(m.gv->player_pos[4], 4) << "the bot took its lowest pawn out and on";
  EXPECT_EQ(m.win->winner_list, (std::array<int, 4>{1, 2, 3, 4}));
  EXPECT_FALSE(m.gv->is_player_playing[0]);
  ASSERT_TRUE(m.run_until([&] { return m.obj("winner_panel").active_self(); }));
  EXPECT_EQ(m.t.eng.time_scale(), 0.0f);
}

}  // namespace
}  // namespace board_test
