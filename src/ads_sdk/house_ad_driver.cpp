/*
 * Passes each frame's unscaled time to the network's tick.
 */
#include "ads_sdk/house_ad_driver.hpp"

#include "ads_sdk/house_ad_sdk.hpp"
#include "platform/engine.hpp"

namespace ludo {

void house_ad_driver::update() { m_sdk.tick(eng().unscaled_delta_time()); }

}  // namespace ludo
