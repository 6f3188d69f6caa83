/*
 * Claims the run's one banner instance, connects the banner notices to the ad SDK, then starts the
 * SDK and requests the banner. The handlers are registered in awake, ahead of init and load_banner
 * in start, so the first load already finds them in place. Later pauses and resumes are logged and
 * passed on to the SDK.
 */
#include "ads/banner_ad.hpp"

#include <string>

#include "ads/ad_config.hpp"
#include "ads/run_singleton.hpp"
#include "platform/engine.hpp"

namespace ludo {

banner_ad* banner_ad::singleton = nullptr;

banner_ad::~banner_ad() {
  // A surplus copy's destructor runs too, and must not clear the pointer to the live instance.
  if (singleton == this) singleton = nullptr;
}

void banner_ad::awake() {
  // A second copy would start the SDK twice and ask for a second banner.
  if (!claim_run_singleton(*this, singleton)) return;

  platform::ad_sdk& sdk = eng().ads();
  sdk.on_banner_loaded([this] { BannerAdLoadedEvent(); });
  sdk.on_banner_load_failed([this](const platform::ad_error& e) { BannerAdLoadFailedEvent(e); });
  sdk.on_banner_clicked([this] { BannerAdClickedEvent(); });
  sdk.on_banner_screen_presented([this] { BannerAdScreenPresentedEvent(); });
  sdk.on_banner_screen_dismissed([this] { BannerAdScreenDismissedEvent(); });
  sdk.on_banner_left_application([this] { BannerAdLeftApplicationEvent(); });
}

void banner_ad::start() {
  platform::ad_sdk& sdk = eng().ads();
  sdk.validate_integration();
  sdk.init(ad_app_key);
  sdk.load_banner(platform::banner_size::standard, platform::banner_position::top);
}

void banner_ad::on_application_pause(bool isPaused) {
  log(std::string("quarlo-script: OnApplicationPause = ") + (isPaused ? "True" : "False"));
  eng().ads().on_application_pause(isPaused);
}

}  // namespace ludo
