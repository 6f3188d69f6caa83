// From a finished roll to a selected pawn: the marks, the lone pawn that goes by itself,
// the taps on characters and the bot's choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "board3d/board_layout.hpp"
#include "board3d/main_fixture.hpp"
#include "frontend/bot_level.hpp"

namespace {

using board3d_test::main_match;
constexpr int none = 20;

enum class outcome { waits, lone, given_up };

struct marks_case {
  std::array<int, 4> steps;
  int roll;
  std::array<int, 4> marks;
  outcome then;
  int lone_pawn = none;
};

class marking : public ::testing::TestWithParam<marks_case> {};

TEST_P(marking, decides_what_the_seat_does_with_its_roll) {
  const marks_case& c = GetParam();
  main_match m(2);
  m.t.step(10);
  for (int p = 0; p < 4; ++p) m.put(p, c.steps[p]);
  m.roll(c.roll);
  ASSERT_TRUE(m.run_until([&] {
    return m.pv->dice_clicked == 1 || m.pv->player_is_clicked || m.pv->change_turn == 1;
  }));
  for (int p = 0; p < 4; ++p) EXPECT_EQ(m.pv->haveMoves[p], c.marks[p]) << "pawn " << p;

  m.t.step(30);
  switch (c.then) {
    case outcome::waits:
      EXPECT_EQ(m.pv->dice_clicked, 1);
      EXPECT_EQ(m.pv->clicked_player, none);
      break;
    case outcome::lone:
      EXPECT_EQ(m.pv->clicked_player, c.lone_pawn);
      EXPECT_TRUE(m.pv->player_is_clicked);
      break;
    case outcome::given_up:
      EXPECT_EQ(m.pv->clicked_player, none);
      EXPECT_EQ(m.pv->movestracer, 0);
      // The turn passes a second after the roll was given up.
      m.t.run_for(1.0f);
      EXPECT_EQ(m.pv->turn, 2);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(table, marking,
                         ::testing::Values(
                             // A six brings any pawn out of the yard, and the human must choose.
                             marks_case{{0, 0, 0, 0}, 6, {1, 1, 1, 1}, outcome::waits},
                             marks_case{{0, 0, 0, 0}, 5, {0, 0, 0, 0}, outcome::given_up},
                             // Home is step 57: a 4 from 54 would go past it, a 3 lands on it.
                             marks_case{{54, 0, 57, 57}, 4, {0, 0, 0, 0}, outcome::given_up},
                             marks_case{{54, 0, 57, 57}, 3, {1, 0, 0, 0}, outcome::lone, 0},
                             // A six that no pawn can use is given up too.
                             marks_case{{54, 55, 56, 53}, 6, {0, 0, 0, 0}, outcome::given_up},
                             marks_case{{54, 55, 56, 0}, 6, {0, 0, 0, 1}, outcome::lone, 3},
                             marks_case{{20, 30, 0, 0}, 2, {1, 1, 0, 0}, outcome::waits}));

struct tap_case {
  int players;
  int seat;
  std::array<int, 4> steps;
  int roll;
  std::string tapped;
  int selected;
  const char* log_line;
};

class character_tap : public ::testing::TestWithParam<tap_case> {};

TEST_P(character_tap, selects_a_marked_pawn_by_the_name_of_its_character) {
  const tap_case& c = GetParam();
  main_match m(c.players);
  m.t.step(10);
  m.pv->turn = c.seat;
  for (int i = 0; i < 4; ++i) m.put(4 * c.seat + i, c.steps[i]);
  m.roll(c.roll);
  ASSERT_TRUE(m.run_until([&] { return m.pv->dice_clicked == 1; }));
  // The tap targets come on with the marks.
  m.t.step(2);
  m.t.logs.clear();
  m.tap_world(c.tapped);
  EXPECT_EQ(m.pv->clicked_player, c.selected);
  if (c.selected == none) {
    EXPECT_EQ(m.pv->dice_clicked, 1) << "the seat keeps waiting";
    EXPECT_FALSE(m.t.logged("is clicked"));
  } else {
    EXPECT_TRUE(m.pv->player_is_clicked);
    ASSERT_FALSE(m.t.logs.empty());
    EXPECT_EQ(m.t.logs.front(), c.log_line);
  }
}

INSTANTIATE_TEST_SUITE_P(
    table, character_tap,
    ::testing::Values(
        tap_case{2, 0, {0, 0, 0, 0}, 6, "arthur3", 2, "arthur 1 is clicked"},
        tap_case{2, 0, {0, 0, 0, 0}, 6, "arthur1", 0, "arthur 1 is clicked"},
        tap_case{2, 2, {0, 0, 0, 0}, 6, "Ekard1", 8, "ChaosKnightWarrior4 1 is clicked"},
        tap_case{2, 2, {0, 0, 0, 0}, 6, "Ekard2", 9, "arthur 1 is clicked"},
        tap_case{
            4, 1, {0, 0, 0, 0}, 6, "ChaosKnightWarrior1", 4, "ChaosKnightWarrior4 1 is clicked"},
        tap_case{4, 3, {10, 0, 0, 12}, 2, "Berserk4", 15, "arthur 1 is clicked"},
        // A character whose pawn cannot move, and another seat's character, take no tap.
        tap_case{2, 0, {20, 30, 0, 0}, 2, "arthur3", none, ""},
        tap_case{2, 0, {0, 0, 0, 0}, 6, "Ekard1", none, ""}));

struct bot_case {
  const char* what;
  std::array<int, 4> bot_steps;
  int human_step;
  int roll;
  std::vector<int> draws;
  int chosen;
};

class bot_choice : public ::testing::TestWithParam<bot_case> {};

TEST_P(bot_choice, picks_a_pawn_without_a_tap) {
  const bot_case& c = GetParam();
  main_match m(1);
  m.pv->turn = 2;
  for (int i = 0; i < 4; ++i) m.put(8 + i, c.bot_steps[i]);
  m.put(0, c.human_step);
  // The bot's roll: a fresh counter that forces nothing, the value, then its choice.
  m.t.random.queue(6);
  m.t.random.queue(c.roll);
  for (int v : c.draws) m.t.random.queue(v);
  ASSERT_TRUE(m.run_until([&] { return m.pv->player_is_clicked; })) << c.what;
  EXPECT_EQ(m.pv->clicked_player, c.chosen) << c.what;
  EXPECT_EQ(m.t.random.queued(), 0u) << c.what << ": other draws than expected";
}

INSTANTIATE_TEST_SUITE_P(
    table, bot_choice,
    ::testing::Values(
        // Pawn 9 reaches cube 39, where the human's pawn stands; pawn 8 would go first
        // otherwise.
        bot_case{"a capture first", {5, 10, 0, 0}, 39, 3, {}, 9},
        // Pawn 9 would capture on cube 35, a safe cube; the bot brings a pawn out instead.
        bot_case{"no capture on a safe cube", {0, 3, 0, 0}, 35, 6, {1}, 8},
        // Pawn 10 captures on cube 36; without it the coin would pick pawn 9 out of the yard
        // or pawn 8 on its way.
        bot_case{"a capture before any other pawn", {2, 0, 4, 0}, 36, 6, {}, 10},
        bot_case{"a pawn on its way when the coin says no", {0, 4, 0, 0}, 20, 6, {0}, 9},
        // Both movable pawns stand on their start cube: random picks until one can move.
        bot_case{"random picks", {1, 1, 0, 0}, 20, 3, {0, 11, 10, 9}, 9},
        bot_case{"a lone pawn", {0, 0, 5, 0}, 20, 3, {}, 10}));

TEST(bot_choice, the_computer_plays_at_its_level) {
  // Pawn 9 on step 30 (cube 4) has the human's pawn two cubes behind it, on cube 2; a five
  // takes it to step 35, the safe cube 9. The computer's own rule moves the first pawn on its
  // way, pawn 8, after tossing its coin; Hard walks pawn 9 to safety and draws nothing.
  struct level_case {
    int level;
    std::vector<int> draws;
    int chosen;
  };
  for (const level_case& c :
       {level_case{ludo::bots::normal, {0}, 8}, level_case{ludo::bots::hard, {}, 9}}) {
    main_match m(1);
    EXPECT_EQ(m.pcc->bot_level, ludo::bots::normal) << "Normal unless stored otherwise";
    m.pcc->bot_level = c.level;
    m.pv->turn = 2;
    m.put(8, 10);
    m.put(9, 30);
    m.put(0, 2);
    for (int v : {6, 5}) m.t.random.queue(v);
    for (int v : c.draws) m.t.random.queue(v);
    ASSERT_TRUE(m.run_until([&] { return m.pv->player_is_clicked; })) << c.level;
    EXPECT_EQ(m.pv->clicked_player, c.chosen) << ludo::bots::level_name(c.level);
    EXPECT_EQ(m.t.random.queued(), 0u) << ludo::bots::level_name(c.level);
  }
}

TEST(bot_choice, logs_each_target_cube) {
  main_match m(1);
  m.pv->turn = 2;
  m.put(8, 5);
  m.put(9, 10);
  m.put(0, 39);
  for (int v : {6, 3}) m.t.random.queue(v);
  ASSERT_TRUE(m.run_until([&] { return m.pv->player_is_clicked; }));
  const auto at = [&](const std::string& line) {
    return std::find(m.t.logs.begin(), m.t.logs.end(), line) - m.t.logs.begin();
  };
  // Pawn 8 from cube 31 and pawn 9 from cube 36, three squares on.
  EXPECT_LT(at("34"), at("39"));
  EXPECT_LT(at("39"), static_cast<long>(m.t.logs.size()));
}

TEST(bot_choice, a_two_player_match_waits_for_seat_2s_tap) {
  main_match m(2);
  m.pv->turn = 2;
  m.t.step(10);
  m.roll(6);
  m.t.run_for(2.0f);
  EXPECT_EQ(m.pv->dice_clicked, 1);
  EXPECT_EQ(m.pv->clicked_player, none);
}

}  // namespace
