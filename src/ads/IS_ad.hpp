#pragma once

#include "platform/ad_sdk.hpp"
#include "platform/component.hpp"

namespace ludo {

// The rewarded video service: follows whether a video is available, remembers an earned
// reward until the reward dice hands it out, and shows a video on request. One instance
// lives for the whole run; the banner service has already started the SDK.
class IS_ad : public platform::component {
 public:
  // The one live instance, or nullptr.
  static IS_ad* singleton;

  bool is_rewarded_ad_loaded = false;
  bool reward_user = false;

  ~IS_ad() override;

  void show_rewarded_ad();
  // How many videos have closed in this run, so that the interstitial service can tell a
  // leave that comes right after one.
  int videos_closed() const { return m_videos_closed; }

  void awake() override;
  void start() override;

  const char* record_name() const override { return "IS_ad"; }
  void write_record(platform::record_writer& w) const override;

 private:
  void RewardedVideoAdOpenedEvent();
  void RewardedVideoAdClickedEvent(const platform::ad_placement& placement);
  void RewardedVideoAdClosedEvent();
  void RewardedVideoAvailabilityChangedEvent(bool available);
  void RewardedVideoAdStartedEvent();
  void RewardedVideoAdEndedEvent();
  void RewardedVideoAdRewardedEvent(const platform::ad_placement& placement);
  void RewardedVideoAdShowFailedEvent(const platform::ad_error& error);

  int m_videos_closed = 0;
};

}  // namespace ludo
