#pragma once

#include "platform/component.hpp"

namespace ludo {

class house_ad_sdk;

// Gives the house ad network its share of every frame, in unscaled time.
class house_ad_driver : public platform::component {
 public:
  explicit house_ad_driver(house_ad_sdk& sdk) : m_sdk(sdk) {}
  void update() override;
  // Its clock or countdown moves on in every frame it runs.
  bool keeps_time() const override { return true; }

 private:
  house_ad_sdk& m_sdk;
};

}  // namespace ludo
