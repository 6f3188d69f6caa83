#pragma once

#include "platform/component.hpp"

namespace ludo {

class interstitial_ad;

// The home and replay buttons of the 2D match: each asks for a full-screen ad and starts
// its scene load at once, without waiting for the ad.
class quit_to_home : public platform::component {
 public:
  // The interstitial service's single instance, which lives across scene changes.
  interstitial_ad* Interstitial_ad_script = nullptr;

  // Bound to the home buttons: back to the setup screen.
  void quit_to_home_btn_clicked();
  // Bound to the replay buttons: the match again, from the stored setup.
  void replay_btn_clicked();

  void start() override;
  int execution_order() const override;

 private:
  void show_ad();
};

}  // namespace ludo
