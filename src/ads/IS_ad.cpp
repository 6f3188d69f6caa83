#include "ads/IS_ad.hpp"

#include "ads/run_singleton.hpp"
#include "platform/engine.hpp"

namespace ludo {

IS_ad* IS_ad::singleton = nullptr;

IS_ad::~IS_ad() {
  if (singleton == this) singleton = nullptr;
}

void IS_ad::awake() {
  // Only the first copy may live, or the flags would split between two instances.
  claim_run_singleton(*this, singleton);
}

void IS_ad::start() {
  platform::ad_sdk& sdk = eng().ads();
  sdk.on_rewarded_opened([this] { RewardedVideoAdOpenedEvent(); });
  sdk.on_rewarded_clicked(
      [this](const platform::ad_placement& p) { RewardedVideoAdClickedEvent(p); });
  sdk.on_rewarded_closed([this] { RewardedVideoAdClosedEvent(); });
  sdk.on_rewarded_availability([this](bool a) { RewardedVideoAvailabilityChangedEvent(a); });
  sdk.on_rewarded_started([this] { RewardedVideoAdStartedEvent(); });
  sdk.on_rewarded_ended([this] { RewardedVideoAdEndedEvent(); });
  sdk.on_rewarded_reward(
      [this](const platform::ad_placement& p) { RewardedVideoAdRewardedEvent(p); });
  sdk.on_rewarded_show_failed(
      [this](const platform::ad_error& e) { RewardedVideoAdShowFailedEvent(e); });
}

void IS_ad::show_rewarded_ad() {
  platform::ad_sdk& sdk = eng().ads();
  if (sdk.is_rewarded_video_available()) sdk.show_rewarded_video();
}

void IS_ad::RewardedVideoAdOpenedEvent() {}

void IS_ad::RewardedVideoAdClickedEvent(const platform::ad_placement&) {}

void IS_ad::RewardedVideoAdClosedEvent() { ++m_videos_closed; }

void IS_ad::RewardedVideoAvailabilityChangedEvent(bool available) {
  is_rewarded_ad_loaded = available;
}

void IS_ad::RewardedVideoAdStartedEvent() {}

void IS_ad::RewardedVideoAdEndedEvent() {}

// A boolean, not a count: two rewards before the reward dice looks make one pending reward.
void IS_ad::RewardedVideoAdRewardedEvent(const platform::ad_placement&) { reward_user = true; }

// The video that failed is gone; the next availability notice says whether another is ready.
void IS_ad::RewardedVideoAdShowFailedEvent(const platform::ad_error&) {
  is_rewarded_ad_loaded = false;
}

void IS_ad::write_record(platform::record_writer& w) const {
  w.field("is_rewarded_ad_loaded", is_rewarded_ad_loaded);
  w.field("reward_user", reward_user);
}

}  // namespace ludo
