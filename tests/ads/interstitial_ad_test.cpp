#include "ads/interstitial_ad.hpp"

#include "ad_fixture.hpp"

namespace {

using platform::ad_notice;

constexpr const char* load = "load_interstitial";

TEST(interstitial_ad, failed_loads_back_off_and_a_ready_ad_resets_the_wait) {
  // Coarse frames: the series runs through more than four minutes of game time.
  ludo_test::ad_fixture f(0.05f);
  auto& ad = *ludo::interstitial_ad::singleton;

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
    f.t.run_for(wait - 0.1f);
    EXPECT_EQ(f.sdk.count(load), before);
    f.t.run_for(0.2f);
    EXPECT_EQ(f.sdk.count(load), before + 1);
  };
  const float waits[] = {2, 4, 8, 16, 32, 64, 64, 64};
  for (int i = 0; i < 8; ++i) fail_then_wait(i + 1, waits[i]);
  EXPECT_TRUE(f.logged_exactly(
      "quarlo-script: I got InterstitialAdLoadFailedEvent, code: 509, description : No fill"));

  f.notice(ad_notice::interstitial_ready);
  EXPECT_TRUE(ad.ad_loaded);
  EXPECT_EQ(ad.interstitialRetryAttempt, 0);
  EXPECT_TRUE(f.logged_exactly("quarlo-script: I got InterstitialAdReadyEvent"));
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
  EXPECT_EQ(f.sdk.count(load), 1) << "the new load starts inside the notice";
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
  EXPECT_EQ(f.t.logs, expected);
}

TEST(interstitial_ad, show_ad_shows_nothing_when_the_sdk_has_no_ad_ready) {
  ludo_test::ad_fixture f;
  auto& ad = *ludo::interstitial_ad::singleton;
  f.notice(ad_notice::interstitial_ready);
  // The SDK lost the ad after it said it was ready.
  f.sdk.interstitial_available = false;

  ad.show_ad();
  EXPECT_TRUE(ad.ad_loaded);
  EXPECT_EQ(f.sdk.count("show_interstitial"), 0);
}

}  // namespace
