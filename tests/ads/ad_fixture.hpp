#pragma once

#include <algorithm>
#include <string>

#include "ads/ad_services.hpp"
#include "ads/interstitial_ad.hpp"
#include "ads_sdk/scripted_ad_sdk.hpp"
#include "support/test_engine.hpp"

namespace ludo_test {

// The launcher's three ad services on the scripted SDK. The SDK is declared first so that
// it outlives the engine, whose objects registered handlers with it.
struct ad_fixture {
  explicit ad_fixture(float frame_time = 1.0f / 60.0f) : t(frame_time) {
    t.eng.set_ads(sdk);
    t.start_scene("start", ludo::add_ad_services);
    // Every leave may show an ad here; the pacing of ads has tests of its own.
    ludo::interstitial_ad::singleton->pacing = ludo::interstitial_ad::no_pacing;
  }

  // Raises a notice and hands it over at once, as between two frames.
  void notice(platform::ad_notice n, platform::ad_error e = {}) {
    platform::ad_event ev;
    ev.notice = n;
    ev.error = std::move(e);
    sdk.raise(ev);
    sdk.deliver_pending();
  }
  void availability(bool available) {
    platform::ad_event ev;
    ev.notice = platform::ad_notice::rewarded_availability;
    ev.available = available;
    sdk.raise(ev);
    sdk.deliver_pending();
  }

  bool logged_exactly(const std::string& line) const {
    return std::find(t.logs.begin(), t.logs.end(), line) != t.logs.end();
  }

  ludo::scripted_ad_sdk sdk;
  test_engine t;
};

}  // namespace ludo_test
