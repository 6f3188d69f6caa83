#pragma once

#include <string>
#include <vector>

#include "platform/ad_sdk.hpp"

namespace ludo {

// An ad SDK that raises a notice only when a test or the automation `ad` command says so,
// and records every call it receives, in order ("init b7e3c1d9a", "load_interstitial",
// "set_consent true", ...). Its answers follow the notices it was told to raise: a
// rewarded video is available after an availability notice with true, an interstitial is
// ready after a ready notice until it is shown or a load fails.
class scripted_ad_sdk final : public platform::ad_sdk {
 public:
  // Shows the recorded calls in the automation dump.
  void attach(platform::engine& e) override;

  void validate_integration() override;
  void init(std::string_view app_key) override;
  void set_consent(bool consent) override;
  void on_application_pause(bool is_paused) override;
  bool is_rewarded_video_available() override;
  void show_rewarded_video() override;
  void load_interstitial() override;
  bool is_interstitial_ready() override;
  void show_interstitial() override;
  void load_banner(platform::banner_size size, platform::banner_position position) override;

  // Queues a notice and updates the answers it implies; delivery waits for the next frame
  // (or a direct deliver_pending).
  void raise(const platform::ad_event& e);

  // How many recorded calls are exactly `call`.
  int count(std::string_view call) const;

  std::vector<std::string> calls;
  bool rewarded_available = false;
  bool interstitial_available = false;
};

}  // namespace ludo
