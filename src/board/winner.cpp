#include "board/winner.hpp"

#include <cassert>

#include "board/execution_orders.hpp"
#include "board/game_controller.hpp"
#include "board/game_variables.hpp"
#include "board/record_fields.hpp"
#include "board/winner_UI.hpp"
#include "frontend/options.hpp"
#include "menus/pause_menu.hpp"
#include "platform/engine.hpp"

namespace ludo {

namespace {
void set_shown(const std::vector<platform::object*>& objs, int index, bool shown) {
  if (index >= 0 && index < static_cast<int>(objs.size()) && objs[index])
    objs[index]->set_active(shown);
}
}  // namespace

void winner::start() {
  gv_script = find<game_variables>();
  gc_script = find<game_controller>();
  pause_Menu_script = find<pause_menu>();
  assert(gv_script && gc_script);
}

int winner::execution_order() const { return match_order::finishing; }

void winner::write_record(platform::record_writer& w) const {
  w.field("game_over", game_over);
  w.field("game_over_run", game_over_run);
  w.field("winner_list", as_vector(winner_list));
  w.field("winner_index", winner_index);
  w.field("score", as_vector(score));
  w.field("arrange_ui", as_vector(arrange_ui));
  w.field("show_win_rank", as_vector(show_win_rank));
}

void winner::update() {
  if (!game_over) {
    check_winner();
    check_game_over();
    return;
  }
  if (game_over_run) return;
  ranking();
  // With fast moves the match around this wait runs at twice the rate, and so does it.
  invoke("show_winner", 1.0f * options::wait_factor(eng()), [this] { show_winner(); });
  game_over_run = true;
  // From now on the back key no longer opens the pause menu over the result.
  if (pause_Menu_script) pause_Menu_script->is_winner_showing = true;
  arrange_ui.fill(true);
}

void winner::check_winner() {
  game_variables& gv = *gv_script;
  for (int s = 0; s < 4; ++s) {
    if (!gv.is_player_playing[s]) continue;
    bool all_home = true;
    for (int p = 4 * s; p < 4 * s + 4; ++p) all_home = all_home && gv.player_pos[p] == 57;
    if (!all_home) continue;
    gv.is_player_playing[s] = false;
    // Only the seat on turn brings pawns home, so the finishing seat is the seat on turn;
    // the rank is recorded under the seat found finished, which is the same seat.
    winner_list[s] = winner_index;
    ++winner_index;
    // A seat that is out must not keep the extra roll its last pawn earned by coming home.
    gc_script->roll_dice_again = false;
    remove_player_avatar(s, 4 * s, 4 * s + 4);
  }
}

void winner::remove_player_avatar(int num, int min, int max) {
  set_shown(rank_ui_obj, 4 * num + winner_list[num] - 1, true);
  show_win_rank[num] = true;
  for (int p = min; p < max; ++p) set_shown(player_obj, p, false);
  set_shown(arrow_obj, num, false);
  set_shown(avater_obj, num, false);
  set_shown(dice_obj, num, false);
  set_shown(dice_bgr_obj, num, false);
}

void winner::check_game_over() {
  int playing = 0;
  int humans = 0;
  for (int s = 0; s < 4; ++s) {
    if (!gv_script->is_player_playing[s]) continue;
    ++playing;
    if (!gv_script->is_player_is_bot[s]) ++humans;
  }
  // Bots playing on among themselves would be a show nobody watches, and a lone seat has
  // nobody to play against.
  if (humans == 0 || playing == 1) game_over = true;
}

void winner::ranking() {
  for (int s = 0; s < 4; ++s) {
    score[s] = 0;
    for (int p = 4 * s; p < 4 * s + 4; ++p) score[s] += gv_script->player_pos[p];
  }
  std::array<bool, 4> ranked{};
  for (int s = 0; s < 4; ++s) ranked[s] = winner_list[s] != 0;
  while (winner_index <= 4) {
    int best = -1;
    for (int s = 0; s < 4; ++s)
      if (!ranked[s] && (best < 0 || score[s] > score[best])) best = s;
    if (best < 0) break;
    winner_list[best] = winner_index;
    ranked[best] = true;
    ++winner_index;
  }
}

void winner::show_winner() {
  if (pause_menu_btn_obj) pause_menu_btn_obj->set_active(false);
  if (resume_menu_btn_obj) resume_menu_btn_obj->set_active(false);
  if (winner_ui_panel) winner_ui_panel->set_active(true);
  // The rows were hidden with the panel and still show the empty table of the scene's start;
  // they take the ranks now, so that the first frame of the result shows them and not a
  // flash of greyed rows at 0.
  for (winner_UI* row : eng().current_scene().find_all<winner_UI>()) row->update();
  // Freezes every timed step of the match behind the result.
  eng().set_time_scale(0.0f);
}

}  // namespace ludo
