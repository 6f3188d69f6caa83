// The end of the 3D match: the winner is found once the last walk has ended, and the view
// turns to the winner stage.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "board3d/main_fixture.hpp"
#include "frontend/dice_stats.hpp"
#include "platform/camera.hpp"
#include "platform/ui.hpp"
#include "art3d/art3d.hpp"

namespace {

using board3d_test::main_match;

TEST(winner, is_found_when_the_last_walk_ends_and_the_stage_is_shown) {
  main_match m(2);
  m.t.step(10);
  for (int p = 1; p < 4; ++p) m.put(p, 57);
  m.put(0, 54);
  m.roll(3);
  ludo::move& last = m.character(0);
  ASSERT_TRUE(m.run_until([&] { return last.running; }));
  // The move is entered as the walk starts, but the walk is still under way.
  EXPECT_EQ(m.pv->player_position[0], 57);
  m.t.step(3);
  EXPECT_EQ(m.pv->winner, 0);
  EXPECT_FALSE(m.wd->showing_winner);

  ASSERT_TRUE(m.run_until([&] { return m.pv->winner != 0; }));
  EXPECT_FALSE(last.running);
  EXPECT_EQ(m.pv->winner, 1);
  m.t.step();
  EXPECT_TRUE(m.wd->showing_winner);
  EXPECT_TRUE(m.shown("winner_object"));
  EXPECT_TRUE(m.shown("firework_object"));
  EXPECT_EQ(m.obj("winner_character0").world_position(), glm::vec3(100, 0, 0));
  for (int seat = 1; seat < 4; ++seat)
    EXPECT_NE(m.obj("winner_character" + std::to_string(seat)).world_position(),
              glm::vec3(100, 0, 0));
  platform::object& cam = m.obj("main_camera");
  EXPECT_EQ(cam.local_position, glm::vec3(100, 8, -10));
  EXPECT_EQ(cam.local_rotation, glm::vec3(0.0f));
  EXPECT_EQ(cam.get<platform::camera>()->viewport, glm::vec4(0, 0, 1, 1));
  // The stage camera sees the winner standing in front of it.
  const auto seen = cam.get<platform::camera>()->project_to_canvas({100, 6, 0});
  ASSERT_TRUE(seen.has_value());
  EXPECT_GT(seen->y, 0.0f);
  EXPECT_LT(seen->y, 1280.0f);

  // The ways out replace the menu button, and the turn caption goes.
  EXPECT_TRUE(m.shown("home_button"));
  EXPECT_TRUE(m.shown("restart_button"));
  EXPECT_FALSE(m.shown("menu_open_button"));
  EXPECT_FALSE(m.shown("turn_caption"));

  // Once set up, the presentation stays as it is.
  m.obj("winner_object").set_active(false);
  m.t.step(5);
  EXPECT_FALSE(m.shown("winner_object"));
  EXPECT_EQ(m.pv->winner, 1);
}

TEST(winner, firework_sounds_come_at_random_once_there_is_a_winner) {
  main_match m(2);
  m.t.step(10);
  for (int p = 0; p < 4; ++p) m.put(8 + p, 57);
  m.t.random.clear_queue();
  // Before the winner is found nothing is drawn; then every 0.2 s a draw, and only 1 and 2
  // play.
  for (int v : {1, 0, 2, 4, 3}) m.t.random.queue(v);
  m.t.step();
  EXPECT_EQ(m.pv->winner, 3);
  m.t.run_for(0.9f);
  EXPECT_EQ(m.sounds.count(ludo::art3d::sound_firework), 2);
  EXPECT_EQ(m.t.random.queued(), 0u);
}

// Bringing a character home gives another roll, but once there is a winner nobody rolls:
// no dice sound, no roll counted, no turn passed.
TEST(winner, no_seat_rolls_on_the_winner_stage) {
  main_match m(1);
  m.t.step(10);
  for (int p = 8; p < 11; ++p) m.put(p, 57);
  m.put(11, 54);
  m.roll(1);  // seat 0 cannot leave its yard
  ASSERT_TRUE(m.run_until([&] { return m.pv->turn == 2; }));
  m.roll(3);
  ASSERT_TRUE(m.run_until([&] { return m.pv->winner != 0; }));
  EXPECT_EQ(m.pv->winner, 3);
  const auto* stats = m.t.eng.find<ludo::dice_stats>();
  ASSERT_NE(stats, nullptr);
  const auto rolls = stats->match_list();
  const int dice_sounds = m.sounds.count(ludo::art3d::sound_dice);

  m.t.run_for(3.0f);
  EXPECT_FALSE(m.dc->clicked_on_dice);
  EXPECT_EQ(m.pv->movestracer, 0);
  EXPECT_EQ(m.sounds.count(ludo::art3d::sound_dice), dice_sounds);
  EXPECT_EQ(stats->match_list(), rolls);
  EXPECT_EQ(m.pv->turn, 2);
  m.dc->diceisClicked(2);
  EXPECT_EQ(m.pv->dice_clicked, 0) << "nor does a roll by call";

  // A tap in the very frame the last walk ends starts a roll the winner then finds under
  // way: it is dropped before its value is drawn.
  main_match tapped(2);
  tapped.t.step(10);
  tapped.roll(4);
  const auto before = tapped.t.eng.find<ludo::dice_stats>()->match_list();
  tapped.pv->winner = 1;
  tapped.t.run_for(2.0f);
  EXPECT_FALSE(tapped.dc->clicked_on_dice);
  EXPECT_EQ(tapped.pv->dice_clicked, 0);
  EXPECT_EQ(tapped.t.eng.find<ludo::dice_stats>()->match_list(), before);
}

// The stage names the winner as the player knows them, and the order so far: the winner,
// then the seats in play by how far their characters got.
TEST(winner, the_stage_names_the_winner_and_the_order_so_far) {
  struct named_case {
    int players;
    std::vector<std::pair<int, int>> at;  // pawn, route step
    int winner;                           // seat + 1
    const char* title;
    std::vector<std::string> rows;
  };
  const named_case cases[] = {
      {1,
       {{0, 57}, {1, 57}, {2, 57}, {3, 57}, {8, 57}},
       1,
       "You win!",
       {"1. You 4 home", "2. Computer 1 home"}},
      {1,
       {{8, 57}, {9, 57}, {10, 57}, {11, 57}, {0, 30}},
       3,
       "The computer wins",
       {"1. Computer 4 home", "2. You 0 home"}},
      {4,
       {{0, 57}, {1, 57}, {2, 57}, {3, 57}, {4, 20}, {12, 57}, {13, 3}, {8, 22}},
       1,
       "Red wins!",
       {"1. Red 4 home", "2. Blue 1 home", "3. Yellow 0 home", "4. Green 0 home"}},
      // Equal progress: the lower seat goes first.
      {3,
       {{4, 57}, {5, 57}, {6, 57}, {7, 57}, {0, 10}, {8, 10}},
       2,
       "Green wins!",
       {"1. Green 4 home", "2. Red 0 home", "3. Yellow 0 home"}},
  };
  for (const named_case& c : cases) {
    SCOPED_TRACE(c.title);
    main_match m(c.players);
    // Long enough for the seats out of play to be parked.
    m.t.run_for(0.5f);
    EXPECT_FALSE(m.shown("winner_result"));
    for (auto [pawn, step] : c.at) m.pv->player_position[static_cast<std::size_t>(pawn)] = step;
    m.pv->winner = c.winner;
    m.t.step(2);
    EXPECT_TRUE(m.shown("winner_result"));
    EXPECT_EQ(m.obj("winner_title").get<platform::text_label>()->text, c.title);
    for (std::size_t i = 0; i < 4; ++i) {
      const std::string n = std::to_string(i + 1);
      if (i >= c.rows.size()) {
        EXPECT_FALSE(m.shown("winner_order_name" + n));
        continue;
      }
      EXPECT_EQ(m.obj("winner_order_name" + n).get<platform::text_label>()->text + " " +
                    m.obj("winner_order_home" + n).get<platform::text_label>()->text,
                c.rows[i]);
    }
  }
}

TEST(winner, the_ways_out_are_labelled) {
  main_match m(2);
  m.pv->winner = 1;
  m.t.step(2);
  EXPECT_EQ(m.obj("home_button_caption").get<platform::text_label>()->text, "Home");
  EXPECT_EQ(m.obj("restart_button_caption").get<platform::text_label>()->text, "Restart");
  EXPECT_TRUE(m.shown("home_button_caption"));
  EXPECT_TRUE(m.shown("restart_button_caption"));
}

}  // namespace
