/*
 * Runs the panel for taking a seat out of the match. The number of playing seats decides whether
 * its buttons work, and opening it hides the entries of seats that are not playing. start has to
 * come first, as it finds the game_variables the other methods dereference.
 */
#include "menus/Remove_player.hpp"

#include <cassert>

#include "board/execution_orders.hpp"
#include "board/game_variables.hpp"
#include "board/record_fields.hpp"
#include "menus/seat_count.hpp"
#include "platform/engine.hpp"

namespace ludo {

void Remove_player::start() {
  gv_script = find<game_variables>();
  assert(gv_script);
  can_activate();
}

int Remove_player::execution_order() const { return match_order::presentation; }

void Remove_player::can_activate() {
  // A match needs two seats; with two left there is nothing that may be removed.
  const bool usable = playing_seats(*gv_script) > 2;
  for (platform::button* b : {remove_player_btn, avatar_btn, close_btn})
    if (b) b->set_enabled(usable);
}

void Remove_player::remove_player_btn_clicked() {
  if (remove_player_panel) remove_player_panel->set_active(true);
  for (int s = 0; s < 4; ++s) {
    arrange_ui[s] = true;
    // The size is checked before indexing, so a list shorter than four is fine.
    if (!gv_script->is_player_playing[s] && s < static_cast<int>(remove_player_obj.size()) &&
        remove_player_obj[s])
      remove_player_obj[s]->set_active(false);
  }
}

void Remove_player::close_remove_panel() {
  if (remove_player_panel) remove_player_panel->set_active(false);
  // Seats may have left since the last count.
  can_activate();
}

void Remove_player::remove_player_obj_a_reset(int player_num) {
  assert(player_num >= 0 && player_num < 4);
  // Pawns lie four to a seat in flat arrays: seat 2 owns 8 to 11.
  for (int p = 4 * player_num; p < 4 * player_num + 4; ++p) {
    if (p < static_cast<int>(player_obj.size()) && player_obj[p]) player_obj[p]->set_active(false);
    gv_script->player_pos[p] = 0;
    gv_script->player_cube_num[p] = 0;
  }
}

void Remove_player::write_record(platform::record_writer& w) const {
  w.field("arrange_ui", as_vector(arrange_ui));
}

}  // namespace ludo
