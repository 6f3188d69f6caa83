#include "ads/ad_services.hpp"

#include "ads/IS_ad.hpp"
#include "ads/banner_ad.hpp"
#include "ads/interstitial_ad.hpp"
#include "platform/engine.hpp"

namespace ludo {

void add_ad_services(platform::scene& s) {
  // The banner service starts the SDK for every ad kind, so it comes first.
  s.create("banner_ad").add<banner_ad>();
  s.create("interstitial_ad").add<interstitial_ad>();
  s.create("IS_ad").add<IS_ad>();
}

}  // namespace ludo
