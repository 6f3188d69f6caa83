// The 3D dice: taps that roll and taps that do not, the six counter, the bot's roll and the
// turn order.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "art3d/art3d.hpp"
#include "board3d/board_layout.hpp"
#include "board3d/main_fixture.hpp"
#include "frontend/dice_stats.hpp"
#include "platform/ui.hpp"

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

// Which way each face of the die looks, in the die's own frame (die.model): 1 up, 6 down,
// 2 and 5 to +z and -z, 3 and 4 to +x and -x.
glm::vec3 face_of(int value) {
  switch (value) {
    case 2:
      return {0, 0, 1};
    case 3:
      return {1, 0, 0};
    case 4:
      return {-1, 0, 0};
    case 5:
      return {0, 0, -1};
    case 6:
      return {0, -1, 0};
    default:
      return {0, 1, 0};
  }
}

// The middle of the die's body, in the world.
glm::vec3 body_centre(const platform::object& die) {
  return glm::vec3(die.find_child("die_body")->world_matrix()[3]);
}

struct rest_case {
  const char* what;
  std::vector<std::pair<int, int>> rolls;  // seat, value
};

class dice_rest : public ::testing::TestWithParam<rest_case> {};

// What the player sees of a die: it tumbles and comes to rest over its own base, where its
// colour mark lies round it on the table, with the rolled face up. Turned about its base
// instead of its middle, a die at rest lay beside its mark or under the table, and the next
// roll of the same die tumbled there, leaving only the bare mark in view.
TEST_P(dice_rest, a_die_tumbles_and_rests_over_its_base_with_the_value_on_top) {
  main_match m(4);
  m.t.step(10);
  // Red's other three are home, so that a six moves its last one out without a choice.
  for (int p = 1; p < 4; ++p) m.put(p, 57);
  for (const auto& [seat, value] : GetParam().rolls) {
    ASSERT_TRUE(m.run_until([&] { return m.pv->turn == seat && m.can_roll(); }))
        << "seat " << seat << " never comes to roll " << value;
    const platform::object& die = m.obj(ludo::board3d_layout::dice_name(seat));
    const glm::vec3 base = die.world_position();
    const float half = die.world_scale().y;
    m.roll(value);
    // Over the tumble: how far the body's middle strays from over the base, and how low it
    // comes (its half width up is the die standing on the table).
    float stray = 0.0f;
    float lowest = half;
    for (int frames = 0; m.dc->clicked_on_dice && frames < 200; ++frames) {
      const glm::vec3 c = body_centre(die);
      stray = std::max(stray, glm::distance(glm::vec2(c.x, c.z), glm::vec2(base.x, base.z)));
      lowest = std::min(lowest, c.y);
      m.t.step();
    }
    EXPECT_LT(stray, 1e-3f) << "seat " << seat << " tumbling for " << value;
    EXPECT_GT(lowest, half - 1e-3f) << "seat " << seat << " tumbling for " << value;
    m.t.step();
    ASSERT_EQ(m.pv->dice_value, value);
    EXPECT_NEAR(glm::distance(body_centre(die), base + glm::vec3(0, half, 0)), 0.0f, 1e-3f)
        << "seat " << seat << " at rest on " << value;
    const glm::mat4 w = die.find_child("die_body")->world_matrix();
    const glm::vec3 up = glm::normalize(glm::vec3(w * glm::vec4(face_of(value), 0.0f)));
    EXPECT_NEAR(up.y, 1.0f, 1e-4f) << "seat " << seat << " at rest on " << value;
  }
}

INSTANTIATE_TEST_SUITE_P(
    values, dice_rest,
    ::testing::Values(rest_case{"one", {{0, 1}, {1, 1}}}, rest_case{"two", {{0, 2}, {1, 2}}},
                      rest_case{"three", {{0, 3}, {1, 3}}}, rest_case{"four", {{0, 4}, {1, 4}}},
                      rest_case{"five", {{0, 5}, {1, 5}}},
                      // A six rolls again: the same die tumbles from where the six left it.
                      rest_case{"six", {{0, 6}, {0, 3}, {1, 6}}}),
    [](const auto& info) { return std::string(info.param.what); });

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
