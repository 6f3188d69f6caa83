/*
 * Feeds the interstitial service notices from the scripted SDK and counts the load and show calls
 * it makes in return. The fixture turns pacing off, so the earlier tests see only loading, showing
 * and closing; the last test turns the default pacing back on and goes through several leaves.
 * Notices are delivered at once, while the waits between loads and the play between ads need
 * run_for.
 */
#include "ads/interstitial_ad.hpp"

#include "ad_fixture.hpp"

namespace {

using platform::ad_notice;

constexpr const char* load = "load_interstitial";

TEST(interstitial_ad, failed_loads_back_off_and_a_ready_ad_resets_the_wait) {
  // Coarse frames: the series runs through more than four minutes of game time.
  ludo_test::ad_fixture f(0.05f);
  auto& ad = *ludo::interstitial_ad::singleton;

  // The two runs end at 3.9 s and 4.1 s, on either side of the 4 s wait.
  f.t.run_for(3.9f);
  EXPECT_EQ(f.sdk.count(load), 0) << "the first load waits 4 s";
  f.t.run_for(0.2f);
  ASSERT_EQ(f.sdk.count(load), 1);

  // Each failure schedules the next load after the wait; nothing is loaded before it.
  const auto fail_then_wait = [&](int attempt, float wait) {
    SCOPED_TRACE("failure " + std::to_string(attempt));
    const int before = f.sdk.count(load);
    f.notice(ad_notice::interstitial_load_failed, {509, "No fill"});
    EXPECT_EQ(ad.interstitialRetryAttempt, attempt);
    // Checks 0.1 s before and 0.1 s after the wait is due. For the third failure, with a wait of 8
    // s, there is no new load at 7.9 s and exactly one at 8.1 s.
    f.t.run_for(wait - 0.1f);
    EXPECT_EQ(f.sdk.count(load), before);
    f.t.run_for(0.2f);
    EXPECT_EQ(f.sdk.count(load), before + 1);
  };
  // The wait doubles with each failure and stops growing at 64 s, reached on the sixth; the last
  // two entries prove the cap.
  const float waits[] = {2, 4, 8, 16, 32, 64, 64, 64};
  for (int i = 0; i < 8; ++i) fail_then_wait(i + 1, waits[i]);
  EXPECT_TRUE(f.logged_exactly(
      "quarlo-script: I got InterstitialAdLoadFailedEvent, code: 509, description : No fill"));

  f.notice(ad_notice::interstitial_ready);
  EXPECT_TRUE(ad.ad_loaded);
  EXPECT_EQ(ad.interstitialRetryAttempt, 0);
  EXPECT_TRUE(f.logged_exactly("quarlo-script: I got InterstitialAdReadyEvent"));
  // With the count back at 0, the next failure is again the first and waits 2 s, not 64 s.
  fail_then_wait(1, 2);
}

TEST(interstitial_ad, a_failed_show_loads_again_at_once_without_a_close) {
  ludo_test::ad_fixture f;
  auto& ad = *ludo::interstitial_ad::singleton;
  f.notice(ad_notice::interstitial_ready);

  ad.show_ad();
  EXPECT_FALSE(ad.ad_loaded);
  EXPECT_EQ(f.sdk.count("show_interstitial"), 1);

  f.notice(ad_notice::interstitial_show_failed, {1036, "An ad is already showing"});
  // No frame has run since the fixture started, so the 4 s first load is not due and this one can
  // only come from the failed show.
  EXPECT_EQ(f.sdk.count(load), 1) << "the new load starts inside the notice";
  // A failed show must not pass for a close, because the ad was never on screen.
  EXPECT_FALSE(ad.ad_closed);
  EXPECT_FALSE(ad.ad_loaded);
  EXPECT_TRUE(
      f.logged_exactly("quarlo-script: I got InterstitialAdShowFailedEvent, code :  1036, "
                       "description : An ad is already showing"));
}

TEST(interstitial_ad, closing_an_ad_sets_ad_closed_and_loads_the_next) {
  ludo_test::ad_fixture f;
  auto& ad = *ludo::interstitial_ad::singleton;
  f.notice(ad_notice::interstitial_ready);
  ad.show_ad();
  f.notice(ad_notice::interstitial_opened);
  f.notice(ad_notice::interstitial_show_succeeded);
  f.notice(ad_notice::interstitial_clicked);
  f.notice(ad_notice::interstitial_closed);

  EXPECT_TRUE(ad.ad_closed);
  EXPECT_EQ(f.sdk.count(load), 1);
  const std::vector<std::string> expected = {
      "quarlo-script: I got InterstitialAdReadyEvent",
      "quarlo-script: I got InterstitialAdOpenedEvent",
      "quarlo-script: I got InterstitialAdShowSucceededEvent",
      "quarlo-script: I got InterstitialAdClickedEvent",
      "quarlo-script: I got InterstitialAdClosedEvent",
  };
  // Compares the whole log, so an extra, missing or reordered line fails the test too.
  EXPECT_EQ(f.t.logs, expected);
}

TEST(interstitial_ad, show_ad_shows_nothing_when_the_sdk_has_no_ad_ready) {
  ludo_test::ad_fixture f;
  auto& ad = *ludo::interstitial_ad::singleton;
  f.notice(ad_notice::interstitial_ready);
  // The SDK lost the ad after it said it was ready.
  f.sdk.interstitial_available = false;

  ad.show_ad();
  // The flag stays set because show_ad gives up before it uses the ad; only the SDK's own answer
  // stopped the show.
  EXPECT_TRUE(ad.ad_loaded);
  EXPECT_EQ(f.sdk.count("show_interstitial"), 0);
}

// Leaving a match shows at most one full-screen ad per three minutes of play in matches,
// none on the first leave of a session and none on the leave right after a rewarded video.
TEST(interstitial_ad, leaves_show_ads_at_a_sane_rate) {
  ludo_test::ad_fixture f(0.05f);
  auto& ad = *ludo::interstitial_ad::singleton;
  ad.pacing = ludo::interstitial_ad::default_pacing;
  ASSERT_EQ(ad.pacing.min_play_seconds, 180.0f);
  // Bare scenes are enough here, since the test needs only a match scene, where play time counts,
  // and a launcher, where it does not.
  f.t.eng.register_scene("Ludo", [](platform::scene& s) { s.create("board"); });
  f.t.eng.register_scene("start", [](platform::scene& s) { s.create("launcher"); });
  const auto ready = [&] { f.notice(ad_notice::interstitial_ready); };
  const auto shows = [&] { return f.sdk.count("show_interstitial"); };
  const auto go_to = [&](const char* scene) {
    // The load is asynchronous, so a few frames are run to let the new scene take over.
    f.t.eng.load_scene_async(scene);
    f.t.step(3);
  };

  go_to("Ludo");
  ready();
  // More than the 180 s needed, so only the rule about the first leave can hold this ad back.
  f.t.run_for(200.0f);
  ad.show_ad();
  EXPECT_EQ(shows(), 0);
  EXPECT_TRUE(ad.ad_loaded) << "an ad held back stays ready for a later leave";
  EXPECT_TRUE(f.logged_exactly(
      "quarlo-script: no interstitial: first leave of the session; after it, at most one per "
      "180 s of play"));

  // No time has passed since the refused leave, so this show proves that a refusal does not
  // restart the play clock.
  ad.show_ad();
  EXPECT_EQ(shows(), 1) << "200 s of play had passed";
  // The last show used up the ad, so a new one must be announced before pacing alone can decide.
  ready();
  f.t.run_for(100.0f);
  // Time on the launcher is not play.
  go_to("start");
  f.t.run_for(300.0f);
  ad.show_ad();
  EXPECT_EQ(shows(), 1);
  EXPECT_TRUE(
      f.t.logged("quarlo-script: no interstitial: 100 s of play since the last one, 180 s "
                 "needed"));
  go_to("Ludo");
  // Adds to the 100 s played before the launcher visit: 181 s in all, just over the limit. Had the
  // visit cleared the count, 81 s would be too little.
  f.t.run_for(81.0f);
  ad.show_ad();
  EXPECT_EQ(shows(), 2);

  ready();
  // Enough play for another ad, which leaves the rewarded video as the only reason to refuse.
  f.t.run_for(200.0f);
  f.notice(ad_notice::rewarded_closed);
  ad.show_ad();
  EXPECT_EQ(shows(), 2);
  EXPECT_TRUE(f.logged_exactly("quarlo-script: no interstitial: right after a rewarded video"));
  ad.show_ad();
  EXPECT_EQ(shows(), 3) << "the video only holds back the leave right after it";
}

}  // namespace
