/*
 * Turns route steps, which each seat counts from its own start, into board-wide cube numbers, and
 * those into world points. get_cube_number() does the first part for the other methods. The static
 * methods need only their arguments; the others read the selected pawn and the turn through
 * `script`, so start() must run before them.
 */
#include "board3d/Player_movement.hpp"

#include <algorithm>
#include <cassert>

#include "board3d/board_layout.hpp"
#include "board3d/player_variables.hpp"
#include "board3d/record_refs.hpp"

namespace ludo {

namespace {
bool is_pawn(int p) { return p >= 0 && p < 16; }
}  // namespace

void Player_movement::start() {
  assert(Player_variables_object);
  script = Player_variables_object->get<player_variables>();
  assert(script);
}

// Seat 1's step 40 wraps round to (39 + 13) % 52 + 1 = 1, and its step 52 gives 53 + 5 + 0 = 58,
// the first cube of its home column.
int Player_movement::get_cube_number(int turn, int pos) {
  if (pos == 0) return 0;
  if (turn < 0 || turn > 3) return pos;
  // Each seat enters the shared track 13 squares after the seat before it and leaves it
  // after 51 squares for its own home column of five cubes.
  if (pos >= 1 && pos <= 51) return (pos - 1 + 13 * turn) % 52 + 1;
  if (pos >= 52 && pos <= 56) return 53 + 5 * turn + (pos - 52);
  if (pos == board3d_layout::home_step) return 73 + turn;
  return pos;
}

glm::vec3 Player_movement::get_player_movement_coordinates(int tomove) const {
  // With no pawn selected `clicked_player` holds 20, which must not be used as an index.
  if (!is_pawn(script->clicked_player)) return glm::vec3(0.0f);
  const int step = script->player_position[static_cast<std::size_t>(script->clicked_player)];
  return board3d_layout::cube_position(get_cube_number(script->turn, step + tomove));
}

std::vector<glm::vec3> Player_movement::route_squares(int seat, int from, int steps) {
  std::vector<glm::vec3> way;
  if (steps <= 0) return way;
  // The gate is an extra point: one step out of the yard yields two points.
  if (from == 0) way.push_back(board3d_layout::yard_gate(seat));
  for (int step = std::max(from, 0) + 1; step <= from + steps; ++step)
    way.push_back(board3d_layout::cube_position(get_cube_number(seat, step)));
  return way;
}

float Player_movement::player_rotation() const {
  if (!is_pawn(script->clicked_player)) return 10.0f;
  const int step = script->player_position[static_cast<std::size_t>(script->clicked_player)];
  const int cube = get_cube_number(script->turn, step);
  return cube == 1 || cube == 11 ? 0.0f : 10.0f;
}

void Player_movement::write_record(platform::record_writer& w) const {
  record_refs::ref(w, "Player_variables_object", Player_variables_object);
  record_refs::ref(w, "script", script);
}

}  // namespace ludo
