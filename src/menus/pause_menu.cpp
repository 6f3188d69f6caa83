#include "menus/pause_menu.hpp"

#include "ads/rewarded_ad.hpp"
#include "board/execution_orders.hpp"
#include "frontend/restart_question.hpp"
#include "menus/Remove_player.hpp"
#include "menus/change_player_to_bot.hpp"
#include "menus/change_to_player.hpp"
#include "platform/engine.hpp"

namespace ludo {

void pause_menu::start() {
  rewarded_ad_script = find<rewarded_ad>();
  remove_player_script = find<Remove_player>();
  change_player_to_bot_script = find<change_player_to_bot>();
  change_to_player_script = find<change_to_player>();
  m_question = find<restart_question>();
}

int pause_menu::execution_order() const { return match_order::presentation; }

void pause_menu::update() {
  if (!input().back_pressed) return;
  // Over the result or the reward panel the back key has nothing to pause or close.
  if (is_winner_showing) return;
  if (m_question && m_question->is_showing) return;
  if (rewarded_ad_script && rewarded_ad_script->reward_panel_showing) return;
  if (!is_paused) {
    pause_btn_clicked();
    return;
  }
  // One press closes one sub-panel; the match stays paused until the next press.
  if (remove_player_panel_open) {
    if (remove_player_script) remove_player_script->close_remove_panel();
    remove_player_panel_open = false;
  } else if (is_change_to_bot_open) {
    if (change_player_to_bot_script)
      change_player_to_bot_script->close_change_player_to_bot_btn_clicked();
    is_change_to_bot_open = false;
  } else if (is_change_to_player_open) {
    if (change_to_player_script) change_to_player_script->close_change_player_to_bot_btn_clicked();
    // The sub-panel clears its flag itself; without one there is nothing to clear it.
    is_change_to_player_open = false;
  } else {
    resume_btn_clicked();
  }
}

void pause_menu::pause_btn_clicked() {
  if (pause_menu_btn_obj) pause_menu_btn_obj->set_active(false);
  if (resume_menu_btn_obj) resume_menu_btn_obj->set_active(true);
  is_paused = true;
  eng().set_time_scale(0.0f);
  if (pause_menu_panel) pause_menu_panel->set_active(true);
}

void pause_menu::resume_btn_clicked() {
  // A seat switched to a human while paused may end the one-human-against-bots table that
  // the reward dice needs.
  if (rewarded_ad_script) rewarded_ad_script->check_to_show_ad_btn();
  show_running();
}

void pause_menu::resume_menu_btn_clicked() {
  if (rewarded_ad_script) rewarded_ad_script->check_to_show_ad_btn();
  for (platform::object* panel : remove_change_to_bot_player_plane)
    if (panel) panel->set_active(false);
  is_change_to_player_open = false;
  remove_player_panel_open = false;
  is_change_to_bot_open = false;
  show_running();
}

void pause_menu::show_running() {
  if (pause_menu_btn_obj) pause_menu_btn_obj->set_active(true);
  if (resume_menu_btn_obj) resume_menu_btn_obj->set_active(false);
  is_paused = false;
  eng().set_time_scale(1.0f);
  if (pause_menu_panel) pause_menu_panel->set_active(false);
}

void pause_menu::remove_player_btn_clicked() { remove_player_panel_open = true; }

void pause_menu::remove_player_close_btn_clicked() { remove_player_panel_open = false; }

void pause_menu::write_record(platform::record_writer& w) const {
  w.field("is_paused", is_paused);
  w.field("remove_player_panel_open", remove_player_panel_open);
  w.field("is_change_to_bot_open", is_change_to_bot_open);
  w.field("is_change_to_player_open", is_change_to_player_open);
  w.field("is_winner_showing", is_winner_showing);
}

}  // namespace ludo
