#include "board3d/turn_outcome.hpp"

#include <cassert>

#include "board3d/Player_click_controller.hpp"
#include "board3d/board_layout.hpp"
#include "board3d/dice_click.hpp"
#include "board3d/player_variables.hpp"
#include "frontend/outcome_caption.hpp"

namespace ludo {

namespace {
bool is_pawn(int p) { return p >= 0 && p < 16; }
}  // namespace

void turn_outcome::start() {
  assert(player_variable_object);
  script = player_variable_object->get<player_variables>();
  dice_script = player_variable_object->get<dice_click>();
  driver_script = player_variable_object->get<Player_click_controller>();
  assert(script && dice_script && driver_script);
  m_rolls = dice_script->rolls_made();
  m_given_up = driver_script->rolls_given_up();
}

void turn_outcome::update() {
  const player_variables& pv = *script;
  // Once the match has a winner the winner stage says what came of it; the last word on a
  // roll, still held, would stand over its crown.
  if (pv.winner != 0) {
    if (caption) caption->hide();
    return;
  }
  // A roll given up is news whatever else this frame saw; it may have been made and given up
  // within one frame.
  if (driver_script->rolls_given_up() != m_given_up) {
    m_given_up = driver_script->rolls_given_up();
    m_rolls = dice_script->rolls_made();
    m_pending = false;
    if (caption) caption->show(roll_outcome::no_move);
    return;
  }
  if (dice_script->rolls_made() != m_rolls) {
    m_rolls = dice_script->rolls_made();
    m_pending = true;
    m_mover = board3d_layout::no_pawn;
    m_captured = false;
  }
  if (!m_pending) return;
  // The selection may still name the pawn of an earlier roll; the pawn chosen for this one
  // replaces it before the roll is used up.
  if (is_pawn(pv.clicked_player)) m_mover = pv.clicked_player;
  if (pv.killed_player != board3d_layout::no_pawn) m_captured = true;
  if (pv.movestracer != 0 || !is_pawn(m_mover)) return;

  m_pending = false;
  const auto step = [&pv](int p) { return pv.player_position[static_cast<std::size_t>(p)]; };
  const int seat = m_mover / 4;
  bool all_home = true;
  for (int p = 4 * seat; p < 4 * seat + 4; ++p)
    all_home = all_home && step(p) == board3d_layout::home_step;
  // The last character home wins the match: the winner stage says the rest.
  if (all_home || !caption) return;
  caption->show(outcome_of(true, m_captured, step(m_mover) == board3d_layout::home_step,
                           pv.change_turn == 0));
}

}  // namespace ludo
