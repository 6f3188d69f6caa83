// The 3D dice: taps that roll and taps that do not, the six counter, the bot's roll and the
// turn order.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board3d/main_fixture.hpp"
#include "frontend/dice_stats.hpp"
#include "platform/ui.hpp"
#include "art3d/art3d.hpp"

namespace {

using board3d_test::main_match;

// Taps the die of the seat on turn with these values queued, and waits for the value.
void roll_with(main_match& m, const std::vector<int>& queued) {
  ASSERT_TRUE(m.run_until([&] { return m.can_roll(); })) << "seat " << m.pv->turn;
  for (int v : queued) m.t.random.queue(v);
  m.tap_world("dice" + std::to_string(m.pv->turn + 1));
  ASSERT_TRUE(m.dc->clicked_on_dice);
  ASSERT_TRUE(m.run_until([&] { return !m.dc->clicked_on_dice; }));
  EXPECT_EQ(m.t.random.queued(), 0u) << "the roll drew other values than expected";
}

TEST(dice, the_counter_forces_a_six_and_a_natural_six_resets_it) {
  main_match m(2);
  m.t.step(10);
  // Three pawns home and one in the yard: only a six can move, and then the lone pawn goes
  // by itself.
  for (int p = 1; p < 4; ++p) m.put(p, 57);
  const auto counter = [&] { return m.dc->checking_dice_number[0]; };

  roll_with(m, {3, 2});  // the counter is drawn as 3, then a random 2
  EXPECT_EQ(m.pv->dice_value, 2);
  EXPECT_EQ(counter(), 2);
  m.roll(1);  // seat 2 gives its roll up
  ASSERT_TRUE(m.run_until([&] { return m.pv->turn == 0; }));

  roll_with(m, {});  // the forced six draws nothing
  EXPECT_EQ(m.pv->dice_value, 6);
  EXPECT_EQ(counter(), 1);
  ASSERT_TRUE(m.run_until([&] { return m.pv->player_position[0] == 1 && m.can_roll(); }));

  roll_with(m, {4});  // after a forced six, one random roll
  EXPECT_EQ(m.pv->dice_value, 4);
  EXPECT_EQ(counter(), 0);
  ASSERT_TRUE(m.run_until([&] { return m.pv->turn == 2; }));
  m.roll(1);
  ASSERT_TRUE(m.run_until([&] { return m.pv->turn == 0; }));

  roll_with(m, {5, 6});  // a fresh counter of 5, then a natural six
  EXPECT_EQ(m.pv->dice_value, 6);
  EXPECT_EQ(counter(), 0);
  ASSERT_TRUE(m.run_until([&] { return m.pv->player_position[0] == 11 && m.can_roll(); }));

  roll_with(m, {4, 1});  // so the next roll draws the counter afresh
  EXPECT_EQ(m.pv->dice_value, 1);
  EXPECT_EQ(counter(), 3);

  // The statistics count the forced six apart from the natural one, and say so.
  const ludo::dice_stats* stats = m.t.eng.find<ludo::dice_stats>();
  ASSERT_NE(stats, nullptr);
  EXPECT_EQ(stats->match(0).sixes(), 2);
  EXPECT_EQ(stats->match(0).forced, 1);
  EXPECT_EQ(stats->device(ludo::seat_kind::human).forced, 1);
  EXPECT_EQ(m.t.settings.get_int("dice_human_forced", 0), 1);
  m.tap_ui("menu_open_button");
  m.tap_ui("menu_options_button");
  m.tap_ui("stats_button");
  EXPECT_TRUE(m.shown("stats_forced_note"));
  EXPECT_EQ(m.obj("stats_forced_note").get<platform::text_label>()->text,
            "3D dice: a six comes at least every sixth roll; 1 forced");
}

TEST(dice, the_face_shows_the_value_once_it_is_drawn) {
  main_match m(2);
  m.t.step(10);
  m.roll(4);
  EXPECT_FALSE(m.shown("dice_face1"));
  ASSERT_TRUE(m.run_until([&] { return m.pv->dice_clicked == 1 || m.pv->change_turn == 1; }));
  EXPECT_EQ(m.pv->dice_value, 4);
  EXPECT_TRUE(m.shown("dice_face1"));
  EXPECT_EQ(m.obj("dice_face1").get<platform::image>()->sprite, "dice_4");
  // The die goes with the turn; the face stays as the seat's last roll until its turn comes
  // back.
  ASSERT_TRUE(m.run_until([&] { return m.pv->turn == 2; }));
  m.t.step();
  EXPECT_FALSE(m.shown("dice1"));
  EXPECT_TRUE(m.shown("dice3"));
  m.roll(1);
  ASSERT_TRUE(m.run_until([&] { return m.pv->turn == 0; }));
  EXPECT_FALSE(m.shown("dice_face1"));
  EXPECT_TRUE(m.shown("dice_face3"));
}

struct idle_tap_case {
  const char* what;
  std::function<void(main_match&)> setup;
  std::string die;
  bool rolls;
};

class dice_tap : public ::testing::TestWithParam<idle_tap_case> {};

TEST_P(dice_tap, rolls_only_the_idle_die_of_the_seat_on_turn) {
  const idle_tap_case& c = GetParam();
  main_match m(2);
  m.t.step(10);
  c.setup(m);
  const int before = m.sounds.count(ludo::art3d::sound_dice);
  const bool was_rolling = m.dc->clicked_on_dice;
  m.tap_world(c.die);
  EXPECT_EQ(m.sounds.count(ludo::art3d::sound_dice) - before, c.rolls ? 1 : 0) << c.what;
  if (!was_rolling) {
    EXPECT_EQ(m.dc->clicked_on_dice, c.rolls) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    cases, dice_tap,
    ::testing::Values(
        idle_tap_case{"idle", [](main_match&) {}, "dice1", true},
        idle_tap_case{"another seat's die", [](main_match&) {}, "dice3", false},
        idle_tap_case{"a roll under way", [](main_match& m) { m.roll(2); }, "dice1", false},
        idle_tap_case{"a roll being played", [](main_match& m) { m.pv->movestracer = 3; }, "dice1",
                      false},
        idle_tap_case{"a selection pending",
                      [](main_match& m) {
                        m.roll(6);
                        ASSERT_TRUE(m.run_until([&] { return m.pv->dice_clicked == 1; }));
                      },
                      "dice1", false},
        idle_tap_case{"a turn change pending",
                      [](main_match& m) {
                        m.roll(3);
                        ASSERT_TRUE(m.run_until([&] { return m.pv->change_turn == 1; }));
                      },
                      "dice1", false}));

TEST(dice, the_bot_rolls_by_itself_a_second_after_its_turn_comes) {
  main_match m(1);
  m.t.step(10);
  m.roll(3);
  ASSERT_TRUE(m.run_until([&] { return m.pv->turn == 2; }));
  m.t.random.queue(6);
  m.t.random.queue(5);
  m.t.run_for(0.9f);
  EXPECT_FALSE(m.dc->clicked_on_dice);
  ASSERT_TRUE(m.run_until([&] { return m.dc->clicked_on_dice; }, 20));
  EXPECT_EQ(m.sounds.count(ludo::art3d::sound_dice), 2);
  ASSERT_TRUE(m.run_until([&] { return !m.dc->clicked_on_dice; }));
  EXPECT_EQ(m.pv->dice_value, 5);
}

TEST(dice, a_tap_on_the_bots_die_during_its_wait_rolls_at_once) {
  main_match m(1);
  m.t.step(10);
  m.roll(3);
  ASSERT_TRUE(m.run_until([&] { return m.pv->turn == 2; }));
  m.tap_world("dice3");
  EXPECT_TRUE(m.dc->clicked_on_dice);
  EXPECT_GT(m.dc->delay_in_dice, 0.9f);
}

struct order_case {
  std::optional<int> players;
  std::vector<int> turns;
};

class turn_order : public ::testing::TestWithParam<order_case> {};

TEST_P(turn_order, passes_among_the_seats_in_play) {
  const order_case& c = GetParam();
  main_match m(c.players);
  m.t.step(10);
  for (std::size_t i = 1; i < c.turns.size(); ++i) {
    const int from = m.pv->turn;
    m.roll(1);  // nobody can move out of the yard with a 1
    ASSERT_TRUE(m.run_until([&] { return m.pv->change_turn == 1; }));
    ASSERT_TRUE(m.run_until([&] { return m.pv->change_turn == 0; }));
    EXPECT_EQ(from, c.turns[i - 1]);
    EXPECT_EQ(m.pv->turn, c.turns[i]) << "turn change " << i;
    // The first change waits a second, every later one half a second.
    EXPECT_FLOAT_EQ(m.dc->change_turn_delay, 0.5f);
  }
}

INSTANTIATE_TEST_SUITE_P(table, turn_order,
                         ::testing::Values(order_case{2, {0, 2, 0, 2}}, order_case{3, {0, 1, 2, 0}},
                                           order_case{4, {0, 1, 2, 3, 0}},
                                           // Without the setting the turn never moves.
                                           order_case{std::nullopt, {0, 0, 0}}));

}  // namespace

namespace {

TEST(dice, a_roll_by_call_is_for_the_idle_seat_on_turn_only) {
  board3d_test::main_match m(2);
  m.t.step(10);
  m.dc->diceisClicked(2);
  EXPECT_EQ(m.pv->dice_clicked, 0) << "seat 2 is not on turn";
  m.pv->movestracer = 4;
  m.dc->diceisClicked(0);
  EXPECT_EQ(m.pv->dice_clicked, 0) << "a roll is being played";
  m.pv->movestracer = 0;

  m.t.random.queue(5);
  m.dc->diceisClicked(0);
  EXPECT_EQ(m.pv->dice_value, 5);
  EXPECT_EQ(m.pv->movestracer, 5);
  EXPECT_EQ(m.pv->dice_clicked, 1);
  // No tumble, no sound, no face, and the six counter is left alone.
  EXPECT_FALSE(m.dc->clicked_on_dice);
  EXPECT_EQ(m.sounds.count(ludo::art3d::sound_dice), 0);
  EXPECT_FALSE(m.shown("dice_face1"));
  EXPECT_EQ(m.dc->checking_dice_number[0], 0);
}

}  // namespace
