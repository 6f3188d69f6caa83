#include "ads/interstitial_ad.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "ads/IS_ad.hpp"
#include "ads/ad_config.hpp"
#include "ads/run_singleton.hpp"
#include "frontend/scene_names.hpp"
#include "platform/engine.hpp"

namespace ludo {

namespace {
// The first load waits until the launcher has settled.
constexpr float first_request_delay = 4.0f;
// The back-off doubles per failure up to 2^6 = 64 seconds.
constexpr int max_backoff_exponent = 6;
}  // namespace

interstitial_ad* interstitial_ad::singleton = nullptr;
const interstitial_ad::pacing_rules interstitial_ad::default_pacing{interstitial_min_play_seconds,
                                                                    true, true};
const interstitial_ad::pacing_rules interstitial_ad::no_pacing{0.0f, false, false};

interstitial_ad::~interstitial_ad() {
  if (singleton == this) singleton = nullptr;
}

void interstitial_ad::awake() {
  if (!claim_run_singleton(*this, singleton)) return;

  platform::ad_sdk& sdk = eng().ads();
  sdk.on_interstitial_ready([this] { InterstitialAdReadyEvent(); });
  sdk.on_interstitial_load_failed(
      [this](const platform::ad_error& e) { InterstitialAdLoadFailedEvent(e); });
  sdk.on_interstitial_show_succeeded([this] { InterstitialAdShowSucceededEvent(); });
  sdk.on_interstitial_show_failed(
      [this](const platform::ad_error& e) { InterstitialAdShowFailedEvent(e); });
  sdk.on_interstitial_clicked([this] { InterstitialAdClickedEvent(); });
  sdk.on_interstitial_opened([this] { InterstitialAdOpenedEvent(); });
  sdk.on_interstitial_closed([this] { InterstitialAdClosedEvent(); });
}

void interstitial_ad::start() { request_later(first_request_delay); }

void interstitial_ad::update() { count_play(); }

void interstitial_ad::count_play() {
  // Only time in a match counts: an ad comes at the end of some play, not of the launcher.
  // It is read off the run's clock, which also goes on over the idle frames that a headless
  // run passes over.
  const double now = eng().unscaled_time();
  const std::string& scene = eng().current_scene().name();
  if (m_clock_seen >= 0.0 && (scene == scene_ludo || scene == scene_main))
    m_play_seconds += static_cast<float>(now - m_clock_seen);
  m_clock_seen = now;
}

bool interstitial_ad::pacing_allows() {
  count_play();
  const bool first = !m_left_before;
  // A player who has just sat through a video is not sent through a second ad.
  const int videos = IS_ad::singleton ? IS_ad::singleton->videos_closed() : 0;
  const bool after_video = videos != m_videos_seen;
  m_left_before = true;
  m_videos_seen = videos;
  const std::string cap = std::to_string(static_cast<int>(pacing.min_play_seconds)) + " s";
  std::string why;
  if (first && pacing.skip_first_leave)
    why = "first leave of the session; after it, at most one per " + cap + " of play";
  else if (after_video && pacing.skip_after_video)
    why = "right after a rewarded video";
  else if (m_play_seconds < pacing.min_play_seconds)
    why = std::to_string(static_cast<int>(m_play_seconds)) + " s of play since the last one, " +
          cap + " needed";
  if (why.empty()) return true;
  log("quarlo-script: no interstitial: " + why);
  return false;
}

void interstitial_ad::request_later(float seconds) {
  invoke("RequestInterstitial", seconds, [this] { RequestInterstitial(); });
}

void interstitial_ad::RequestInterstitial() { eng().ads().load_interstitial(); }

void interstitial_ad::show_ad() {
  platform::ad_sdk& sdk = eng().ads();
  if (!pacing_allows() || !sdk.is_interstitial_ready()) return;
  ad_loaded = false;
  ad_open = false;
  m_play_seconds = 0.0f;
  sdk.show_interstitial();
}

void interstitial_ad::InterstitialAdReadyEvent() {
  log("quarlo-script: I got InterstitialAdReadyEvent");
  ad_loaded = true;
  interstitialRetryAttempt = 0;
}

void interstitial_ad::InterstitialAdLoadFailedEvent(const platform::ad_error& error) {
  log("quarlo-script: I got InterstitialAdLoadFailedEvent, code: " + std::to_string(error.code) +
      ", description : " + error.description);
  // The counter only goes back to 0 on a ready ad, so a run of failures waits longer and
  // longer instead of hammering a network that has nothing to give.
  ++interstitialRetryAttempt;
  const double wait = std::pow(2.0, std::min(max_backoff_exponent, interstitialRetryAttempt));
  request_later(static_cast<float>(wait));
}

void interstitial_ad::InterstitialAdShowSucceededEvent() {
  log("quarlo-script: I got InterstitialAdShowSucceededEvent");
}

// The ad that failed to show is used up, so the next one is requested at once. No close
// notice follows a failed show.
void interstitial_ad::InterstitialAdShowFailedEvent(const platform::ad_error& error) {
  RequestInterstitial();
  log("quarlo-script: I got InterstitialAdShowFailedEvent, code :  " + std::to_string(error.code) +
      ", description : " + error.description);
}

void interstitial_ad::InterstitialAdClickedEvent() {
  log("quarlo-script: I got InterstitialAdClickedEvent");
}

void interstitial_ad::InterstitialAdOpenedEvent() {
  ad_open = true;
  log("quarlo-script: I got InterstitialAdOpenedEvent");
}

void interstitial_ad::InterstitialAdClosedEvent() {
  ad_closed = true;
  ad_open = false;
  log("quarlo-script: I got InterstitialAdClosedEvent");
  RequestInterstitial();
}

void interstitial_ad::write_record(platform::record_writer& w) const {
  w.field("interstitialRetryAttempt", interstitialRetryAttempt);
  w.field("ad_loaded", ad_loaded);
  w.field("ad_closed", ad_closed);
  w.field("ad_open", ad_open);
}

}  // namespace ludo
