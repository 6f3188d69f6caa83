#pragma once

#include <string>

#include "platform/component.hpp"
#include "platform/ui.hpp"

namespace ludo {

class game_controller;
class game_variables;
class IS_ad;

// The reward dice of the 2D match: the human at seat 0, alone against bots, may watch a
// rewarded video on their own turn before rolling and then pick the value of the next roll,
// four times a match.
class rewarded_ad : public platform::component {
 public:
  // Set with the scene: the message box and its text.
  platform::text_label* messege_txt = nullptr;
  platform::object* message_obj = nullptr;
  // Set with the scene: seat 0's dice button; only whether it is enabled is read.
  platform::button* dice_btn = nullptr;
  // Set with the scene: the reward button, the text of the rewards left, the reward panel
  // and the object that carries the reward button.
  platform::button* rewarded_ad_btn = nullptr;
  platform::text_label* rewarded_left_txt = nullptr;
  platform::object* reward_user_panel_congratulation = nullptr;
  platform::object* rewarded_ad_btn_obj = nullptr;
  // Rewards still allowed in this match.
  int ad_left = 4;
  game_controller* gc_script = nullptr;
  game_variables* gv_script = nullptr;
  IS_ad* iS_Ad_script = nullptr;
  // The reward panel is open; the pause menu ignores the back key meanwhile.
  bool reward_panel_showing = false;

  // Bound to the reward button.
  void rewarded_ad_btn_clicked();
  // Bound to the reward panel's buttons, one dice value each.
  void reward_dice_clicked(int value);
  // Hides the reward button unless the table is one human at seat 0 against bots; it never
  // shows the button again.
  void check_to_show_ad_btn();

  void start() override;
  // Hands out a reward the video service has reported.
  void update() override;
  int execution_order() const override;
  const char* record_name() const override { return "rewarded_ad"; }
  void write_record(platform::record_writer& w) const override;

 private:
  void show_message(const std::string& text);
  void hide_message();
  // The service, or nullptr when it is gone (a run that never passed the launcher).
  IS_ad* service() const;
  void give_button_back_on_next_turn();

  // A video was asked for and has not paid out yet.
  bool m_waiting_for_video = false;
  // While waiting: seat 0's turn of the request is over.
  bool m_request_turn_over = false;
};

}  // namespace ludo
