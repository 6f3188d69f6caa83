/*
 * Draws one seat's avatar from the colour and bot flag read at scene start; a later change of the
 * flag shows here only if update_avatar is called again.
 */
#include "menus/avatar_img.hpp"

#include <cassert>

#include "board/avatar_rule.hpp"
#include "board/execution_orders.hpp"
#include "board/game_variables.hpp"
#include "platform/engine.hpp"

namespace ludo {

void avatar_img::start() {
  my_color = read_my_color(*this);
  gv_script = find<game_variables>();
  assert(gv_script);
  update_avatar();
}

int avatar_img::execution_order() const { return match_order::presentation; }

void avatar_img::update_avatar() {
  apply_avatar_rule(avatar_img_obj, avatar_num, my_color, gv_script->is_player_is_bot[avatar_num],
                    bot_sprite, avatar_sprite);
}

}  // namespace ludo
