// The autoplayer plays the 3D match as a person would: through the real hit testing, and
// only where a tap reaches what it aims at.
#include <gtest/gtest.h>

#include <string>

#include "automation/autoplay3d.hpp"
#include "board3d/board_layout.hpp"
#include "board3d/main_fixture.hpp"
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

// Seat 2 captures with a one from cube 6 onto cube 7, and rolls again. The camera's close-up
// on the pair carries seat 2's die, in the far corner, under the menu button for a moment
// just when the die may be rolled; a tap there would open the menu and hold the match.
TEST(autoplay3d, waits_while_a_close_up_holds_the_die_under_the_menu_button) {
  main_match m(4);
  m.t.step(10);
  m.put(3, 7);
  m.put(11, 32);
  m.pv->turn = 2;
  m.roll(1);
  ASSERT_TRUE(m.run_until([&] { return m.pv->killed; }));

  ludo::autoplayer3d player(m.t.eng);
  const std::string die = ludo::board3d_layout::dice_name(2);
  bool covered = false;
  bool rolled_again = false;
  for (int i = 0; i < 600 && !rolled_again; ++i) {
    covered |= control_over(m, die) == "menu_open_button";
    player.play();
    m.t.step();
    ASSERT_FALSE(m.ui->backButtonClicked) << "a tap meant for the die opened the menu";
    rolled_again = m.pv->turn == 2 && m.dc->clicked_on_dice;
  }
  EXPECT_TRUE(covered) << "the close-up never took the die under the button";
  EXPECT_TRUE(rolled_again);
  EXPECT_EQ(m.t.eng.time_scale(), 1.0f);
}

}  // namespace
