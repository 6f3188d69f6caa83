#pragma once

#include <string>

#include "platform/audio_source.hpp"
#include "platform/component.hpp"
#include "platform/ui.hpp"

namespace ludo {

class interstitial_ad;
class player_variables;
class restart_question;

// The menu of the 3D match. During play a button or the back key opens a small menu with
// home (the launcher), restart (this match again) and cancel; once there is a winner, plain
// home and restart buttons replace the menu button. Leaving shows a loaded interstitial
// first and loads the next scene once it has been closed, behind the loading screen.
class ui_controller : public platform::component {
 public:
  // Shown while the menu is closed.
  platform::object* menu_open_obj = nullptr;
  // Shown while the menu is open.
  platform::object* menu_close_obj = nullptr;
  // Shown from the moment home or restart is pressed.
  platform::object* please_wait = nullptr;
  platform::object* loadingScreen = nullptr;
  platform::progress_bar* slider = nullptr;
  platform::object* player_variable_object = nullptr;
  // The end-of-match buttons.
  platform::object* home = nullptr;
  platform::object* restart = nullptr;
  // The open menu: its three buttons, its background and its caption.
  platform::object* home_back_button = nullptr;
  platform::object* restart_back_button = nullptr;
  platform::object* cancel_button = nullptr;
  platform::object* image = nullptr;
  platform::object* text_image = nullptr;
  // Set with the scene: a cover over the whole screen under the open menu, so that no tap
  // reaches the board while the match holds still.
  platform::object* menu_cover = nullptr;
  // Set with the scene: the question before a restart throws the match away.
  restart_question* question = nullptr;
  interstitial_ad* interstitial_ad_script = nullptr;
  platform::audio_source* click_audio = nullptr;
  player_variables* script = nullptr;
  // The end-of-match buttons have been shown.
  bool ui_is_showing = false;
  // Back-key guard, in seconds of real time (the match's own clock stands still while the
  // menu is open), counted down only while the menu is open.
  float t = 0.5f;
  // The menu is open.
  bool backButtonClicked = false;
  // An interstitial has been asked for on the way out.
  bool ad_running = false;
  std::string Scene_to_load;

  // Longest waits, in seconds of real frame time, for the interstitial asked to show: for
  // its opened notice (a show that fails sends neither an open nor a close), and, once it is
  // on screen, for its closed notice. The player is never left behind the "please wait" for
  // ever, and the next scene never loads under an ad that is still showing.
  static constexpr float ad_open_timeout = 3.0f;
  static constexpr float ad_shown_timeout = 60.0f;

  void open_menu();
  void close_menu();
  // Closes the menu but leaves the close button where the menu button was.
  void cancel_button_clicked();
  void home_button_clicked();
  void restart_button_clicked();
  // The open menu's restart: while the match is under way it asks first.
  void restart_menu_button_clicked();
  // Leaves for a scene, with the interstitial first when one is loaded.
  void load_scene_fn(const std::string& scene_name);
  // Leaves for a scene at once: no interstitial and no "please wait".
  void load_scene(const std::string& scene_name);

  // A match restarted from the open menu, where time stood still, runs again.
  void awake() override;
  void start() override;
  void update() override;
  // Its clock or countdown moves on in every frame it runs.
  bool keeps_time() const override { return true; }
  const char* record_name() const override { return "ui_controller"; }
  void write_record(platform::record_writer& w) const override;

 private:
  void show_menu_objects(bool shown);
  void play_click();
  void start_load(const std::string& scene_name);

  // Real time left before the leave goes on without the interstitial's closed notice.
  float m_ad_wait = 0.0f;
  // The interstitial of this leave has opened, and the longer wait runs.
  bool m_ad_opened = false;
  // The load after the interstitial has been started; nothing starts it twice.
  bool m_ad_leave_loading = false;
};

}  // namespace ludo
