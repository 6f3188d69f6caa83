#include "ads/interstitial_ad.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "ads/run_singleton.hpp"
#include "platform/engine.hpp"

namespace ludo {

namespace {
// The first load waits until the launcher has settled.
constexpr float first_request_delay = 4.0f;
// The back-off doubles per failure up to 2^6 = 64 seconds.
constexpr int max_backoff_exponent = 6;
}  // namespace

interstitial_ad* interstitial_ad::singleton = nullptr;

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

void interstitial_ad::request_later(float seconds) {
  invoke("RequestInterstitial", seconds, [this] { RequestInterstitial(); });
}

void interstitial_ad::RequestInterstitial() { eng().ads().load_interstitial(); }

void interstitial_ad::show_ad() {
  platform::ad_sdk& sdk = eng().ads();
  if (!sdk.is_interstitial_ready()) return;
  ad_loaded = false;
  ad_open = false;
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
