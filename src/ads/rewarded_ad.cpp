#include "ads/rewarded_ad.hpp"

#include <cassert>

#include "ads/IS_ad.hpp"
#include "board/execution_orders.hpp"
#include "board/game_controller.hpp"
#include "board/game_variables.hpp"
#include "platform/engine.hpp"

namespace ludo {

namespace {
constexpr float message_seconds = 1.0f;
}  // namespace

void rewarded_ad::start() {
  iS_Ad_script = IS_ad::singleton;
  gc_script = find<game_controller>();
  gv_script = find<game_variables>();
  assert(gc_script && gv_script);
  check_to_show_ad_btn();
}

int rewarded_ad::execution_order() const { return match_order::presentation; }

IS_ad* rewarded_ad::service() const {
  return iS_Ad_script && iS_Ad_script == IS_ad::singleton ? iS_Ad_script : nullptr;
}

void rewarded_ad::check_to_show_ad_btn() {
  if (!rewarded_ad_btn_obj) return;
  const game_variables& gv = *gv_script;
  if (gv.is_player_is_bot[0] && gv.is_player_playing[0]) {
    rewarded_ad_btn_obj->set_active(false);
    return;
  }
  // A second human at the table would be watching the video for the first one's benefit.
  for (int s = 1; s < 4; ++s)
    if (!gv.is_player_is_bot[s] && gv.is_player_playing[s]) {
      rewarded_ad_btn_obj->set_active(false);
      return;
    }
}

void rewarded_ad::show_message(const std::string& text) {
  if (message_obj) message_obj->set_active(true);
  if (messege_txt) messege_txt->text = text;
  // Every message schedules its own hide; a later one does not put off an earlier one's.
  invoke("hide_message", message_seconds, [this] { hide_message(); });
}

void rewarded_ad::hide_message() {
  if (message_obj) message_obj->set_active(false);
}

void rewarded_ad::rewarded_ad_btn_clicked() {
  if (gv_script->turn != 0) {
    show_message("Wait for your turn to watch ad.");
    return;
  }
  if (dice_btn && !dice_btn->is_enabled()) {
    show_message("Move pawn to watch ad.");
    return;
  }
  IS_ad* ads = service();
  if (!ads || !ads->is_rewarded_ad_loaded) {
    show_message("ad not loaded at.");
    return;
  }
  if (rewarded_ad_btn) rewarded_ad_btn->set_enabled(false);
  m_waiting_for_video = true;
  m_request_turn_over = false;
  show_message("ad showing soon. Please don't click anywhere");
  ads->show_rewarded_ad();
}

void rewarded_ad::update() {
  give_button_back_on_next_turn();
  IS_ad* ads = service();
  if (!ads || !ads->reward_user) return;
  ads->reward_user = false;
  // A late or repeated notice after the fourth reward has nothing left to pay out; counting
  // it would take the counter below zero.
  if (ad_left <= 0) return;
  m_waiting_for_video = false;
  reward_panel_showing = true;
  --ad_left;
  if (rewarded_left_txt) rewarded_left_txt->text = std::to_string(ad_left);
  if (ad_left >= 1) {
    if (rewarded_ad_btn) rewarded_ad_btn->set_enabled(true);
  } else if (rewarded_ad_btn_obj) {
    rewarded_ad_btn_obj->set_active(false);
  }
  if (reward_user_panel_congratulation) reward_user_panel_congratulation->set_active(true);
}

// A video that fails to show or is closed early never pays out, and the service does not
// say so. Rather than lose the button for the rest of the match, it comes back when seat 0
// is offered the dice again: by then the video asked for on the earlier turn is over.
void rewarded_ad::give_button_back_on_next_turn() {
  if (!m_waiting_for_video || !dice_btn) return;
  const bool seat0_may_roll = gv_script->turn == 0 && dice_btn->is_enabled();
  if (!seat0_may_roll) {
    m_request_turn_over = true;
    return;
  }
  if (!m_request_turn_over) return;
  m_waiting_for_video = false;
  if (rewarded_ad_btn) rewarded_ad_btn->set_enabled(true);
}

void rewarded_ad::reward_dice_clicked(int value) {
  assert(value >= 1 && value <= 6);
  reward_panel_showing = false;
  if (reward_user_panel_congratulation) reward_user_panel_congratulation->set_active(false);
  // Nothing rolls here: the dice takes the value on the human's next roll.
  gc_script->is_reward_user = true;
  gc_script->reward_value = value;
}

void rewarded_ad::write_record(platform::record_writer& w) const {
  w.field("ad_left", ad_left);
  w.field("reward_panel_showing", reward_panel_showing);
}

}  // namespace ludo
