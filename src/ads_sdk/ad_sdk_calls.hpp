#pragma once

#include "platform/component.hpp"

namespace ludo {

class scripted_ad_sdk;

// Shows what the scripted ad SDK was asked, for the automation dump.
class ad_sdk_calls : public platform::component {
 public:
  explicit ad_sdk_calls(const scripted_ad_sdk& sdk) : m_sdk(sdk) {}

  const char* record_name() const override { return "ad_sdk_calls"; }
  void write_record(platform::record_writer& w) const override;

 private:
  const scripted_ad_sdk& m_sdk;
};

}  // namespace ludo
