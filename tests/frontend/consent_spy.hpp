#pragma once

#include <vector>

#include "platform/ad_sdk.hpp"

namespace ludo_test {

// An ad SDK that shows nothing and remembers every consent answer it was given.
class consent_spy final : public platform::ad_sdk {
 public:
  void validate_integration() override {}
  void init(std::string_view) override {}
  void set_consent(bool consent) override { answers.push_back(consent); }
  void on_application_pause(bool) override {}
  bool is_rewarded_video_available() override { return false; }
  void show_rewarded_video() override {}
  void load_interstitial() override {}
  bool is_interstitial_ready() override { return false; }
  void show_interstitial() override {}
  void load_banner(platform::banner_size, platform::banner_position) override {}

  std::vector<bool> answers;
};

}  // namespace ludo_test
