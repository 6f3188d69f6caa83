// The reward dice: its four messages, the video request, the reward panel and its counter,
// and the value handed to the next roll.
#include <gtest/gtest.h>

#include <functional>

#include "menu_fixture.hpp"

namespace {

using ludo_test::menu_match;

// Built by hand because the event has to carry `available` as well as its kind. The frame run
// afterwards lets the game act on it before the test goes on.
void video_available(menu_match& m, bool available = true) {
  platform::ad_event e;
  e.notice = platform::ad_notice::rewarded_availability;
  e.available = available;
  m.sdk.raise(e);
  m.t.step();
}

// The frame after the notice is needed: the reward panel opens in a per-frame step that finds the
// reward pending, not at the moment the notice arrives.
void reward_earned(menu_match& m) {
  m.notice(platform::ad_notice::rewarded_reward);
  m.t.step();
}

struct message_case {
  const char* name;
  // Brings a fresh match into the case before the reward button is pressed.
  std::function<void(menu_match&)> setup;
  const char* message;
  bool shows_video;
};

TEST(reward_dice, each_press_shows_the_message_of_its_case_for_one_second) {
  const message_case cases[] = {
      {"not seat 0's turn", [](menu_match& m) { m.gv().turn = 2; },
       "Wait for your turn to watch ad.", false},
      {"dice already rolled",
       [](menu_match& m) {
         // A video is ready here, so the message can come from the rolled dice alone and not from
         // a missing video.
         video_available(m);
         m.t.random.queue(3);
         m.t.tap("dice0");
       },
       "Move pawn to watch ad.", false},
      {"no video", [](menu_match&) {}, "ad not loaded at.", false},
      {"video ready", [](menu_match& m) { video_available(m); },
       "ad showing soon. Please don't click anywhere", true},
  };
  for (const message_case& c : cases) {
    SCOPED_TRACE(c.name);
    menu_match m;
    c.setup(m);
    m.t.tap("reward_button");
    EXPECT_TRUE(m.shown("message_box"));
    EXPECT_EQ(m.text("message_text"), c.message);
    // The SDK is asked for a video in the last case alone. There the button is also disabled, so a
    // second press cannot ask again while the video is on its way.
    EXPECT_EQ(m.sdk.count("show_rewarded_video"), c.shows_video ? 1 : 0);
    EXPECT_EQ(m.enabled("reward_button"), !c.shows_video);
    // The two runs bracket the one second: still shown at 0.9 s, gone at 1.1 s.
    m.t.run_for(0.9f);
    EXPECT_TRUE(m.shown("message_box"));
    m.t.run_for(0.2f);
    EXPECT_FALSE(m.shown("message_box"));
  }
}

// The first press at 0 s sets the hide for 1.0 s. The second, at 0.5 s, shows a message again but
// does not move that hide to 1.5 s, so the box is gone after the second half second.
TEST(reward_dice, a_second_message_does_not_put_off_the_first_hide) {
  menu_match m;
  m.t.tap("reward_button");
  m.t.run_for(0.5f);
  m.t.tap("reward_button");
  EXPECT_TRUE(m.shown("message_box"));
  m.t.run_for(0.5f);
  EXPECT_FALSE(m.shown("message_box"));
}

TEST(reward_dice, four_rewards_a_match_each_picked_value_goes_to_the_next_roll) {
  menu_match m;
  // Rounds 1 to 4 leave 3, 2, 1 and 0 rewards and pick the values 3, 4, 5 and 6. The dice is not
  // tapped in between, so each pick replaces the one before and the 6 is what the roll after the
  // loop receives.
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    video_available(m);
    m.t.tap("reward_button");
    reward_earned(m);
    EXPECT_TRUE(m.shown("reward_panel"));
    EXPECT_TRUE(m.reward().reward_panel_showing);
    EXPECT_EQ(m.reward().ad_left, 4 - n);
    EXPECT_EQ(m.text("rewards_left_text"), std::to_string(4 - n));
    // The fourth value can still be picked after the button is gone.
    EXPECT_EQ(m.shown("reward_button"), n < 4);
    if (n < 4) {
      // The press disabled the button; the reward has to enable it again, or the next round could
      // not ask for a video.
      EXPECT_TRUE(m.enabled("reward_button"));
    }

    m.t.tap("reward_value_button" + std::to_string(n + 2));
    EXPECT_FALSE(m.shown("reward_panel"));
    EXPECT_FALSE(m.reward().reward_panel_showing);
    EXPECT_TRUE(m.gc().is_reward_user);
    EXPECT_EQ(m.gc().reward_value, n + 2);
    // Picking does not roll.
    EXPECT_EQ(m.gv().dice_Value, 0);
  }
  // Low values wait in the random queue, so a 6 on the dice can come from the picked reward alone.
  m.t.random.queue(1);
  m.t.random.queue(2);
  m.t.tap("dice0");
  EXPECT_EQ(m.gv().dice_Value, 6);
  // The reward is used up by one roll.
  EXPECT_FALSE(m.gc().is_reward_user);
  // A 6 from the reward gives another roll like a rolled 6; that roll is random again.
  EXPECT_TRUE(m.gc().roll_dice_again);
}

TEST(reward_dice, a_notice_beyond_the_fourth_reward_pays_nothing) {
  menu_match m;
  m.reward().ad_left = 0;
  reward_earned(m);
  EXPECT_EQ(m.reward().ad_left, 0);
  EXPECT_FALSE(m.shown("reward_panel"));
  // The pending mark must be cleared even though nothing is paid; left up, it would still be
  // waiting to be paid out later.
  EXPECT_FALSE(ludo::IS_ad::singleton->reward_user);
}

TEST(reward_dice, a_reward_pending_when_the_match_starts_counts_against_its_four) {
  menu_match m;
  m.t.tap("pause_button");
  ludo::IS_ad::singleton->reward_user = true;
  m.t.tap("replay_button");
  m.t.step(2);
  EXPECT_TRUE(m.shown("reward_panel"));
  EXPECT_EQ(m.reward().ad_left, 3);
  EXPECT_FALSE(ludo::IS_ad::singleton->reward_user);
}

TEST(reward_dice, a_failed_show_pays_nothing_and_the_button_returns_on_the_next_turn) {
  menu_match m;
  video_available(m);
  m.t.tap("reward_button");
  platform::ad_event failed;
  failed.notice = platform::ad_notice::rewarded_show_failed;
  failed.error = {1023, "Show failed"};
  m.sdk.raise(failed);
  // Long enough for the one-second message to have gone, so what remains on screen is due to the
  // failed show.
  m.t.run_for(1.5f);
  EXPECT_FALSE(ludo::IS_ad::singleton->is_rewarded_ad_loaded);
  // The count goes down for a reward received, not for a video requested.
  EXPECT_EQ(m.reward().ad_left, 4);
  EXPECT_FALSE(m.shown("reward_panel"));
  EXPECT_FALSE(m.shown("message_box"));
  EXPECT_FALSE(m.enabled("reward_button"));

  // Seat 0 rolls a 1 with every pawn in the yard, and so do the bots: the turn goes round.
  for (int i = 0; i < 8; ++i) m.t.random.queue(1);
  m.t.tap("dice0");
  EXPECT_FALSE(m.enabled("reward_button"));
  m.t.run_for(12.0f);
  // Both ASSERTs make sure the round is complete and seat 0 may roll again. Otherwise a disabled
  // reward button could simply mean that the bots were still playing.
  ASSERT_EQ(m.gv().turn, 0);
  ASSERT_TRUE(m.obj("dice0").get<platform::button>()->is_enabled());
  EXPECT_TRUE(m.enabled("reward_button"));
  // Nothing came of the video that failed.
  EXPECT_FALSE(m.gc().is_reward_user);
}

// In `bots` a 1 marks a bot and in `playing` a 1 marks a seat that takes part. The button needs
// seat 0 to be human and no other human among the playing seats. The last case has a single human
// too, but at seat 1, so it is not offered.
TEST(reward_dice, the_button_is_offered_only_to_seat_0_alone_against_bots) {
  struct table_case {
    std::array<int, 4> bots;
    std::array<int, 4> playing;
    bool offered;
  };
  const table_case cases[] = {
      {{0, 1, 1, 1}, {1, 1, 1, 1}, true},
      {{0, 0, 1, 1}, {1, 1, 1, 1}, false},
      {{0, 1, 0, 1}, {1, 1, 0, 1}, true},  // the second human's seat does not play
      {{1, 0, 1, 1}, {1, 1, 1, 1}, false},
  };
  for (const table_case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bots) + testing::PrintToString(c.playing));
    menu_match m(c.bots, c.playing);
    EXPECT_EQ(m.shown("reward_button"), c.offered);
  }
}

}  // namespace
