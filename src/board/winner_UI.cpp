/*
 * Draws one seat's row of the result from the ranks and scores that `winner` holds. start() draws
 * it once; after that update() redraws only when the seat's `arrange_ui` flag is up, and lowers
 * the flag itself. update_avatar() hides everything first, then shows either a rank or the cover.
 */
#include "board/winner_UI.hpp"

#include <cassert>
#include <string>

#include "board/avatar_rule.hpp"
#include "board/execution_orders.hpp"
#include "board/game_variables.hpp"
#include "board/winner.hpp"
#include "platform/engine.hpp"

namespace ludo {

namespace {
void set_shown(const std::vector<platform::object*>& objs, int index, bool shown) {
  // A short list or an empty slot is skipped.
  if (index >= 0 && index < static_cast<int>(objs.size()) && objs[index])
    objs[index]->set_active(shown);
}
}  // namespace

void winner_UI::start() {
  my_color = read_my_color(*this);
  gv_script = find<game_variables>();
  winner_script = find<winner>();
  assert(gv_script && winner_script);
  update_avatar();
}

int winner_UI::execution_order() const { return match_order::presentation; }

void winner_UI::update() {
  if (!winner_script->arrange_ui[avatar_num]) return;
  winner_script->arrange_ui[avatar_num] = false;
  update_avatar();
}

void winner_UI::update_avatar() {
  const int a = avatar_num;
  if (overlap_obj) overlap_obj->set_active(false);
  for (int i = 0; i < 4; ++i) {
    set_shown(avatar_img_obj, i, false);
    set_shown(icon_img_obj, i, false);
  }
  set_shown(icon_img_obj, 4, false);
  apply_avatar_rule(avatar_img_obj, a, my_color, gv_script->is_player_is_bot[a], bot_sprite,
                    avatar_sprite);
  // A seat whose pawns never left the yard has no result worth a rank icon.
  if (winner_script->score[a] != 0) {
    // Ranks count from 1 and icons from 0, so rank 3 shows icon 2; an unranked seat's 0 becomes
    // index -1, which set_shown() ignores.
    set_shown(icon_img_obj, winner_script->winner_list[a] - 1, true);
    if (rank_txt) rank_txt->text = std::to_string(winner_script->winner_list[a]);
  } else {
    if (rank_txt) rank_txt->text = "0";
    if (overlap_obj) overlap_obj->set_active(true);
    set_shown(icon_img_obj, 4, true);
  }
}

}  // namespace ludo
