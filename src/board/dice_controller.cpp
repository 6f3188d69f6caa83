#include "board/dice_controller.hpp"

#include <cassert>

#include "board/execution_orders.hpp"
#include "board/game_controller.hpp"
#include "board/game_variables.hpp"
#include "board/path.hpp"
#include "frontend/options.hpp"
#include "frontend/outcome_caption.hpp"
#include "platform/engine.hpp"

namespace ludo {

void dice_controller::start() {
  gv_script = find<game_variables>();
  gc_script = find<game_controller>();
  path_script = find<path>();
  assert(gv_script && gc_script && path_script);
  m_caption = find<outcome_caption>();
  // The first offer of the match comes without a wait.
  update_arrow();
  update_dice();
}

void dice_controller::update() {
  // After a capture the turn waits for the captured pawn to be back in its yard.
  if (gc_script->player_kill_checked && gc_script->killed_player_reach_home) {
    update_cube_have_player();
    path_script->player_to_show_correct();
    path_script->players_in_single_cube();
    gc_script->player_kill_checked = false;
    gc_script->killed_player_reach_home = false;
    announce(roll_outcome::captured);
    start_sequence(no_move_delay());
  }
  if (gc_script->no_player_to_move || gc_script->cycleCompleted) {
    // The finishing check has already taken the extra roll from a seat that just finished,
    // so its last pawn home passes without a word: its rank badge says it.
    const int mover = gv_script->clicked_player;
    const bool home = gc_script->cycleCompleted && mover >= 0 && mover < 16 &&
                      gv_script->player_pos[static_cast<std::size_t>(mover)] == 57;
    announce(outcome_of(gc_script->cycleCompleted, false, home, gc_script->roll_dice_again));
    update_cube_have_player();
    path_script->player_to_show_correct();
    path_script->players_in_single_cube();
    gc_script->no_player_to_move = false;
    gc_script->cycleCompleted = false;
    start_sequence(no_move_delay());
  }
}

void dice_controller::announce(roll_outcome o) {
  if (m_caption) m_caption->show(o);
}

int dice_controller::execution_order() const { return match_order::hand_over; }

platform::sequence dice_controller::no_move_delay() {
  co_await platform::seconds(1.0f * options::wait_factor(eng()));
  if (!gc_script->roll_dice_again) change_turn();
  // With nobody left to play there is no one to offer the dice to; the match is over and
  // the winner panel takes over.
  if (!any_seat_playing()) co_return;
  update_arrow();
  update_dice();
}

bool dice_controller::any_seat_playing() const {
  for (bool playing : gv_script->is_player_playing)
    if (playing) return true;
  return false;
}

void dice_controller::change_turn() {
  // At most one full round: with no seat playing the turn stays where it is instead of
  // searching for ever.
  int next = gv_script->turn;
  for (int tries = 0; tries < 4; ++tries) {
    next = next >= 3 ? 0 : next + 1;
    if (gv_script->is_player_playing[next]) {
      gv_script->turn = next;
      return;
    }
  }
}

void dice_controller::update_arrow() {
  for (platform::object* arrow : arrow_obj)
    if (arrow) arrow->set_active(false);
  const int t = gv_script->turn;
  if (t < static_cast<int>(arrow_obj.size()) && arrow_obj[t]) arrow_obj[t]->set_active(true);
}

void dice_controller::update_dice() {
  for (platform::object* dice : dice_obj)
    if (dice) dice->set_active(false);
  const int t = gv_script->turn;
  if (t < static_cast<int>(dice_obj.size()) && dice_obj[t]) dice_obj[t]->set_active(true);
  gc_script->activate_dice_click = true;
  gc_script->roll_dice_again = false;
}

void dice_controller::update_cube_have_player() {
  gv_script->cube_have_player.fill(false);
  for (int cube : gv_script->player_cube_num) gv_script->cube_have_player[cube] = true;
}

}  // namespace ludo
