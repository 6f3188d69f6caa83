// The in-match menu of the 3D match: the back key and its guard, cancel, and leaving with
// and without an interstitial.
#include <gtest/gtest.h>

#include <string>

#include "ads/interstitial_ad.hpp"
#include "board3d/main_fixture.hpp"

namespace {

using board3d_test::main_match;

const char* menu_objects[] = {"menu_image", "menu_text_image", "home_back_button",
                              "restart_back_button", "cancel_button"};

bool menu_shown(const main_match& m) {
  int shown = 0;
  for (const char* name : menu_objects) shown += m.shown(name);
  EXPECT_TRUE(shown == 0 || shown == 5) << "the menu is half open";
  return shown == 5;
}

TEST(menu, the_back_key_opens_it_and_closes_it_only_after_half_a_second) {
  main_match m(2);
  m.t.step(5);
  m.t.back_key();
  EXPECT_TRUE(menu_shown(m));
  EXPECT_TRUE(m.ui->backButtonClicked);
  EXPECT_FALSE(m.shown("menu_open_button"));
  EXPECT_TRUE(m.shown("menu_close_button"));
  m.t.run_for(0.3f);
  m.t.back_key();
  EXPECT_TRUE(menu_shown(m));
  m.t.run_for(0.3f);
  m.t.back_key();
  EXPECT_FALSE(menu_shown(m));
  EXPECT_TRUE(m.shown("menu_open_button"));
  EXPECT_FALSE(m.shown("menu_close_button"));
  // The guard is armed again for the next opening.
  m.t.back_key();
  m.t.back_key();
  EXPECT_TRUE(menu_shown(m));
}

TEST(menu, the_buttons_open_and_close_it_at_any_time) {
  main_match m(2);
  m.t.step(5);
  m.tap_ui("menu_open_button");
  EXPECT_TRUE(menu_shown(m));
  m.tap_ui("menu_close_button");
  EXPECT_FALSE(menu_shown(m));
  EXPECT_TRUE(m.shown("menu_open_button"));
}

TEST(menu, cancel_closes_it_but_leaves_the_close_button) {
  main_match m(2);
  m.t.step(5);
  m.tap_ui("menu_open_button");
  m.tap_ui("cancel_button");
  EXPECT_FALSE(menu_shown(m));
  EXPECT_FALSE(m.ui->backButtonClicked);
  EXPECT_FALSE(m.shown("menu_open_button"));
  EXPECT_TRUE(m.shown("menu_close_button"));
  // The back key opens it again ...
  m.t.back_key();
  EXPECT_TRUE(menu_shown(m));
  m.tap_ui("cancel_button");
  // ... and the close button puts the menu button back.
  m.tap_ui("menu_close_button");
  EXPECT_TRUE(m.shown("menu_open_button"));
  EXPECT_FALSE(m.shown("menu_close_button"));
}

TEST(menu, a_winner_blocks_the_back_key_but_an_open_menu_still_closes) {
  main_match m(2);
  m.t.step(5);
  m.pv->winner = 1;
  m.t.step();
  m.t.back_key();
  EXPECT_FALSE(menu_shown(m));

  // Closed over the winner stage, by the back key or the close button, the menu leaves its
  // button hidden: home and restart are the ways on from there.
  for (const bool by_key : {true, false}) {
    SCOPED_TRACE(by_key ? "back key" : "close button");
    main_match open(2);
    open.t.step(5);
    open.t.back_key();
    open.pv->winner = 1;
    open.t.run_for(0.6f);
    if (by_key)
      open.t.back_key();
    else
      open.tap_ui("menu_close_button");
    EXPECT_FALSE(menu_shown(open));
    EXPECT_FALSE(open.shown("menu_open_button"));
    EXPECT_FALSE(open.shown("menu_close_button"));
    EXPECT_TRUE(open.shown("home_button"));
  }
}

void notice(main_match& m, platform::ad_notice n) {
  platform::ad_event e;
  e.notice = n;
  m.sdk.raise(e);
}

void make_interstitial_ready(main_match& m) {
  notice(m, platform::ad_notice::interstitial_ready);
  m.t.step();
  ASSERT_NE(ludo::interstitial_ad::singleton, nullptr);
  ASSERT_TRUE(ludo::interstitial_ad::singleton->ad_loaded);
}

struct leave_case {
  const char* button;
  const char* scene;
};

class leave : public ::testing::TestWithParam<leave_case> {};

TEST_P(leave, without_an_interstitial_loads_at_once) {
  const leave_case& c = GetParam();
  main_match m(2);
  m.t.step(5);
  const std::size_t switches = m.t.scenes.size();
  m.tap_ui("menu_open_button");
  m.tap_ui(c.button);
  EXPECT_TRUE(m.shown("please_wait"));
  EXPECT_TRUE(m.shown("loading_screen"));
  EXPECT_EQ(m.ui->Scene_to_load, c.scene);
  EXPECT_FALSE(m.ui->ad_running);
  EXPECT_EQ(m.sdk.count("show_interstitial"), 0);
  ASSERT_TRUE(m.run_until([&] { return m.t.scenes.size() > switches; }, 10));
  EXPECT_EQ(m.t.scenes.back(), c.scene);
}

TEST_P(leave, with_an_interstitial_waits_for_it_to_close) {
  const leave_case& c = GetParam();
  main_match m(2);
  m.t.step(5);
  make_interstitial_ready(m);
  const std::size_t switches = m.t.scenes.size();
  m.tap_ui("menu_open_button");
  m.tap_ui(c.button);
  EXPECT_EQ(m.sdk.count("show_interstitial"), 1);
  EXPECT_TRUE(m.ui->ad_running);
  EXPECT_TRUE(m.shown("please_wait"));
  // A second press while the ad is up starts nothing more.
  m.tap_ui(c.button);
  EXPECT_EQ(m.sdk.count("show_interstitial"), 1);
  m.t.run_for(1.0f);
  EXPECT_EQ(m.t.scenes.size(), switches);
  EXPECT_FALSE(m.shown("loading_screen"));

  notice(m, platform::ad_notice::interstitial_closed);
  m.t.step();
  EXPECT_FALSE(ludo::interstitial_ad::singleton->ad_closed);
  EXPECT_TRUE(m.shown("loading_screen"));
  ASSERT_TRUE(m.run_until([&] { return m.t.scenes.size() > switches; }, 10));
  EXPECT_EQ(m.t.scenes.back(), c.scene);
}

INSTANTIATE_TEST_SUITE_P(buttons, leave,
                         ::testing::Values(leave_case{"home_back_button", "start"},
                                           leave_case{"restart_back_button", "main"}));

TEST(leave, the_end_of_match_buttons_leave_too) {
  for (const leave_case c :
       {leave_case{"home_button", "start"}, leave_case{"restart_button", "main"}}) {
    main_match m(2);
    m.t.step(5);
    m.pv->winner = 1;
    m.t.step();
    const std::size_t switches = m.t.scenes.size();
    m.tap_ui(c.button);
    ASSERT_TRUE(m.run_until([&] { return m.t.scenes.size() > switches; }, 10)) << c.button;
    EXPECT_EQ(m.t.scenes.back(), c.scene);
  }
}

TEST(leave, an_interstitial_that_never_closes_holds_the_player_only_a_few_seconds) {
  main_match m(2);
  m.t.step(5);
  make_interstitial_ready(m);
  m.tap_ui("home_back_button");  // hidden: nothing happens
  EXPECT_FALSE(m.ui->ad_running);
  m.tap_ui("menu_open_button");
  m.tap_ui("home_back_button");
  ASSERT_TRUE(m.ui->ad_running);
  // The show fails: no closed notice follows.
  notice(m, platform::ad_notice::interstitial_show_failed);
  const std::size_t switches = m.t.scenes.size();
  m.t.run_for(ludo::ui_controller::ad_close_timeout - 0.2f);
  EXPECT_EQ(m.t.scenes.size(), switches);
  ASSERT_TRUE(m.run_until([&] { return m.t.scenes.size() > switches; }, 30));
  EXPECT_EQ(m.t.scenes.back(), "start");
}

TEST(leave, an_interstitial_no_longer_ready_does_not_hold_the_player) {
  main_match m(2);
  m.t.step(5);
  make_interstitial_ready(m);
  // The service still counts the ad as loaded, but the network has dropped it.
  m.sdk.interstitial_available = false;
  const std::size_t switches = m.t.scenes.size();
  m.tap_ui("menu_open_button");
  m.tap_ui("restart_back_button");
  ASSERT_TRUE(m.run_until([&] { return m.t.scenes.size() > switches; }, 10));
  EXPECT_EQ(m.t.scenes.back(), "main");
}

TEST(leave, a_close_left_over_from_an_earlier_ad_lets_the_load_start_at_once) {
  main_match m(2);
  m.t.step(5);
  make_interstitial_ready(m);
  ludo::interstitial_ad::singleton->ad_closed = true;
  const std::size_t switches = m.t.scenes.size();
  m.tap_ui("menu_open_button");
  m.tap_ui("home_back_button");
  EXPECT_TRUE(m.ui->ad_running);
  ASSERT_TRUE(m.run_until([&] { return m.t.scenes.size() > switches; }, 10));
}

}  // namespace
