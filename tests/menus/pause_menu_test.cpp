// Pausing, resuming, the back key's order of preference, and leaving or replaying the match.
#include <gtest/gtest.h>

#include <functional>

#include "menu_fixture.hpp"

namespace {

using ludo_test::menu_match;

// Checks the menu's own flag, the engine's time scale and the three objects together, so a pause
// or resume that changed just some of them fails. A time scale of 0 holds back waits and delayed
// calls while per-frame steps go on, which is why the menu can still answer taps.
void expect_paused(menu_match& m, bool paused) {
  EXPECT_EQ(m.pm().paused(), paused);
  EXPECT_EQ(m.t.eng.time_scale(), paused ? 0.0f : 1.0f);
  EXPECT_EQ(m.shown("pause_panel"), paused);
  EXPECT_EQ(m.shown("resume_button"), paused);
  EXPECT_EQ(m.shown("pause_button"), !paused);
}

TEST(pause_menu, pause_and_resume_by_buttons_and_back_key) {
  menu_match m;
  m.t.tap("pause_button");
  expect_paused(m, true);
  m.t.tap("resume_panel_button");
  expect_paused(m, false);
  m.t.back_key();
  expect_paused(m, true);
  m.t.back_key();
  expect_paused(m, false);
}

// Two humans and two bots, so that all three sub-panels can be opened.
struct sub_panel_case {
  const char* open_button;
  const char* panel;
  // A pointer to member, so one constant table serves every match: `m.pm().*c.flag` reads the flag
  // from the menu of the match just built.
  bool ludo::pause_menu::*flag;
};

const sub_panel_case sub_panels[] = {
    {"remove_open_button", "remove_panel", &ludo::pause_menu::remove_player_panel_open},
    {"to_bot_open_button", "to_bot_panel", &ludo::pause_menu::is_change_to_bot_open},
    {"to_human_open_button", "to_human_panel", &ludo::pause_menu::is_change_to_player_open},
};

TEST(pause_menu, back_key_closes_the_open_sub_panel_then_resumes) {
  for (const sub_panel_case& c : sub_panels) {
    SCOPED_TRACE(c.panel);
    // Seats 0 and 1 are human, 2 and 3 are bots. The panel to a bot needs a second human and the
    // panel to a human needs a bot, so a mixed table opens both.
    menu_match m({0, 0, 1, 1});
    m.t.back_key();
    m.t.tap(c.open_button);
    EXPECT_TRUE(m.shown(c.panel));
    EXPECT_TRUE(m.pm().*c.flag);

    // The first press may close just the sub-panel and must leave the match paused; the second
    // finds nothing open and resumes.
    m.t.back_key();
    EXPECT_FALSE(m.shown(c.panel));
    EXPECT_FALSE(m.pm().*c.flag);
    expect_paused(m, true);

    m.t.back_key();
    expect_paused(m, false);
  }
}

// The flags are raised by hand, without opening the panels. Three presses lower them in the listed
// order and the fourth resumes. If one press lowered all three, the second would already resume
// and `expect_paused` would fail.
TEST(pause_menu, back_key_closes_sub_panels_in_order_when_several_flags_are_up) {
  menu_match m({0, 0, 1, 1});
  m.t.back_key();
  m.pm().remove_player_panel_open = true;
  m.pm().is_change_to_bot_open = true;
  m.pm().is_change_to_player_open = true;
  for (bool ludo::pause_menu::*flag :
       {&ludo::pause_menu::remove_player_panel_open, &ludo::pause_menu::is_change_to_bot_open,
        &ludo::pause_menu::is_change_to_player_open}) {
    m.t.back_key();
    EXPECT_FALSE(m.pm().*flag);
    expect_paused(m, true);
  }
  m.t.back_key();
  expect_paused(m, false);
}

TEST(pause_menu, resume_button_closes_every_sub_panel) {
  for (const sub_panel_case& c : sub_panels) {
    SCOPED_TRACE(c.panel);
    menu_match m({0, 0, 1, 1});
    m.t.tap("pause_button");
    m.t.tap(c.open_button);
    m.t.tap("resume_button");
    expect_paused(m, false);
    for (const sub_panel_case& other : sub_panels) {
      // `active_self` reads the panel's own switch, so a panel left on beneath a hidden parent
      // still fails here.
      EXPECT_FALSE(m.obj(other.panel).active_self());
      EXPECT_FALSE(m.pm().*other.flag);
    }
    // The next pause opens the pause panel alone.
    m.t.tap("pause_button");
    EXPECT_FALSE(m.shown(c.panel));
  }
}

TEST(pause_menu, back_key_does_nothing_over_the_result_or_the_reward_panel) {
  const std::function<void(menu_match&)> setups[] = {
      [](menu_match& m) { m.pm().is_winner_showing = true; },
      [](menu_match& m) {
        ludo::IS_ad::singleton->reward_user = true;
        m.t.step();
        // A failed ASSERT returns from this lambda alone; the loop below still goes on to press
        // the back key.
        ASSERT_TRUE(m.reward().reward_panel_showing);
      },
  };
  for (const auto& setup : setups) {
    menu_match m;
    setup(m);
    m.t.back_key();
    expect_paused(m, false);
  }
}

TEST(pause_menu, home_and_replay_load_at_once_with_or_without_an_ad) {
  struct leave_case {
    const char* button;
    bool ad_ready;
    const char* scene;
  };
  const leave_case cases[] = {
      {"home_button", false, "Main Menu"},       {"home_button", true, "Main Menu"},
      {"replay_button", false, "Ludo"},          {"replay_button", true, "Ludo"},
      {"winner_home_button", true, "Main Menu"}, {"winner_replay_button", false, "Ludo"},
  };
  for (const leave_case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + (c.ad_ready ? " with an ad" : " without an ad"));
    menu_match m;
    if (c.ad_ready) m.notice(platform::ad_notice::interstitial_ready);
    m.t.step();
    // `rfind` from position 0 can match at the very start only, which makes it a prefix test:
    // "winner_home_button" gives 0, "home_button" gives npos.
    if (std::string(c.button).rfind("winner_", 0) == 0) {
      // The result panel is switched on directly, which spares playing a match to its end.
      m.obj("winner_panel").set_active(true);
    } else {
      m.t.tap("pause_button");
    }
    // Drops the scenes recorded so far, so the single entry expected below can come from this
    // button alone.
    m.t.scenes.clear();
    m.t.tap(c.button);
    // A replay of the match under way asks first.
    if (std::string(c.button) == "replay_button") {
      EXPECT_TRUE(m.shown("restart_question_panel"));
      // Asking must not spend the ad: it is requested once the restart is confirmed, and the count
      // is checked again after that.
      EXPECT_EQ(m.sdk.count("show_interstitial"), 0);
      m.t.tap("restart_confirm_button");
    }
    EXPECT_FALSE(m.shown("restart_question_panel"));
    EXPECT_EQ(m.sdk.count("show_interstitial"), c.ad_ready ? 1 : 0);
    // The load does not wait for the ad: nothing else has to happen for the switch.
    m.t.step(2);
    // Has to be an ASSERT, since the next line reads element 0 and the list may be empty.
    ASSERT_EQ(m.t.scenes.size(), 1u);
    EXPECT_EQ(m.t.scenes[0], c.scene);
  }
}

TEST(pause_menu, replay_starts_from_the_stored_seats_with_every_flag_down) {
  menu_match m({0, 0, 1, 1});
  m.t.tap("pause_button");
  m.t.tap("to_bot_open_button");
  m.t.tap("to_bot_row1");
  // Without this change in place, the check after the replay would pass for nothing, as seat 1
  // starts out human.
  ASSERT_TRUE(m.gv().is_player_is_bot[1]);
  // Resuming closes the sub-panel, so the second pause shows the pause panel alone with its replay
  // button.
  m.t.tap("resume_button");
  m.t.tap("pause_button");
  m.t.tap("replay_button");
  m.t.tap("restart_confirm_button");
  m.t.step(2);
  // The switch to a bot belonged to the match that was left; the replay takes seat 1 as human
  // again from the stored seats.
  EXPECT_FALSE(m.gv().is_player_is_bot[1]);
  expect_paused(m, false);
  EXPECT_FALSE(m.pm().remove_player_panel_open || m.pm().is_change_to_bot_open ||
               m.pm().is_change_to_player_open || m.pm().is_winner_showing);
}

TEST(pause_menu, replay_asks_first_and_keep_playing_or_the_back_key_leaves_the_match_paused) {
  for (const bool by_back_key : {false, true}) {
    SCOPED_TRACE(by_back_key ? "back key" : "keep playing");
    menu_match m;
    m.t.tap("pause_button");
    m.t.scenes.clear();
    m.t.tap("replay_button");
    ASSERT_TRUE(m.shown("restart_question_panel"));
    EXPECT_EQ(m.text("restart_question_title") + " " + m.text("restart_question_text"),
              "Restart? This match will be lost");
    // The resume button stands under the question too.
    m.t.tap("resume_button");
    // The tap on the resume button must not get through while the question is up.
    expect_paused(m, true);
    if (by_back_key)
      m.t.back_key();
    else
      m.t.tap("restart_keep_playing_button");
    EXPECT_FALSE(m.shown("restart_question_panel"));
    expect_paused(m, true);
    // One frame more than the two in which a confirmed replay records its scene, so a load started
    // by mistake would be in the list by now.
    m.t.step(3);
    EXPECT_TRUE(m.t.scenes.empty());
  }
}

}  // namespace
