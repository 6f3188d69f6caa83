/*
 * Drives the ad services through a fake SDK that records calls as strings and queues notices until
 * they are delivered. Each test builds its own fixture, reaches the services through their
 * singletons, raises notices with f.sdk, and then checks service flags, recorded calls or log
 * lines. Posting a notice changes nothing by itself: a frame step or deliver_pending has to run
 * before its effect can be checked. The last test posts from a second thread while the game thread
 * keeps stepping.
 */
#include <atomic>
#include <thread>

#include "ad_fixture.hpp"
#include "ads/IS_ad.hpp"
#include "ads/ad_config.hpp"
#include "ads/banner_ad.hpp"
#include "ads/interstitial_ad.hpp"

namespace {

using platform::ad_notice;

TEST(ad_services, banner_starts_the_sdk_once_and_a_second_launcher_keeps_the_first_services) {
  ludo_test::ad_fixture f;
  const std::vector<std::string> start_up = {
      "validate_integration", "init " + std::string(ludo::ad_app_key), "load_banner standard top"};
  EXPECT_EQ(f.sdk.calls, start_up);

  auto* rewarded = ludo::IS_ad::singleton;
  auto* interstitial = ludo::interstitial_ad::singleton;
  auto* banner = ludo::banner_ad::singleton;
  // Sets a flag on the first service object, so the check at the end of the test can tell that its
  // state outlived the reload.
  f.sdk.post_placement(ad_notice::rewarded_reward, {});
  f.t.step();
  ASSERT_TRUE(rewarded->reward_user);

  // The launcher is loaded again (back from a match): its new copies go at once.
  f.t.eng.load_scene_async("start");
  f.t.step(4);
  ASSERT_EQ(f.t.scenes.size(), 2u);
  EXPECT_EQ(ludo::IS_ad::singleton, rewarded);
  EXPECT_EQ(ludo::interstitial_ad::singleton, interstitial);
  EXPECT_EQ(ludo::banner_ad::singleton, banner);
  const platform::scene& kept = f.t.eng.persistent_scene();
  EXPECT_EQ(kept.find_all<ludo::IS_ad>().size(), 1u);
  EXPECT_EQ(kept.find_all<ludo::interstitial_ad>().size(), 1u);
  EXPECT_EQ(kept.find_all<ludo::banner_ad>().size(), 1u);
  EXPECT_EQ(f.t.eng.current_scene().find<ludo::IS_ad>(), nullptr);
  EXPECT_EQ(f.sdk.calls, start_up) << "no second initialisation and no second banner";
  // Walks the notice values from 0 up to ad_notice_count. A second launcher that had subscribed
  // its own handlers would give a count of 2 here.
  for (std::size_t n = 0; n < platform::ad_notice_count; ++n)
    EXPECT_EQ(f.sdk.handler_count(static_cast<platform::ad_notice>(n)), 1u)
        << platform::ad_notice_name(static_cast<platform::ad_notice>(n));
  EXPECT_TRUE(rewarded->reward_user);
}

TEST(ad_services, rewarded_flags_follow_the_notices) {
  ludo_test::ad_fixture f;
  auto& ad = *ludo::IS_ad::singleton;

  ad.show_rewarded_ad();
  EXPECT_EQ(f.sdk.count("show_rewarded_video"), 0) << "nothing to show yet";

  f.availability(true);
  EXPECT_TRUE(ad.is_rewarded_ad_loaded);
  ad.show_rewarded_ad();
  EXPECT_EQ(f.sdk.count("show_rewarded_video"), 1);

  // Two rewards before anyone looks are one pending reward; losing availability keeps it.
  f.sdk.post_placement(ad_notice::rewarded_reward, {});
  f.sdk.post_placement(ad_notice::rewarded_reward, {});
  f.sdk.deliver_pending();
  f.availability(false);
  EXPECT_TRUE(ad.reward_user);
  EXPECT_FALSE(ad.is_rewarded_ad_loaded);

  // Makes the loaded flag true again, so that the failed show is what clears it.
  f.availability(true);
  f.notice(ad_notice::rewarded_show_failed, {509, "No ads to show"});
  EXPECT_FALSE(ad.is_rewarded_ad_loaded);
  EXPECT_TRUE(f.t.logs.empty()) << "the rewarded service writes no log lines";
}

TEST(ad_services, pause_and_resume_are_logged_and_passed_to_the_sdk) {
  ludo_test::ad_fixture f;
  f.t.step();
  f.t.eng.set_application_paused(true);
  f.t.eng.set_application_paused(false);
  const std::vector<std::string> lines = {"quarlo-script: OnApplicationPause = True",
                                          "quarlo-script: OnApplicationPause = False"};
  EXPECT_EQ(f.t.logs, lines);
  EXPECT_EQ(f.sdk.count("on_application_pause true"), 1);
  EXPECT_EQ(f.sdk.count("on_application_pause false"), 1);
}

// Remembers how many notices had arrived when its frame's per-frame steps ran.
class frame_probe : public platform::component {
 public:
  explicit frame_probe(const int& delivered) : m_delivered(delivered) {}
  void update() override { seen = m_delivered; }
  // Stays -1 until update has run, which tells "no frame yet" apart from "no notices yet", a count
  // of 0.
  int seen = -1;

 private:
  const int& m_delivered;
};

TEST(ad_services, notices_from_another_thread_arrive_on_the_game_thread_between_frames) {
  ludo_test::ad_fixture f;
  const std::thread::id game_thread = std::this_thread::get_id();
  int delivered = 0;
  int out_of_order = 0;
  int off_thread = 0;
  f.sdk.on_interstitial_load_failed([&](const platform::ad_error& e) {
    if (std::this_thread::get_id() != game_thread) ++off_thread;
    // Codes are posted as 0, 1, 2 and so on, so the notice arriving after 5 others must carry code
    // 5. A lost, repeated or swapped notice breaks the match.
    if (e.code != delivered) ++out_of_order;
    ++delivered;
  });
  frame_probe& probe = f.t.eng.current_scene().create("probe").add<frame_probe>(delivered);
  f.t.step();

  constexpr int total = 2000;
  std::atomic<bool> done{false};
  std::thread network([&] {
    for (int i = 0; i < total; ++i) f.sdk.post_error(ad_notice::interstitial_load_failed, {i, "x"});
    // Set only after the last post, so once the stepping loop ends no further notice can be added.
    done = true;
  });
  // The game keeps stepping while the other thread raises notices.
  while (!done) f.t.step();
  network.join();

  // Whatever came after the last frame began is still queued: nothing is handed over on
  // the raising thread or outside a frame's start.
  EXPECT_EQ(f.sdk.pending_count() + static_cast<std::size_t>(delivered),
            static_cast<std::size_t>(total));
  f.t.step();
  EXPECT_EQ(delivered, total);
  // The probe reads the count in update, so it reaches 2000 only if the final notices are handed
  // over before the components run.
  EXPECT_EQ(probe.seen, total) << "the frame's components see the notices of its start";
  EXPECT_EQ(out_of_order, 0);
  EXPECT_EQ(off_thread, 0);
  // The service listens to the same notice as the test's handler, and its retry count must rise
  // once per failure, to 2000.
  EXPECT_EQ(ludo::interstitial_ad::singleton->interstitialRetryAttempt, total);
}

}  // namespace
