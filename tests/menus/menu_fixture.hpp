#pragma once

#include <array>
#include <string>

#include "ads/IS_ad.hpp"
#include "ads/ad_services.hpp"
#include "ads/interstitial_ad.hpp"
#include "ads/rewarded_ad.hpp"
#include "ads_sdk/scripted_ad_sdk.hpp"
#include "board/game_controller.hpp"
#include "board/game_variables.hpp"
#include "board/winner.hpp"
#include "menus/pause_menu.hpp"
#include "platform/ui.hpp"
#include "scenes/ludo_scene.hpp"
#include "support/test_engine.hpp"

namespace ludo_test {

// A 2D match with the seats chosen in setup, on the scripted ad SDK. The ad services are
// built with the match scene (as the launcher would have left them); copies made by a
// replay destroy themselves. The SDK is declared first: it outlives the engine, whose
// services registered handlers with it.
struct menu_match {
  explicit menu_match(std::array<int, 4> bots = {0, 1, 1, 1},
                      std::array<int, 4> playing = {1, 1, 1, 1}, int my_color = 0) {
    t.eng.set_ads(sdk);
    t.settings.set_int("my_color", my_color);
    for (int s = 0; s < 4; ++s) {
      t.settings.set_int("is_bot" + std::to_string(s + 1), bots[s]);
      t.settings.set_int("is_player_playing" + std::to_string(s + 1), playing[s]);
    }
    t.eng.register_scene("Main Menu", [](platform::scene& s) { s.create("setup_screen"); });
    t.start_scene("Ludo", [](platform::scene& s) {
      ludo::add_ad_services(s);
      ludo::build_ludo_scene(s);
    });
    // Every leave may show an ad here; the pacing of ads has tests of its own.
    ludo::interstitial_ad::singleton->pacing = ludo::interstitial_ad::no_pacing;
    t.step();
  }

  template <class T>
  T& get() {
    T* c = t.eng.find<T>();
    EXPECT_NE(c, nullptr);
    return *c;
  }
  ludo::game_variables& gv() { return get<ludo::game_variables>(); }
  ludo::game_controller& gc() { return get<ludo::game_controller>(); }
  ludo::pause_menu& pm() { return get<ludo::pause_menu>(); }
  ludo::rewarded_ad& reward() { return get<ludo::rewarded_ad>(); }

  platform::object& obj(const std::string& name) {
    platform::object* o = t.eng.find_object(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  bool shown(const std::string& name) { return obj(name).active_in_hierarchy(); }
  bool enabled(const std::string& name) { return obj(name).get<platform::button>()->is_enabled(); }
  std::string text(const std::string& name) { return obj(name).get<platform::text_label>()->text; }

  void notice(platform::ad_notice n) {
    platform::ad_event e;
    e.notice = n;
    e.available = true;
    sdk.raise(e);
  }

  ludo::scripted_ad_sdk sdk;
  test_engine t;
};

}  // namespace ludo_test
