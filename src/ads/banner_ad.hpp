#pragma once

#include "platform/ad_sdk.hpp"
#include "platform/component.hpp"

namespace ludo {

// Starts the ad SDK for the whole run, for every ad kind, asks for one banner at the top of
// the screen and keeps the SDK in step with the application's pause and resume.
class banner_ad : public platform::component {
 public:
  // The one live instance, or nullptr.
  static banner_ad* singleton;

  ~banner_ad() override;

  void awake() override;
  void start() override;
  void on_application_pause(bool isPaused) override;

 private:
  // The banner's notices change nothing in the game; a banner that fails stays away.
  void BannerAdLoadedEvent() {}
  void BannerAdLoadFailedEvent(const platform::ad_error&) {}
  void BannerAdClickedEvent() {}
  void BannerAdScreenPresentedEvent() {}
  void BannerAdScreenDismissedEvent() {}
  void BannerAdLeftApplicationEvent() {}
};

}  // namespace ludo
