/*
 * Checks which pawn a bot picks and what single moves are worth. The table test builds each
 * position by hand, writing turn, dice value and movable flags straight into the game state, so it
 * rolls no dice before asking for the choice. The second test lets a bot seat play a real roll and
 * watches which pawn walks.
 */
#include <gtest/gtest.h>

#include "board/board_fixture.hpp"

namespace board_test {
namespace {

struct placed {
  int pawn, step;
};
struct scored {
  int pawn, score;
};
// Pawns not listed in `pawns` stay in the yard at step 0. Only those in `movable` get the flag,
// and an empty `scores` checks the choice alone.
struct choice_case {
  const char* what;
  int turn, dice;
  std::vector<placed> pawns;
  std::vector<int> movable;
  int chosen;
  std::vector<scored> scores;
};

TEST(bot_choice, score_table) {
  // In the last case pawn 4 goes from step 2 to 7, which for seat 1 is cube 13 + 7 = 20, where
  // pawn 0 stands: 200.
  const choice_case cases[] = {
      {"a six with all pawns in the yard", 0, 6, {}, {0, 1, 2, 3}, 0, {{0, 300}, {3, 300}}},
      {"seat 2 leaves the yard with its lowest pawn", 2, 6, {}, {8, 9, 10, 11}, 8, {}},
      {"the home column ranks above the home cube",
       0,
       4,
       {{0, 50}, {1, 53}},
       {0, 1},
       0,
       {{0, 1000}, {1, 500}}},
      {"leaving a safe step is penalised", 0, 2, {{0, 9}, {1, 3}}, {0, 1}, 1, {{0, -100}, {1, 0}}},
      {"the start step carries no penalty",
       0,
       5,
       {{0, 1}, {1, 20}, {4, 45}},
       {0, 1},
       0,
       {{0, 200}, {1, 0}}},
      {"a safe landing ranks above a capture",
       0,
       5,
       {{0, 4}, {1, 10}, {4, 2}},
       {0, 1},
       0,
       {{0, 400}, {1, 200}}},
      {"no capture on a safe landing cube", 0, 5, {{0, 4}, {4, 48}}, {0}, 0, {{0, 400}}},
      {"two opponents are not captured",
       0,
       2,
       {{0, 3}, {1, 30}, {4, 44}, {5, 44}},
       {0, 1},
       0,
       {{0, 0}, {1, 0}}},
      {"a lone pawn of the bot's own seat is no capture",
       0,
       2,
       {{0, 3}, {1, 5}},
       {0, 1},
       0,
       {{0, 0}, {1, 0}}},
      {"equal scores go to the lower pawn", 0, 3, {{1, 20}, {2, 30}}, {1, 2}, 1, {{1, 0}, {2, 0}}},
      {"seat 1 captures seat 0 on cube 20",
       1,
       5,
       {{4, 2}, {5, 31}, {0, 20}},
       {4, 5},
       4,
       {{4, 200}, {5, 0}}},
  };
  for (const choice_case& c : cases) {
    board_fixture m;
    for (const placed& p : c.pawns) m.put(p.pawn, p.step);
    m.gv->turn = c.turn;
    m.gv->dice_Value = c.dice;
    for (int p : c.movable) m.gv->player_have_move[p] = true;
    EXPECT_EQ(m.pc->AI_player_click(), c.chosen) << c.what;
    for (const scored& s : c.scores) EXPECT_EQ(m.pc->get_player_score(s.pawn), s.score) << c.what;
  }
}

TEST(bot_choice, bot_seat_moves_its_chosen_pawn_without_a_tap) {
  seats s;
  s.playing = {true, true, false, false};
  s.bot = {true, false, false, false};
  board_fixture m(s);
  // With a four, pawn 0 enters the home column at 54 for 1000, while pawn 1 would reach home at 57
  // for only 500.
  m.put(0, 50);
  m.put(1, 53);
  m.t.random.queue(4);
  ASSERT_TRUE(m.run_until([&] { return m.gv->player_pos[0] == 54; }, 400));
  EXPECT_EQ(m.gv->player_pos[1], 53);
}

}  // namespace
}  // namespace board_test
