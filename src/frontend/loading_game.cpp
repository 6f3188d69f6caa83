#include "frontend/loading_game.hpp"

#include "frontend/async_load.hpp"
#include "frontend/scene_names.hpp"
#include "frontend/web_config.hpp"
#include "platform/ad_sdk.hpp"
#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "platform/settings_store.hpp"

namespace ludo {

namespace {

void show(platform::object* o, bool visible) {
  if (o) o->set_active(visible);
}

}  // namespace

void loading_game::start() {
  // A 3D match that was left while frozen must not freeze the launcher.
  eng().set_time_scale(1.0f);
  num_of_player_btn_clicked(2);
  if (settings().get_int("play_session", 0) != 0) return;
  // The marker goes in before the player answers: leaving the game with the prompt still
  // open must not bring it back by itself; the consent-setting button reopens it.
  consent_setting_btn_clicked();
  settings().set_int("play_session", 1);
}

void loading_game::update() {
  // The guard runs a little past zero and then stops, so it never needs to grow unbounded.
  if (t > -2.0f) t -= delta_time();
  if (!input().back_pressed || is_consent_showing || back_key_taken) return;
  // The back key undoes the innermost panel first; with nothing open it offers the way out.
  if (is_pass_play_showing)
    close_pass_n_play();
  else if (is_quiz_panel_showing)
    quiz_close_btn_clicked();
  else
    quiz_btn_clicked();
}

void loading_game::ludo_offline_btn_clicked() {
  start_sequence(AsyncLoad(*this, scene_main_menu, loadingScreen, slider));
}

void loading_game::One_player() { start_3d_match(1); }

void loading_game::start_game() { start_3d_match(n_o_p); }

void loading_game::start_3d_match(int players) {
  if (!can_start_3d_match()) return;
  settings().set_int("players", players);
  if (Click_audio) Click_audio->play();
  start_sequence(AsyncLoad(*this, scene_main, loadingScreen, slider));
}

void loading_game::pass_n_play_btn_clicked() {
  is_pass_play_showing = true;
  show(pas_n_play_panel, true);
}

void loading_game::num_of_player_btn_clicked(int p) {
  n_o_p = p;
  for (int i = 0; i < 3; ++i) {
    const bool chosen = i == p - 2;
    if (i < static_cast<int>(btn_img_obj.size()) && btn_img_obj[i])
      btn_img_obj[i]->sprite = chosen ? highlight_sprite : nornal_sprite;
    if (i < static_cast<int>(selected_img_obj.size())) show(selected_img_obj[i], chosen);
  }
}

void loading_game::close_pass_n_play() {
  show(pas_n_play_panel, false);
  is_pass_play_showing = false;
}

void loading_game::quiz_btn_clicked() {
  show(quiz_panel, true);
  is_quiz_panel_showing = true;
}

void loading_game::quiz_close_btn_clicked() {
  is_quiz_panel_showing = false;
  show(quiz_panel, false);
}

void loading_game::yes_quit_btn_clicked() { eng().quit(); }

void loading_game::privacy_btn_clicked() { eng().open_url(web_config::privacy_page_url); }

void loading_game::consent_setting_btn_clicked() {
  show(consent_panel, true);
  is_consent_showing = true;
  show(consent_setting_btn_obj, false);
}

void loading_game::yes_consent_btn_clicked() { answer_consent(true); }

void loading_game::no_consent_btn_clicked() { answer_consent(false); }

void loading_game::answer_consent(bool given) {
  // The SDK hears the answer at once; the game keeps no copy of it.
  eng().ads().set_consent(given);
  is_consent_showing = false;
  show(consent_panel, false);
  show(consent_setting_btn_obj, true);
}

void loading_game::write_record(platform::record_writer& w) const {
  w.field("is_consent_showing", is_consent_showing);
  w.field("t", t);
  w.field("n_o_p", n_o_p);
  w.field("is_pass_play_showing", is_pass_play_showing);
  w.field("is_quiz_panel_showing", is_quiz_panel_showing);
}

}  // namespace ludo
