#pragma once

#include <vector>

#include "platform/component.hpp"

namespace ludo {

class Remove_player;
class change_player_to_bot;
class change_to_player;
class rewarded_ad;
class restart_question;

// The pause menu of the 2D match: pausing freezes the match and opens the pause panel, from
// which the seat sub-panels open; the back key pauses, closes the open sub-panel or resumes.
// Its five flags say whether the match is paused, which sub-panel is open and whether the
// result is being shown; the sub-panels and the finishing order write them, the back key
// reads them.
class pause_menu : public platform::component {
 public:
  // Set with the scene: the sub-panels, the pause and resume buttons.
  std::vector<platform::object*> remove_change_to_bot_player_plane;
  platform::object* pause_menu_btn_obj = nullptr;
  platform::object* resume_menu_btn_obj = nullptr;

 private:
  bool is_paused = false;

 public:
  bool remove_player_panel_open = false;
  bool is_change_to_bot_open = false;
  bool is_change_to_player_open = false;
  // Raised once by the finishing order when the match is over; never lowered.
  bool is_winner_showing = false;
  // Set with the scene: the pause panel.
  platform::object* pause_menu_panel = nullptr;
  Remove_player* remove_player_script = nullptr;
  change_player_to_bot* change_player_to_bot_script = nullptr;
  change_to_player* change_to_player_script = nullptr;
  rewarded_ad* rewarded_ad_script = nullptr;

  bool paused() const { return is_paused; }

  // Bound to the pause button.
  void pause_btn_clicked();
  // Bound to the resume button that stands in place of the pause button: closes every
  // sub-panel as well.
  void resume_menu_btn_clicked();
  // Bound to the pause panel's resume control; also the back key's way of resuming.
  void resume_btn_clicked();
  // Bound, with the sub-panel's own operations, to the remove-seat open and close controls.
  void remove_player_btn_clicked();
  void remove_player_close_btn_clicked();

  void start() override;
  // The back-key step.
  void update() override;
  int execution_order() const override;
  const char* record_name() const override { return "pause_menu"; }
  void write_record(platform::record_writer& w) const override;

 private:
  void show_running();
  // The question before a replay; while it shows, the back key is its own.
  restart_question* m_question = nullptr;
};

}  // namespace ludo
