#include "board3d/ui_controller.hpp"

#include <cassert>

#include "ads/interstitial_ad.hpp"
#include "board3d/player_variables.hpp"
#include "board3d/record_refs.hpp"
#include "frontend/async_load.hpp"
#include "frontend/restart_question.hpp"
#include "frontend/scene_names.hpp"
#include "platform/engine.hpp"

namespace ludo {

namespace {
constexpr float back_key_guard = 0.5f;
constexpr float guard_floor = -2.0f;

void set_shown(platform::object* o, bool shown) {
  if (o) o->set_active(shown);
}
}  // namespace

void ui_controller::awake() { eng().set_time_scale(1.0f); }

void ui_controller::start() {
  assert(player_variable_object);
  script = player_variable_object->get<player_variables>();
  assert(script);
  interstitial_ad_script = interstitial_ad::singleton;
}

void ui_controller::update() {
  if (ad_running && !m_ad_leave_loading) {
    interstitial_ad* ads =
        interstitial_ad_script == interstitial_ad::singleton ? interstitial_ad_script : nullptr;
    if (ads && ads->ad_closed) {
      ads->ad_closed = false;
      m_ad_leave_loading = true;
      start_load(Scene_to_load);
    } else {
      // An ad on screen is waited for until it closes, however long the player looks at it.
      if (!m_ad_opened && ads && ads->ad_open) {
        m_ad_opened = true;
        m_ad_wait = ad_shown_timeout;
      }
      // Real time, so that nothing about the match's own clock can hold the player here.
      m_ad_wait -= eng().unscaled_delta_time();
      if (m_ad_wait <= 0.0f) {
        if (m_ad_opened)
          log("3D menu: no closed notice for the interstitial a minute after it opened; "
              "leaving without it");
        m_ad_leave_loading = true;
        start_load(Scene_to_load);
      }
    }
  }

  if (script->winner != 0 && !ui_is_showing) {
    set_shown(menu_open_obj, false);
    set_shown(home, true);
    set_shown(restart, true);
    ui_is_showing = true;
  }

  // The question over the menu takes the back key for itself.
  if (question && question->is_showing) return;
  const bool back = input().back_pressed;
  // Once there is a winner the back key no longer opens the menu over the presentation.
  if (back && !backButtonClicked && script->winner == 0) open_menu();
  if (!backButtonClicked) return;
  if (t > guard_floor) t -= eng().unscaled_delta_time();
  // The guard keeps the press that opened the menu from also closing it.
  if (t < 0.0f && back) close_menu();
}

// While the menu is open the match holds still, as under the 2D pause menu: the bot's wait,
// the tumbling die and the walks all run on game time.
void ui_controller::open_menu() {
  eng().set_time_scale(0.0f);
  show_menu_objects(true);
  backButtonClicked = true;
  set_shown(menu_open_obj, false);
  set_shown(menu_close_obj, true);
}

void ui_controller::close_menu() {
  eng().set_time_scale(1.0f);
  show_menu_objects(false);
  backButtonClicked = false;
  t = back_key_guard;
  set_shown(menu_close_obj, false);
  // Over the winner stage home and restart are the ways on; the menu button stays away.
  set_shown(menu_open_obj, !script || script->winner == 0);
}

void ui_controller::cancel_button_clicked() {
  eng().set_time_scale(1.0f);
  show_menu_objects(false);
  backButtonClicked = false;
  t = back_key_guard;
  play_click();
}

void ui_controller::home_button_clicked() {
  play_click();
  load_scene_fn(scene_start);
}

void ui_controller::restart_button_clicked() {
  play_click();
  load_scene_fn(scene_main);
}

void ui_controller::restart_menu_button_clicked() {
  // After the match, or with a leave already under way, there is nothing left to lose.
  if (script->winner != 0 || ad_running || !question) {
    restart_button_clicked();
    return;
  }
  question->ask([this] { restart_button_clicked(); });
}

void ui_controller::load_scene_fn(const std::string& scene_name) {
  set_shown(please_wait, true);
  if (ad_running) return;
  Scene_to_load = scene_name;
  interstitial_ad* ads = interstitial_ad_script;
  // Without the service (a run that never passed the launcher) there is no ad to wait for.
  if (!ads || ads != interstitial_ad::singleton || !ads->ad_loaded) {
    start_load(scene_name);
    return;
  }
  // A closed notice counts only for the ad this leave shows; one left from an earlier ad
  // (the 2D pause menu does not wait for its close) must not cut the wait short.
  ads->ad_closed = false;
  ads->show_ad();
  ad_running = true;
  // The service clears `ad_loaded` only when it really shows the ad; the SDK may no longer
  // have it ready, and then no closed notice will ever come.
  if (ads->ad_loaded) {
    m_ad_leave_loading = true;
    start_load(scene_name);
    return;
  }
  m_ad_opened = false;
  m_ad_wait = ad_open_timeout;
}

void ui_controller::load_scene(const std::string& scene_name) { start_load(scene_name); }

void ui_controller::show_menu_objects(bool shown) {
  for (platform::object* o :
       {menu_cover, restart_back_button, home_back_button, cancel_button, image, text_image})
    set_shown(o, shown);
}

void ui_controller::play_click() {
  if (click_audio) click_audio->play();
}

void ui_controller::start_load(const std::string& scene_name) {
  start_sequence(AsyncLoad(*this, scene_name, loadingScreen, slider));
}

void ui_controller::write_record(platform::record_writer& w) const {
  record_refs::ref(w, "menu_open_obj", menu_open_obj);
  record_refs::ref(w, "menu_close_obj", menu_close_obj);
  record_refs::ref(w, "please_wait", please_wait);
  record_refs::ref(w, "loadingScreen", loadingScreen);
  record_refs::ref(w, "slider", slider);
  record_refs::ref(w, "player_variable_object", player_variable_object);
  record_refs::ref(w, "home", home);
  record_refs::ref(w, "restart", restart);
  record_refs::ref(w, "home_back_button", home_back_button);
  record_refs::ref(w, "restart_back_button", restart_back_button);
  record_refs::ref(w, "cancel_button", cancel_button);
  record_refs::ref(w, "image", image);
  record_refs::ref(w, "text_image", text_image);
  record_refs::ref(w, "menu_cover", menu_cover);
  record_refs::ref(w, "interstitial_ad_script", interstitial_ad_script);
  record_refs::sound(w, "click_audio", click_audio);
  record_refs::ref(w, "script", script);
  w.field("ui_is_showing", ui_is_showing);
  w.field("t", t);
  w.field("backButtonClicked", backButtonClicked);
  w.field("ad_running", ad_running);
  w.field("Scene_to_load", Scene_to_load);
}

}  // namespace ludo
