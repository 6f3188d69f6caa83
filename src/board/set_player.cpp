#include "board/set_player.hpp"

#include <cassert>

#include "board/avatar_rule.hpp"
#include "board/execution_orders.hpp"
#include "board/game_variables.hpp"
#include "platform/engine.hpp"

namespace ludo {

void set_player::awake() { my_color = read_my_color(*this); }

void set_player::start() {
  gv_script = find<game_variables>();
  assert(gv_script);
  start_game();
}

int set_player::execution_order() const { return match_order::presentation; }

namespace {
void hide(const std::vector<platform::object*>& objs, int index) {
  if (index < static_cast<int>(objs.size()) && objs[index]) objs[index]->set_active(false);
}
}  // namespace

void set_player::start_game() {
  // Seats keep their screen corners; turning the board brings the chosen colour to seat 0.
  if (board_img) {
    board_img->set_rotation_z(0.0f);
    board_img->rotate_z(static_cast<float>(my_color) * 90.0f);
  }
  // Seats 0 and 2 are always seated; only the optional seats can be empty.
  for (int seat : {1, 3}) {
    if (gv_script->is_player_playing[seat]) continue;
    for (int p = 4 * seat; p < 4 * seat + 4; ++p) hide(player_obj, p);
    hide(dice_obj, seat);
    hide(dice_background_obj, seat);
    hide(avatar_obj, seat);
  }
}

}  // namespace ludo
