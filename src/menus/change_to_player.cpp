/*
 * Runs the sub-panel that hands bot seats back to humans. Scene start settles whether the feature
 * is available and lays out the rows; opening lays them out again, tells the pause menu and raises
 * a refresh flag per seat. Each change_to_player_UI row polls its flag, redraws and lowers it.
 */
#include "menus/change_to_player.hpp"

#include <cassert>

#include "board/execution_orders.hpp"
#include "board/game_variables.hpp"
#include "board/record_fields.hpp"
#include "menus/pause_menu.hpp"
#include "menus/seat_count.hpp"
#include "platform/engine.hpp"

namespace ludo {

void change_to_player::start() {
  gv_script = find<game_variables>();
  pm_script = find<pause_menu>();
  assert(gv_script && pm_script);
  check_real_player();
  deactivate_non_playing_player();
}

int change_to_player::execution_order() const { return match_order::presentation; }

void change_to_player::check_real_player() {
  if (overlap_change_to_player) overlap_change_to_player->set_active(false);
  // With no bot playing there is no seat to take back.
  if (playing_bots(*gv_script) != 0) return;
  if (overlap_change_to_player) overlap_change_to_player->set_active(true);
  for (platform::object* o : overlap_obj)
    if (o) o->set_active(true);
}

void change_to_player::deactivate_non_playing_player() {
  std::size_t slot = 0;
  for (int s = 0; s < 4 && s < static_cast<int>(change_to_player_btn.size()); ++s) {
    platform::object* row = change_to_player_btn[s];
    if (!row) continue;
    const bool playing = gv_script->is_player_playing[s];
    row->set_active(playing);
    // The slot advances only for a playing row: with seat 1 out, seats 0, 2 and 3 take slots 0, 1
    // and 2. A playing row beyond the last slot keeps its height.
    if (playing && slot < row_slot_y.size()) row->local_position.y = row_slot_y[slot++];
  }
}

void change_to_player::change_to_player_btn_clicked() {
  // A seat may have left the match since the last layout, so the rows are placed again before the
  // panel shows.
  deactivate_non_playing_player();
  if (change_to_player_panel) change_to_player_panel->set_active(true);
  pm_script->is_change_to_player_open = true;
  update_avatar.fill(true);
}

void change_to_player::close_change_player_to_bot_btn_clicked() {
  if (change_to_player_panel) change_to_player_panel->set_active(false);
  pm_script->is_change_to_player_open = false;
}

void change_to_player::write_record(platform::record_writer& w) const {
  w.field("update_avatar", as_vector(update_avatar));
}

}  // namespace ludo
