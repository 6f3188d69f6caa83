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

  // When a way out of a match may show an ad: at most one per `min_play_seconds` of play in
  // matches, none on the first leave of a session, none on the leave right after a
  // rewarded video. The defaults come from the ad configuration.
  struct pacing_rules {
    float min_play_seconds;
    bool skip_first_leave;
    bool skip_after_video;
  };
  static const pacing_rules default_pacing;
  // Every leave may show one: for tests of what leaving does with an ad.
  static const pacing_rules no_pacing;
  pacing_rules pacing = default_pacing;

  ~interstitial_ad() override;

  void RequestInterstitial();
  // Shows the ready ad when the pacing allows it (and says why not in the log otherwise).
  void show_ad();
  float play_seconds_since_last_ad() const { return m_play_seconds; }

  void awake() override;
  void start() override;
  // Counts the time spent in matches.
  void update() override;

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
  // Whether this leave may show an ad; every call is one leave.
  bool pacing_allows();
  void count_play();

  float m_play_seconds = 0.0f;
  // The run's clock when play was last counted; below 0 before the first count.
  double m_clock_seen = -1.0;
  bool m_left_before = false;
  int m_videos_seen = 0;
};

}  // namespace ludo
