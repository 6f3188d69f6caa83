#include "menus/quit_to_home.hpp"

#include "ads/interstitial_ad.hpp"
#include "board/execution_orders.hpp"
#include "frontend/scene_names.hpp"
#include "platform/engine.hpp"

namespace ludo {

void quit_to_home::start() { Interstitial_ad_script = interstitial_ad::singleton; }

int quit_to_home::execution_order() const { return match_order::presentation; }

void quit_to_home::show_ad() {
  // Without the service (a run that never passed the launcher) the match is left all the
  // same; the ad is never a condition for leaving.
  if (Interstitial_ad_script && Interstitial_ad_script == interstitial_ad::singleton)
    Interstitial_ad_script->show_ad();
}

void quit_to_home::quit_to_home_btn_clicked() {
  show_ad();
  eng().load_scene_async(scene_main_menu);
}

void quit_to_home::replay_btn_clicked() {
  show_ad();
  eng().load_scene_async(scene_ludo);
}

}  // namespace ludo
