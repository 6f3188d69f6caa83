// The in-match menu of the 3D match: the back key and its guard, cancel, and leaving with
// and without an interstitial.
#include <gtest/gtest.h>

#include <glm/glm.hpp>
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

// While the menu is open the match holds still, as under the 2D pause menu, whatever it is
// doing: the bot waiting to roll, a die tumbling, a character on its way.
TEST(menu, while_it_is_open_the_match_holds_still) {
  main_match bot(1);
  bot.pv->turn = 2;
  bot.t.step();
  bot.tap_ui("menu_open_button");
  bot.t.run_for(3.0f);
  EXPECT_FALSE(bot.dc->clicked_on_dice) << "the bot rolled under the open menu";
  EXPECT_EQ(bot.pv->dice_clicked, 0);
  bot.tap_ui("menu_close_button");
  EXPECT_TRUE(bot.run_until([&] { return bot.dc->clicked_on_dice; }, 90));

  main_match tumble(2);
  tumble.roll(3);
  tumble.t.back_key();
  tumble.t.run_for(2.0f);
  EXPECT_TRUE(tumble.dc->clicked_on_dice) << "the die stopped under the open menu";
  EXPECT_EQ(tumble.pv->movestracer, 0);
  tumble.tap_ui("cancel_button");
  EXPECT_TRUE(tumble.run_until([&] { return !tumble.dc->clicked_on_dice; }, 90));
  EXPECT_EQ(tumble.pv->dice_value, 3);

  main_match walk(2);
  walk.put(0, 10);
  walk.roll(5);
  ASSERT_TRUE(walk.run_until([&] { return walk.character(0).isWalking; }));
  walk.t.step(3);
  walk.tap_ui("menu_open_button");
  const glm::vec3 at = walk.obj("arthur1").world_position();
  walk.t.run_for(2.0f);
  EXPECT_LT(glm::distance(walk.obj("arthur1").world_position(), at), 0.01f);
  EXPECT_TRUE(walk.character(0).isWalking);
  walk.tap_ui("menu_close_button");
  EXPECT_TRUE(walk.run_until([&] { return !walk.character(0).isWalking; }, 600));
}

TEST(menu, no_tap_reaches_the_board_under_it) {
  main_match m(2);
  ASSERT_TRUE(m.run_until([&] { return m.can_roll(); }));
  m.tap_ui("menu_open_button");
  m.tap_world("dice1");
  EXPECT_FALSE(m.dc->clicked_on_dice) << "a tap under the open menu rolled the die";
  // The back key still closes the menu after its guard, however still the match stands.
  m.t.run_for(0.6f);
  m.t.back_key();
  EXPECT_FALSE(menu_shown(m));
  m.tap_world("dice1");
  EXPECT_TRUE(m.dc->clicked_on_dice);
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

// Presses a way out of the open menu; a restart is confirmed, since the match is under way.
void press(main_match& m, const char* button) {
  m.tap_ui(button);
  if (std::string(button) != "restart_back_button") return;
  EXPECT_TRUE(m.shown("restart_question_panel"));
  m.tap_ui("restart_confirm_button");
}

TEST_P(leave, without_an_interstitial_loads_at_once) {
  const leave_case& c = GetParam();
  main_match m(2);
  m.t.step(5);
  const std::size_t switches = m.t.scenes.size();
  m.tap_ui("menu_open_button");
  press(m, c.button);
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
  press(m, c.button);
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

TEST(leave, a_failed_show_holds_the_player_only_a_few_seconds) {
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
  m.t.run_for(ludo::ui_controller::ad_open_timeout - 0.2f);
  EXPECT_EQ(m.t.scenes.size(), switches);
  ASSERT_TRUE(m.run_until([&] { return m.t.scenes.size() > switches; }, 30));
  EXPECT_EQ(m.t.scenes.back(), "start");
}

// How long the leave waits for the interstitial: for its closed notice once it has opened,
// however long the player looks at it; only an ad that never opens, or never closes, is
// given up, and a closed notice from an earlier ad cuts no wait short.
struct wait_case {
  const char* what;
  bool earlier_close;
  bool opens;
  float held;  // seconds after show_ad in which the scene must not change
  bool closes;
};

void PrintTo(const wait_case& c, std::ostream* os) { *os << c.what; }

class ad_wait : public ::testing::TestWithParam<wait_case> {};

TEST_P(ad_wait, the_scene_changes_only_once_the_ad_is_gone) {
  const wait_case& c = GetParam();
  main_match m(2);
  m.t.step(5);
  make_interstitial_ready(m);
  if (c.earlier_close) ludo::interstitial_ad::singleton->ad_closed = true;
  const std::size_t switches = m.t.scenes.size();
  m.tap_ui("menu_open_button");
  press(m, "restart_back_button");
  ASSERT_TRUE(m.ui->ad_running);
  if (c.opens) notice(m, platform::ad_notice::interstitial_opened);
  m.t.run_for(c.held);
  EXPECT_EQ(m.t.scenes.size(), switches) << "the scene changed under the ad";
  EXPECT_FALSE(m.shown("loading_screen"));
  if (c.closes) notice(m, platform::ad_notice::interstitial_closed);
  ASSERT_TRUE(m.run_until([&] { return m.t.scenes.size() > switches; }, c.closes ? 10 : 120));
  EXPECT_EQ(m.t.scenes.back(), "main");
  EXPECT_EQ(m.t.logged("no closed notice"), c.opens && !c.closes);
}

INSTANTIATE_TEST_SUITE_P(
    cases, ad_wait,
    ::testing::Values(
        wait_case{"closed after 20 s on screen", false, true, 20.0f, true},
        wait_case{"never closed", false, true, ludo::ui_controller::ad_shown_timeout - 0.5f, false},
        wait_case{"never opened", false, false, ludo::ui_controller::ad_open_timeout - 0.2f, false},
        wait_case{"a close left from an earlier ad", true, true, 1.0f, true}),
    [](const auto& info) {
      std::string name = info.param.what;
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

TEST(leave, an_interstitial_no_longer_ready_does_not_hold_the_player) {
  main_match m(2);
  m.t.step(5);
  make_interstitial_ready(m);
  // The service still counts the ad as loaded, but the network has dropped it.
  m.sdk.interstitial_available = false;
  const std::size_t switches = m.t.scenes.size();
  m.tap_ui("menu_open_button");
  press(m, "restart_back_button");
  ASSERT_TRUE(m.run_until([&] { return m.t.scenes.size() > switches; }, 10));
  EXPECT_EQ(m.t.scenes.back(), "main");
}

TEST(menu, restart_asks_first_while_the_match_is_under_way) {
  main_match m(2);
  m.t.step(5);
  const std::size_t switches = m.t.scenes.size();
  m.tap_ui("menu_open_button");
  m.tap_ui("restart_back_button");
  ASSERT_TRUE(m.shown("restart_question_panel"));
  EXPECT_FALSE(m.shown("please_wait"));
  // The back key closes only the question; the menu stays open and the match still holds.
  m.t.run_for(0.6f);
  m.t.back_key();
  EXPECT_FALSE(m.shown("restart_question_panel"));
  EXPECT_TRUE(menu_shown(m));
  EXPECT_EQ(m.t.eng.time_scale(), 0.0f);
  m.tap_ui("restart_back_button");
  m.tap_ui("restart_keep_playing_button");
  EXPECT_FALSE(m.shown("restart_question_panel"));
  EXPECT_TRUE(menu_shown(m));
  m.t.step(5);
  EXPECT_EQ(m.t.scenes.size(), switches);
  // Home needs no question: the match is kept for Continue.
  m.tap_ui("home_back_button");
  EXPECT_FALSE(m.shown("restart_question_panel"));
  ASSERT_TRUE(m.run_until([&] { return m.t.scenes.size() > switches; }, 10));
  EXPECT_EQ(m.t.scenes.back(), "start");
}

// An ad the pacing holds back leaves the way out as if none were loaded: the scene loads at
// once, behind "please wait", with nothing to wait for.
TEST(leave, an_ad_held_back_by_the_pacing_does_not_hold_the_player) {
  main_match m(2);
  m.t.step(5);
  make_interstitial_ready(m);
  ludo::interstitial_ad::singleton->pacing = ludo::interstitial_ad::default_pacing;
  const std::size_t switches = m.t.scenes.size();
  m.tap_ui("menu_open_button");
  m.tap_ui("home_back_button");
  EXPECT_EQ(m.sdk.count("show_interstitial"), 0) << "the first leave of a session shows no ad";
  ASSERT_TRUE(m.run_until([&] { return m.t.scenes.size() > switches; }, 10));
  EXPECT_EQ(m.t.scenes.back(), "start");
}

}  // namespace
