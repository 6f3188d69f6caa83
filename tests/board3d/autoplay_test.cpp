// The autoplayer plays the 3D match as a person would: through the real hit testing, and
// only where a tap reaches what it aims at.
#include <gtest/gtest.h>

#include <string>

#include "automation/autoplay3d.hpp"
#include "board3d/board_layout.hpp"
#include "board3d/main_fixture.hpp"
#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/physics.hpp"

namespace {

using board3d_test::main_match;

// The canvas control that a tap at the object's centre would land on instead, if any.
std::string control_over(main_match& m, const std::string& name) {
  const auto centre = platform::tap_point(m.t.eng, m.obj(name));
  if (!centre) return "";
  const platform::object* o = m.t.eng.hit_test(*centre);
  return o ? std::string(o->name()) : "";
}

// Seat 2 captures with a one from cube 6 onto cube 7, and rolls again; the menu button, made
// large, is held over the whole of its die, following it through the camera's close-up, until
// a moment after the die may be rolled. A tap at the die there would open the menu and hold
// the match: the autoplayer waits, then rolls once the die shows clear.
TEST(autoplay3d, waits_while_the_menu_button_covers_the_die) {
  main_match m(4);
  m.t.step(10);
  m.put(3, 7);
  m.put(11, 32);
  m.pv->turn = 2;
  m.roll(1);
  ASSERT_TRUE(m.run_until([&] { return m.pv->killed; }));

  ludo::autoplayer3d player(m.t.eng);
  const std::string die = ludo::board3d_layout::dice_name(2);
  platform::object& button = m.obj("menu_open_button");
  const glm::vec3 corner = button.local_position;
  const platform::camera& cam = *platform::camera::main_camera(m.t.eng);
  int covered_while_rollable = 0;
  bool rolled_again = false;
  for (int i = 0; i < 600 && !rolled_again; ++i) {
    const bool covering = !m.can_roll() || covered_while_rollable < 30;
    const glm::vec3 middle = m.obj(die).world_position() + glm::vec3(0.0f, 1.2f, 0.0f);
    button.local_position = covering ? glm::vec3(*cam.project_to_canvas(middle), 0.0f) : corner;
    button.local_scale = glm::vec3(covering ? 3.0f : 1.0f);
    if (covering && m.can_roll()) {
      ASSERT_EQ(control_over(m, die), "menu_open_button");
      ++covered_while_rollable;
    }
    player.play();
    m.t.step();
    ASSERT_FALSE(m.ui->backButtonClicked) << "a tap meant for the die opened the menu";
    rolled_again = m.pv->turn == 2 && m.dc->clicked_on_dice;
  }
  EXPECT_EQ(covered_while_rollable, 30);
  EXPECT_TRUE(rolled_again);
  EXPECT_EQ(m.t.eng.time_scale(), 1.0f);
}

}  // namespace
