/*
 * Drives one row that turns a bot seat into a human: the row is drawn at start, redrawn in update
 * when the sub-panel script raises this seat's flag, and redrawn directly after a click has
 * cleared the bot flag in the shared match state.
 */
#include "menus/change_to_player_UI.hpp"

#include <cassert>

#include "board/avatar_rule.hpp"
#include "board/execution_orders.hpp"
#include "board/game_variables.hpp"
#include "menus/change_to_player.hpp"
#include "platform/engine.hpp"

namespace ludo {

void change_to_player_UI::start() {
  my_color = read_my_color(*this);
  gv_script = find<game_variables>();
  Change_To_Player_script = find<change_to_player>();
  // The seat number indexes four-entry arrays on every refresh, so it is checked once here.
  assert(gv_script && Change_To_Player_script && avatar_num >= 0 && avatar_num < 4);
  update_avatar();
}

int change_to_player_UI::execution_order() const { return match_order::presentation; }

void change_to_player_UI::update() {
  bool& asked = Change_To_Player_script->update_avatar[avatar_num];
  if (!asked) return;
  update_avatar();
  asked = false;
}

void change_to_player_UI::update_avatar() {
  const int a = avatar_num;
  const bool bot = gv_script->is_player_is_bot[a];
  apply_avatar_rule(avatar_img_obj, a, my_color, bot, bot_sprite, avatar_sprite);
  // A human cannot become a human, and the seat on turn may be in the middle of its move.
  if (overlap_obj) overlap_obj->set_active(!bot || gv_script->turn == a);
}

void change_to_player_UI::change_to_player_btn_clicked() {
  // Cleared before the redraw, which reads it back and so covers the row at once.
  gv_script->is_player_is_bot[avatar_num] = false;
  update_avatar();
}

}  // namespace ludo
