// The end of the 3D match: the winner is found once the last walk has ended, and the view
// turns to the winner stage.
#include <gtest/gtest.h>

#include "board3d/main_fixture.hpp"
#include "frontend/dice_stats.hpp"
#include "platform/camera.hpp"
#include "scenes/art3d/art3d.hpp"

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

}  // namespace
