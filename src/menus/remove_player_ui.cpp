/*
 * Drives one row of the remove-seat panel: it draws the seat's avatar, works out whether the seat
 * may leave and enables the row's buttons accordingly. A click takes the seat out of the shared
 * match state, hides its dice, has Remove_player reset its pawns and refreshes the row.
 */
#include "menus/remove_player_ui.hpp"

#include <cassert>

#include "board/avatar_rule.hpp"
#include "board/execution_orders.hpp"
#include "board/game_variables.hpp"
#include "menus/Remove_player.hpp"
#include "menus/seat_count.hpp"
#include "platform/engine.hpp"

namespace ludo {

void remove_player_ui::start() {
  my_color = read_my_color(*this);
  gv_script = find<game_variables>();
  remove_Player_script = find<Remove_player>();
  assert(gv_script && remove_Player_script && avatar_num >= 0 && avatar_num < 4);
  arrange_ui();
}

int remove_player_ui::execution_order() const { return match_order::presentation; }

void remove_player_ui::update() {
  // The flag is read but not lowered, so once raised the row is worked out anew each frame and
  // follows removals made through other rows.
  if (remove_Player_script->arrange_ui[avatar_num]) arrange_ui();
}

void remove_player_ui::check_other_to_activate() { arrange_ui(); }

void remove_player_ui::arrange_ui() {
  const int a = avatar_num;
  const game_variables& gv = *gv_script;
  apply_avatar_rule(avatar_img, a, my_color, gv.is_player_is_bot[a], bot_sprite, avatar_sprite);
  // The seat on turn may be in the middle of its move, and a match needs two seats.
  const bool usable = gv.is_player_playing[a] && gv.turn != a && playing_seats(gv) > 2;
  const int c = seat_color(a, my_color);
  // A colour beyond the list or an empty entry gives null, which the loop below skips.
  platform::button* frame_btn = c < static_cast<int>(avatar_img.size()) && avatar_img[c]
                                    ? avatar_img[c]->get<platform::button>()
                                    : nullptr;
  for (platform::button* b : {frame_btn, background, remove_player_panel_btn, remove_btn})
    if (b) b->set_enabled(usable);
}

void remove_player_ui::remove_player_btn_clicked() {
  const int a = avatar_num;
  // Cleared before the refresh, so that playing_seats already leaves this seat out: from three
  // seats the count drops to 2 and no row is usable any more.
  gv_script->is_player_playing[a] = false;
  for (platform::object* o : dice_objects_to_hide)
    if (o) o->set_active(false);
  remove_Player_script->remove_player_obj_a_reset(a);
  arrange_ui();
}

}  // namespace ludo
