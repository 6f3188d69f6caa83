/*
 * Drives one row that turns a seat into a bot: start finds the match state and the sub-panel
 * script and draws the row, update redraws it when the sub-panel raises this seat's flag, and a
 * click sets the seat's bot flag in the shared match state.
 */
#include "menus/change_player_to_bot_UI.hpp"

#include <cassert>

#include "board/avatar_rule.hpp"
#include "board/execution_orders.hpp"
#include "board/game_variables.hpp"
#include "menus/change_player_to_bot.hpp"
#include "platform/engine.hpp"

namespace ludo {

void change_player_to_bot_UI::start() {
  my_color = read_my_color(*this);
  gv_script = find<game_variables>();
  change_Player_To_Bot_script = find<change_player_to_bot>();
  assert(gv_script && change_Player_To_Bot_script && avatar_num >= 0 && avatar_num < 4);
  update_avatar();
}

int change_player_to_bot_UI::execution_order() const { return match_order::presentation; }

void change_player_to_bot_UI::update() {
  // Held by reference, so that lowering it below clears the sub-panel's own flag and one request
  // gives one redraw.
  bool& asked = change_Player_To_Bot_script->update_avatar[avatar_num];
  if (!asked) return;
  update_avatar();
  asked = false;
}

void change_player_to_bot_UI::update_avatar() {
  const int a = avatar_num;
  const bool bot = gv_script->is_player_is_bot[a];
  apply_avatar_rule(avatar_img_obj, a, my_color, bot, bot_sprite, avatar_sprite);
  // A bot cannot become a bot, and the seat on turn may be in the middle of its move.
  if (overlap_obj) overlap_obj->set_active(bot || gv_script->turn == a);
}

void change_player_to_bot_UI::change_to_bot_btn_clicked() {
  gv_script->is_player_is_bot[avatar_num] = true;
  update_avatar();
}

}  // namespace ludo
