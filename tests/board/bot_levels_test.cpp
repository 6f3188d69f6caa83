#include "board/bot_levels.hpp"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <random>
#include <string>

#include "board/board_fixture.hpp"
#include "board/path.hpp"
#include "support/test_engine.hpp"

namespace board_test {
namespace {

namespace bots = ludo::bots;

bots::table board_of(const std::array<int, 16>& steps,
                     std::array<bool, 4> playing = {true, true, true, true}) {
  bots::table t;
  t.step = steps;
  for (int p = 0; p < 16; ++p) t.cube[p] = ludo::path::cube_of(p / 4, steps[p]);
  t.playing = playing;
  return t;
}

// Boards as a match leaves them: every seat's pawns anywhere from the yard to home, a few
// stacked by chance. The same boards every run.
std::vector<bots::table> random_boards(int n) {
  std::mt19937 gen(2024);
  std::uniform_int_distribution<int> where(0, 9);
  std::uniform_int_distribution<int> step(1, 57);
  std::vector<bots::table> out;
  for (int i = 0; i < n; ++i) {
    std::array<int, 16> steps{};
    for (int& s : steps) s = where(gen) < 3 ? 0 : step(gen);
    out.push_back(board_of(steps));
  }
  return out;
}

// Seat 0 rolls a six. Pawn 0 stands on step 44 with a lone pawn of seat 1 two cubes behind
// it (seat 1's step 29, cube 42); pawn 1, on step 36, would land on that very cube. Normal
// brings a pawn out of the yard (300 beats a capture's 200) and leaves the pawn behind
// pawn 0, which takes it with a two on its next roll; Hard captures it now.
const std::array<int, 16> capture_board = {44, 36, 0, 0, 29, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

TEST(bot_levels, each_level_on_a_table_of_boards) {
  struct choice_case {
    const char* what;
    std::array<int, 16> steps;
    int seat, dice;
    int normal, hard;
  };
  const choice_case cases[] = {
      {"Hard captures the pawn that threatens it; Normal leaves the yard", capture_board, 0, 6, 2,
       1},
      // Pawn 0 on step 43 has seat 2's pawn two cubes behind it (seat 2's step 15 is cube
      // 41); a five takes it to the safe step 48. Normal enters the home column with pawn 1
      // instead (1000 beats 400), where nobody threatens it anyway; Hard saves pawn 0.
      {"Hard walks a threatened pawn to safety",
       {43, 50, 0, 0, 0, 0, 0, 0, 15, 0, 0, 0, 0, 0, 0, 0},
       0,
       5,
       1,
       0},
      {"both bring the last pawn home when it finishes the seat",
       {57, 57, 57, 54, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       0,
       3,
       3,
       3},
  };
  for (const choice_case& c : cases) {
    const bots::table t = board_of(c.steps);
    EXPECT_EQ(bots::normal_choice(t, c.seat, c.dice), c.normal) << c.what;
    EXPECT_EQ(bots::hard_choice(t, c.seat, c.dice), c.hard) << c.what;
  }
}

TEST(bot_levels, every_level_moves_only_movable_pawns_and_hard_takes_every_win) {
  platform::random_source random(5);
  int wins_seen = 0;
  for (const bots::table& base : random_boards(60)) {
    for (int seat = 0; seat < 4; ++seat) {
      for (int dice = 1; dice <= 6; ++dice) {
        bots::table t = base;
        // Now and then the seat has three pawns home and its last one in reach of home.
        if (dice <= 3 && seat == dice) {
          for (int p = 4 * seat; p < 4 * seat + 3; ++p) t.step[p] = 57;
          t.step[4 * seat + 3] = 57 - dice;
          for (int p = 4 * seat; p < 4 * seat + 4; ++p)
            t.cube[p] = ludo::path::cube_of(seat, t.step[p]);
        }
        bool any = false;
        int finishing = -1;
        for (int p = 4 * seat; p < 4 * seat + 4; ++p) {
          if (!bots::can_move(t, p, dice)) continue;
          any = true;
          if (t.step[p] + dice == 57) {
            int home = 0;
            for (int q = 4 * seat; q < 4 * seat + 4; ++q) home += t.step[q] == 57;
            if (home == 3) finishing = p;
          }
        }
        for (int level : {bots::easy, bots::normal, bots::hard}) {
          const int pawn = bots::choose(level, t, seat, dice, random);
          if (!any) {
            EXPECT_EQ(pawn, -1) << "level " << level;
            continue;
          }
          ASSERT_GE(pawn, 4 * seat);
          ASSERT_LT(pawn, 4 * seat + 4);
          EXPECT_TRUE(bots::can_move(t, pawn, dice))
              << "level " << level << " moved pawn " << pawn << " at step " << t.step[pawn]
              << " with a " << dice;
        }
        if (finishing >= 0) {
          ++wins_seen;
          EXPECT_EQ(bots::hard_choice(t, seat, dice), finishing);
        }
      }
    }
  }
  EXPECT_GT(wins_seen, 100);
}

TEST(bot_levels, normal_on_the_board_it_sees_is_the_match_score_table) {
  // The look-ahead answers for the other seats with the Normal choice worked out on its own
  // board; it must be the choice the match's score table makes on the same board.
  int compared = 0;
  for (const bots::table& t : random_boards(150)) {
    for (int seat = 0; seat < 4; ++seat) {
      for (int dice = 1; dice <= 6; ++dice) {
        board_fixture m;
        for (int p = 0; p < 16; ++p) m.put(p, t.step[p]);
        m.gv->turn = seat;
        m.gv->dice_Value = dice;
        int movable = 0;
        for (int p = 4 * seat; p < 4 * seat + 4; ++p)
          if (bots::can_move(t, p, dice)) {
            m.gv->player_have_move[p] = true;
            ++movable;
          }
        if (movable < 2) continue;
        ++compared;
        ASSERT_EQ(bots::normal_choice(t, seat, dice), m.pc->AI_player_click())
            << "seat " << seat << " dice " << dice;
      }
      if (compared > 400) return;
    }
  }
}

TEST(bot_levels, easy_picks_any_movable_pawn_and_leans_to_the_normal_choice) {
  // Pawns 0, 1 and 2 can move with a two, pawn 3 is in its yard; Normal takes pawn 2 onto
  // the safe step 9.
  const bots::table t = board_of({10, 30, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  ASSERT_EQ(bots::normal_choice(t, 0, 2), 2);
  platform::random_source random(99);
  std::map<int, int> picks;
  for (int i = 0; i < 1200; ++i) ++picks[bots::easy_choice(t, 0, 2, random)];
  EXPECT_EQ(picks.count(3), 0u);
  EXPECT_GT(picks[0], 200);
  EXPECT_GT(picks[1], 200);
  EXPECT_GT(picks[2], picks[0]);
  EXPECT_GT(picks[2], picks[1]);
}

TEST(bot_levels, the_stored_level_reads_zero_to_two_and_normal_otherwise) {
  struct setting_case {
    const char* what;
    bool stored;
    int value;
    int level;
    bool logged;
  };
  const setting_case cases[] = {
      {"never written", false, 0, 1, false}, {"Easy", true, 0, 0, false},
      {"Normal", true, 1, 1, false},         {"Hard", true, 2, 2, false},
      {"one too many", true, 3, 1, true},    {"below Easy", true, -1, 1, true},
      {"far out", true, 1000000, 1, true},
  };
  for (const setting_case& c : cases) {
    ludo_test::test_engine t;
    if (c.stored) t.settings.set_int("bot_level2", c.value);
    EXPECT_EQ(bots::read_level(t.eng, 1), c.level) << c.what;
    // Read again, as every match does: the trouble is told once.
    EXPECT_EQ(bots::read_level(t.eng, 1), c.level) << c.what;
    int lines = 0;
    for (const std::string& l : t.logs) lines += l.find("\"bot_level2\"") != std::string::npos;
    EXPECT_EQ(lines, c.logged ? 1 : 0) << c.what;
    EXPECT_EQ(t.settings.get_int("bot_level2", -7), c.stored ? c.value : -7)
        << c.what << ": the stored value is left alone";
  }
}

TEST(bot_levels, a_bot_seat_of_the_match_plays_its_level) {
  for (int level : {bots::normal, bots::hard}) {
    seats s;
    s.bot = {true, false, false, false};
    board_fixture m(s);
    m.gv->bot_level[0] = level;
    for (int p = 0; p < 16; ++p) m.put(p, capture_board[p]);
    m.t.random.queue(6);
    const int moved = level == bots::hard ? 1 : 2;
    ASSERT_TRUE(m.run_until([&] { return m.gv->clicked_player == moved; }, 400))
        << bots::level_name(level);
    if (level == bots::hard) {
      EXPECT_TRUE(m.run_until([&] { return m.gv->player_pos[4] == 0; }, 400))
          << "the threatening pawn is captured";
    }
  }
}

}  // namespace
}  // namespace board_test
