/*
 * Start-up shows the pictures of one colour. After that, each frame polls the pawn's
 * `player_have_move` flag, which the selection raises and the choice or the finished walk clears,
 * and the highlight follows it with no state of its own.
 */
#include "board/player_animation_controller.hpp"

#include <cassert>

#include "board/avatar_rule.hpp"
#include "board/execution_orders.hpp"
#include "board/game_variables.hpp"
#include "board/set_player.hpp"
#include "platform/engine.hpp"

namespace ludo {

namespace {
constexpr float spin_degrees_per_second = 100.0f;

// An index past the end or an empty slot is skipped; a negative index is not caught.
void show(const std::vector<platform::object*>& objs, int index) {
  if (index < static_cast<int>(objs.size()) && objs[index]) objs[index]->set_active(true);
}
}  // namespace

void player_animation_controller::start() {
  gv_script = find<game_variables>();
  set_player_script = find<set_player>();
  assert(gv_script && set_player_script);
  arrange_color(mycolor);
}

int player_animation_controller::execution_order() const { return match_order::presentation; }

// Only shows pictures, so a second call with another colour would leave both visible. Seat 3 with
// `my_color` 2 gives index 1.
void player_animation_controller::arrange_color(int color_name) {
  const int index = seat_color(color_name, set_player_script->my_color);
  show(star_color, index);
  show(main_color, index);
  show(ring_color, index);
}

// False until `start` has found the match record.
bool player_animation_controller::keeps_time() const {
  return gv_script && player_number >= 0 && player_number < 16 &&
         gv_script->player_have_move[static_cast<std::size_t>(player_number)];
}

void player_animation_controller::update() {
  if (!gv_script->player_have_move[player_number]) {
    // The star stays visible at the angle it reached.
    if (ring_obj) ring_obj->set_active(false);
    return;
  }
  // Scaled by frame time: a 0.02 s frame turns 2 degrees.
  const float turn = spin_degrees_per_second * delta_time();
  if (star_obj) star_obj->rotate_z(turn);
  if (ring_obj) {
    ring_obj->set_active(true);
    ring_obj->rotate_z(-turn);
  }
}

}  // namespace ludo
