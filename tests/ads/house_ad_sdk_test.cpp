/*
 * Runs the launcher's ad services on the house ad network, with a 1.5 s fill delay and a 5 s
 * video. The failure rate is 0 or 1, so no outcome is left to chance. The tests let time pass with
 * run_for, tap the close button as a player would, and compare the services' flags with what is on
 * screen.
 */
#include "ads_sdk/house_ad_sdk.hpp"

#include "ads/IS_ad.hpp"
#include "ads/ad_services.hpp"
#include "ads/interstitial_ad.hpp"
#include "platform/ui.hpp"
#include "support/test_engine.hpp"

namespace {

// The launcher's services on the house network, with fixed fill and failure settings.
struct house_fixture {
  explicit house_fixture(float failure_rate) : sdk(options(failure_rate)) {
    t.eng.set_ads(sdk);
    t.start_scene("start", ludo::add_ad_services);
    // The house network's own behaviour is under test here, not the pacing of ads.
    ludo::interstitial_ad::singleton->pacing = ludo::interstitial_ad::no_pacing;
    // Counts rewards straight from the SDK, apart from the service's own flag, so a reward given
    // twice would show. The handler holds this, so the fixture must stay where it was built.
    sdk.on_rewarded_reward([this](const platform::ad_placement&) { ++rewards; });
  }
  static ludo::house_ad_options options(float failure_rate) {
    ludo::house_ad_options o;
    o.fill_delay = 1.5f;
    o.failure_rate = failure_rate;
    o.video_seconds = 5.0f;
    return o;
  }
  bool shown(const char* name) const {
    // An object that does not exist counts as not shown, so callers need not know whether the SDK
    // hides its overlay or removes it.
    const platform::object* o = t.eng.find_object(name);
    return o && o->active_in_hierarchy();
  }

  // Declared before the engine, so it is destroyed after it; the engine is given a reference to
  // this SDK and its objects register handlers with it.
  ludo::house_ad_sdk sdk;
  ludo_test::test_engine t;
  int rewards = 0;
};

TEST(house_ad_sdk, a_rewarded_video_rewards_only_when_watched_to_the_end) {
  house_fixture f(0.0f);
  auto& ad = *ludo::IS_ad::singleton;
  // Two seconds are enough for the 1.5 s fill delay.
  f.t.run_for(2.0f);
  ASSERT_TRUE(ad.is_rewarded_ad_loaded);
  EXPECT_TRUE(f.shown("banner"));
  EXPECT_GT(f.t.eng.find_object("banner")->world_position().y, 1100.0f) << "at the top";

  // The game freezes its own time while the video plays; the video's clock goes on.
  f.t.eng.set_time_scale(0.0f);
  ad.show_rewarded_ad();
  f.t.step();
  ASSERT_TRUE(f.shown("ad_overlay"));
  EXPECT_FALSE(ad.is_rewarded_ad_loaded);
  // Four of the video's five seconds pass with the game's time scale at zero, so this close comes
  // before the reward is earned.
  f.t.run_for(4.0f);
  f.t.tap("ad_close_button");
  EXPECT_FALSE(f.shown("ad_overlay"));
  EXPECT_FALSE(ad.reward_user) << "closed a second early";
  EXPECT_EQ(f.rewards, 0);

  f.t.run_for(2.0f);
  ASSERT_TRUE(ad.is_rewarded_ad_loaded) << "the next video is fetched after a close";
  ad.show_rewarded_ad();
  // Half a second past the end of the video, yet it must not close by itself.
  f.t.run_for(5.5f);
  EXPECT_TRUE(f.shown("ad_overlay")) << "the video waits for its close button";
  f.t.tap("ad_close_button");
  // The extra second leaves room for a reward that arrives some frames after the close.
  f.t.run_for(1.0f);
  EXPECT_TRUE(ad.reward_user);
  EXPECT_EQ(f.rewards, 1);
}

TEST(house_ad_sdk, interstitials_fill_or_fail_by_the_failure_rate) {
  struct case_ {
    float failure_rate;
    bool ready;
  };
  for (const case_ c : {case_{0.0f, true}, case_{1.0f, false}}) {
    SCOPED_TRACE(c.failure_rate);
    house_fixture f(c.failure_rate);
    auto& ad = *ludo::interstitial_ad::singleton;
    // The first request after 4 s, filled 1.5 s later.
    f.t.run_for(5.7f);
    EXPECT_EQ(ad.ad_loaded, c.ready);
    EXPECT_EQ(ad.interstitialRetryAttempt, c.ready ? 0 : 1);
    EXPECT_EQ(f.t.logged("quarlo-script: I got InterstitialAdLoadFailedEvent, code: "), !c.ready);
    // The banner follows the same failure rate, so it is missing when the interstitial fails.
    EXPECT_EQ(f.shown("banner"), c.ready);
    if (!c.ready) continue;

    ad.show_ad();
    f.t.step();
    ASSERT_TRUE(f.shown("ad_overlay"));
    EXPECT_EQ(f.t.eng.find_object("ad_overlay")->get<platform::image>()->sprite, "ad_interstitial");
    f.t.tap("ad_close_button");
    f.t.step();
    EXPECT_TRUE(ad.ad_closed);
    EXPECT_FALSE(f.shown("ad_overlay"));
  }
}

}  // namespace

namespace {

// The rewarded video plays: frame by frame its bar fills, its pawn hops on and its die
// rolls; at its end one message says the reward is earned, beside the close button.
TEST(house_ad_sdk, the_rewarded_video_moves_and_ends_on_one_message) {
  house_fixture f(0.0f);
  auto& ad = *ludo::IS_ad::singleton;
  f.t.run_for(2.0f);
  ASSERT_TRUE(ad.is_rewarded_ad_loaded);
  ad.show_rewarded_ad();
  f.t.step();
  ASSERT_TRUE(f.shown("ad_video"));

  const auto fill = [&] {
    return f.t.eng.find_object("ad_video_fill")->get<platform::image>()->fill;
  };
  const auto pawn = [&] { return f.t.eng.find_object("ad_video_pawn")->world_position(); };
  // Joins the die's picture and its angle into one string, so that a change in either counts as a
  // roll.
  const auto die = [&] {
    const platform::object* o = f.t.eng.find_object("ad_video_die");
    return o->get<platform::image>()->sprite + "@" + std::to_string(o->rotation_z());
  };
  float last_fill = fill();
  glm::vec3 last_pawn = pawn();
  std::string last_die = die();
  int die_changes = 0;
  for (int second = 1; second <= 4; ++second) {
    SCOPED_TRACE(second);
    f.t.run_for(1.0f);
    EXPECT_GT(fill(), last_fill);
    EXPECT_GT(pawn().x, last_pawn.x);
    // Adds 1 when the die differs from the sample a second ago; the four samples must therefore
    // give four changes.
    die_changes += die() != last_die;
    last_fill = fill();
    last_pawn = pawn();
    last_die = die();
  }
  EXPECT_EQ(die_changes, 4);
  // Only a little over 4 of the 5 seconds have passed, so the bar must not be full yet.
  EXPECT_LT(last_fill, 1.0f);

  // Brings the total to about 5.5 s, past the end of the video.
  f.t.run_for(1.5f);
  EXPECT_FLOAT_EQ(fill(), 1.0f);
  EXPECT_TRUE(f.shown("ad_close_button"));
  // Counts the labels that are both visible and not empty, since a hidden or blank one is no
  // message to the player.
  int messages = 0;
  for (const char* name : {"ad_countdown", "ad_caption"}) {
    const platform::object* o = f.t.eng.find_object(name);
    const std::string& words = o->get<platform::text_label>()->text;
    if (o->active_in_hierarchy() && !words.empty()) ++messages;
    // The first and last match coincide when the phrase occurs once, and both are npos when it is
    // absent, so this fails only if one label repeats it.
    EXPECT_EQ(words.find("Reward earned!"), words.rfind("Reward earned!")) << name;
  }
  EXPECT_EQ(messages, 1);
  EXPECT_EQ(f.t.eng.find_object("ad_countdown")->get<platform::text_label>()->text,
            "Reward earned!");
  // Once ended the picture holds still.
  const glm::vec3 end_pawn = pawn();
  f.t.run_for(1.0f);
  EXPECT_EQ(pawn(), end_pawn);
}

}  // namespace
