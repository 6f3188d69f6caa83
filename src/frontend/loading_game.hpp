#pragma once

#include <string>
#include <vector>

#include "platform/audio_source.hpp"
#include "platform/component.hpp"
#include "platform/object.hpp"
#include "platform/ui.hpp"

namespace ludo {

// The launcher: asks for advertising consent on the first run, opens the privacy page and
// the quiz, starts 3D matches (alone against the computer or for two to four humans) and
// leads to the setup screen of the 2D match.
class loading_game : public platform::component {
 public:
  // Set in the scene.
  platform::object* quiz_panel = nullptr;
  platform::object* consent_panel = nullptr;
  platform::object* consent_setting_btn_obj = nullptr;
  bool is_consent_showing = false;
  platform::object* pas_n_play_panel = nullptr;
  std::string highlight_sprite;
  std::string nornal_sprite;
  // One selection marker and one image per number button, for 2, 3 and 4 humans.
  std::vector<platform::object*> selected_img_obj;
  std::vector<platform::image*> btn_img_obj;
  platform::audio_source* Click_audio = nullptr;
  // Seconds of game time before the 3D start buttons work, so that a tap meant for the
  // previous screen does not start a match by accident.
  float t = 2.0f;
  int n_o_p = 2;
  platform::object* loadingScreen = nullptr;
  platform::progress_bar* slider = nullptr;
  bool is_pass_play_showing = false;
  bool is_quiz_panel_showing = false;
  // Set while a panel of the scene over the launcher handles the back key itself.
  bool back_key_taken = false;

  void ludo_offline_btn_clicked();
  void One_player();
  void pass_n_play_btn_clicked();
  void num_of_player_btn_clicked(int p);
  void start_game();
  // The 3D start buttons work once the start-up guard has run out.
  bool can_start_3d_match() const { return t <= 0.0f; }
  void close_pass_n_play();
  void quiz_btn_clicked();
  void quiz_close_btn_clicked();
  void yes_quit_btn_clicked();
  void privacy_btn_clicked();
  void consent_setting_btn_clicked();
  void yes_consent_btn_clicked();
  void no_consent_btn_clicked();

  void start() override;
  void update() override;
  // Its clock or countdown moves on in every frame it runs.
  bool keeps_time() const override { return true; }

  const char* record_name() const override { return "loading_game"; }
  void write_record(platform::record_writer& w) const override;

 private:
  void start_3d_match(int players);
  void answer_consent(bool given);
};

}  // namespace ludo
