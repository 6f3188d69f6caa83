/*
 * Writes the scripted SDK's call log and its two current answers, read afresh for each record.
 */
#include "ads_sdk/ad_sdk_calls.hpp"

#include "ads_sdk/scripted_ad_sdk.hpp"

namespace ludo {

void ad_sdk_calls::write_record(platform::record_writer& w) const {
  w.field("calls", m_sdk.calls);
  w.field("rewarded_available", m_sdk.rewarded_available);
  w.field("interstitial_available", m_sdk.interstitial_available);
}

}  // namespace ludo
