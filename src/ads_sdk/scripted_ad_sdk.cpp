/*
 * Stands in for an ad network by logging each request as a line of text and answering from two
 * flags. Requests raise no notices themselves; raise does that, changing the flags first and then
 * queueing the event. Queries are logged too, so asking about availability also lengthens the call
 * list.
 */
#include "ads_sdk/scripted_ad_sdk.hpp"

#include <algorithm>

#include "ads_sdk/ad_sdk_calls.hpp"
#include "platform/engine.hpp"

namespace ludo {

namespace {
const char* word(bool b) { return b ? "true" : "false"; }
}  // namespace

void scripted_ad_sdk::attach(platform::engine& e) {
  // The component keeps a reference to this SDK, which must outlive it.
  e.persistent_scene().create("ad_sdk").add<ad_sdk_calls>(*this);
}

void scripted_ad_sdk::validate_integration() { calls.emplace_back("validate_integration"); }

void scripted_ad_sdk::init(std::string_view app_key) {
  calls.push_back("init " + std::string(app_key));
}

void scripted_ad_sdk::set_consent(bool consent) {
  calls.push_back(std::string("set_consent ") + word(consent));
}

void scripted_ad_sdk::on_application_pause(bool is_paused) {
  calls.push_back(std::string("on_application_pause ") + word(is_paused));
}

bool scripted_ad_sdk::is_rewarded_video_available() {
  calls.emplace_back("is_rewarded_video_available");
  return rewarded_available;
}

void scripted_ad_sdk::show_rewarded_video() { calls.emplace_back("show_rewarded_video"); }

void scripted_ad_sdk::load_interstitial() { calls.emplace_back("load_interstitial"); }

bool scripted_ad_sdk::is_interstitial_ready() {
  calls.emplace_back("is_interstitial_ready");
  return interstitial_available;
}

void scripted_ad_sdk::show_interstitial() {
  calls.emplace_back("show_interstitial");
  // Showing spends the ad, so a new ready notice is needed before the answer is true again.
  interstitial_available = false;
}

// The size is not looked at; the logged line says "standard" whatever was passed.
void scripted_ad_sdk::load_banner(platform::banner_size, platform::banner_position position) {
  calls.push_back(std::string("load_banner standard ") +
                  (position == platform::banner_position::top ? "top" : "bottom"));
}

void scripted_ad_sdk::raise(const platform::ad_event& e) {
  switch (e.notice) {
    case platform::ad_notice::rewarded_availability:
      rewarded_available = e.available;
      break;
    case platform::ad_notice::interstitial_ready:
      interstitial_available = true;
      break;
    case platform::ad_notice::interstitial_load_failed:
      interstitial_available = false;
      break;
    // Other notices, such as a closed or clicked ad, leave both answers alone.
    default:
      break;
  }
  post(e);
}

// Compares whole lines, so "init" does not count an entry that also holds the key.
int scripted_ad_sdk::count(std::string_view call) const {
  return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

}  // namespace ludo
