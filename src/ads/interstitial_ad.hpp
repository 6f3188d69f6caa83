#pragma once

#include "platform/ad_sdk.hpp"
#include "platform/component.hpp"

namespace ludo {

// Keeps one full-screen interstitial loaded and shows it when a match is left or restarted.
// Failed loads are retried with a growing wait; every notice writes one log line. One
// instance lives for the whole run; the banner service has already started the SDK.
class interstitial_ad : public platform::component {
 public:
  // The one live instance, or nullptr.
  static interstitial_ad* singleton;

  int interstitialRetryAttempt = 0;
  bool ad_loaded = false;
  bool ad_closed = false;
  // The ad shown last has opened and not closed yet: a caller waiting for the close knows
  // that the ad is on screen.
  bool ad_open = false;

  ~interstitial_ad() override;

  void RequestInterstitial();
  void show_ad();

  void awake() override;
  void start() override;

  const char* record_name() const override { return "interstitial_ad"; }
  void write_record(platform::record_writer& w) const override;

 private:
  void InterstitialAdReadyEvent();
  void InterstitialAdLoadFailedEvent(const platform::ad_error& error);
  void InterstitialAdShowSucceededEvent();
  void InterstitialAdShowFailedEvent(const platform::ad_error& error);
  void InterstitialAdClickedEvent();
  void InterstitialAdOpenedEvent();
  void InterstitialAdClosedEvent();
  void request_later(float seconds);
};

}  // namespace ludo
