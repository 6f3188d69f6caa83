#include "board/path.hpp"

#include <algorithm>
#include <cassert>

#include "board/execution_orders.hpp"
#include "board/game_controller.hpp"
#include "board/game_variables.hpp"
#include "frontend/options.hpp"
#include "platform/engine.hpp"

namespace ludo {

namespace {

constexpr int pawn_count = 16;
constexpr float stacked_scale = 0.75f;
// Pawns sharing a cube stand a little below its centre, so that their heads stay inside
// the square.
constexpr float stacked_dy = -10.0f;
constexpr float step_seconds = 0.1f;
constexpr float walk_back_seconds = 0.02f;

// x offsets of the pawns sharing a cube, by rank, for 2 to 6 pawns.
const std::vector<float>& rank_offsets(int n) {
  static const std::vector<float> table[] = {
      {},
      {0.0f},
      {-15.0f, 15.0f},
      {-18.0f, 0.0f, 18.0f},
      {-15.0f, -5.0f, 5.0f, 15.0f},
      {-20.0f, -10.0f, 0.0f, 10.0f, 20.0f},
      {-20.0f, -12.0f, -4.0f, 4.0f, 12.0f, 20.0f},
  };
  return table[n];
}

// With seven or more pawns on a cube there is no room for one place each; the pawns line
// up by seat instead and those of one seat overlap.
constexpr float seat_offsets[4] = {-15.0f, -5.0f, 5.0f, 15.0f};

}  // namespace

void path::start() {
  gv_script = find<game_variables>();
  gc_script = find<game_controller>();
  assert(gv_script && gc_script);
  for (int p = 0; p < pawn_count && p < static_cast<int>(player_obj.size()); ++p)
    if (player_obj[p] && p < static_cast<int>(home_location.size()) && home_location[p])
      player_obj[p]->set_world_position(home_location[p]->world_position());
}

int path::execution_order() const { return match_order::movement; }

void path::update() {
  game_controller& gc = *gc_script;
  game_variables& gv = *gv_script;
  if (gc.playerClicked) {
    gc.num_of_movable_player = 0;
    gc.playerClicked = false;
    start_sequence(move_with_delay());
  }
  if (gc.playerMoved) {
    const int mover = gv.clicked_player;
    // The highlight of the selection left the pawn enlarged for its walk.
    player_obj[mover]->local_scale = glm::vec3(1.0f);
    gv.player_have_move[mover] = false;
    if (gv.player_pos[mover] == 57) gc.roll_dice_again = true;
    gv.player_cube_num[mover] = find_path_num_for_arrange(get_turn(mover));
    gc.playerMoved = false;
    gc.player_kill_checked = true;
    check_player_kill();
    if (!gc.is_player_killed) gc.cycleCompleted = true;
  }
  if (gc.is_player_killed) {
    const int victim = gv.killed_player;
    gv.player_cube_num[victim] = 0;
    gc.roll_dice_again = true;
    gc.is_player_killed = false;
    // The pawn walking back passes over others; it is drawn on top of them.
    player_obj[victim]->bring_to_front();
    kill_player();
  }
}

int path::cube_of(int seat, int step) {
  if (seat < 0 || seat > 3) return 0;
  if (step >= 1 && step <= 51) return ((step - 1 + 13 * seat) % 52) + 1;
  if (step >= 52 && step <= 57) return step + 1 + 6 * seat;
  return 0;
}

bool path::is_safe_cube(int cube) {
  switch (cube) {
    case 1:
    case 9:
    case 14:
    case 22:
    case 27:
    case 35:
    case 40:
    case 48:
      return true;
    default:
      return false;
  }
}

int path::get_turn(int player_num_turn) const {
  if (player_num_turn < 0 || player_num_turn >= pawn_count) return 0;
  return player_num_turn / 4;
}

int path::path_num(int player_num) const {
  return cube_of(get_turn(player_num), gv_script->player_pos[player_num]);
}

int path::find_path_num(int turn) const {
  return std::max(cube_of(turn, gv_script->player_pos[gv_script->clicked_player] + 1) - 1, 0);
}

int path::find_path_num_for_kill(int turn) const {
  return std::max(cube_of(turn, gv_script->player_pos[gv_script->killed_player]) - 1, 0);
}

int path::find_path_num_for_arrange(int turn) const {
  return cube_of(turn, gv_script->player_pos[gv_script->clicked_player]);
}

bool path::is_safe_or_home(int path_n) const {
  return path_n == 57 || path_n == 63 || path_n == 69 || path_n == 75;
}

platform::sequence path::move_with_delay() {
  // One step every 0.1 s of game time. The steps keep to their own schedule rather than
  // waiting 0.1 s after each resumption, which a frame boundary would round up, so a move
  // of n steps takes n * 0.1 s whatever the frame rate.
  const float step = step_seconds * options::wait_factor(eng());
  double due = eng().time() + step;
  co_await platform::seconds(step);
  game_variables& gv = *gv_script;
  while (gv.toMove > 0) {
    const int pawn = gv.clicked_player;
    const int index = find_path_num(gv.turn);
    player_obj[pawn]->set_world_position(path_obj[index]->world_position());
    platform::audio_source* sound =
        is_safe_or_home(index) && gv.toMove == 1 ? player_safe_or_home_audio : player_move_audio;
    if (sound) sound->play();
    gv.toMove -= 1;
    if (gv.toMove == 0) gc_script->playerMoved = true;
    gv.player_pos[pawn] += 1;
    if (gv.toMove <= 0) break;
    due += step;
    co_await wait_until(due);
  }
}

void path::check_player_kill() {
  const int landing = path_num(gv_script->clicked_player);
  // Start cubes and the cubes eight steps after them are safe for everyone.
  if (is_safe_cube(landing)) {
    gc_script->is_player_killed = false;
    return;
  }
  support_for_kill(landing);
}

void path::support_for_kill(int check_cube) {
  int count = 0;
  for (int p = 0; p < pawn_count; ++p)
    if (path_num(p) == check_cube) ++count;
  // A lone pawn is captured; two or more pawns on one cube protect each other.
  if (count != 2) {
    gc_script->is_player_killed = false;
    return;
  }
  for (int p = 0; p < pawn_count; ++p) {
    if (get_turn(p) == gv_script->turn) continue;
    if (path_num(p) == check_cube) {
      gv_script->killed_player = p;
      gc_script->is_player_killed = true;
    }
  }
}

void path::kill_player() {
  const float pace = options::wait_factor(eng());
  if (player_kill_audio) player_kill_audio->play_delayed(0.04f * pace);
  start_sequence(killed_player_move_delay(0.2f * pace));
}

platform::sequence path::killed_player_move_delay(float t) {
  // The captured pawn is shown on each cube of its route backwards, on a schedule of its
  // own like the step walk, so that it is home 0.2 + 0.02 * step s after the capture.
  const float back_step = walk_back_seconds * options::wait_factor(eng());
  double due = eng().time() + t;
  co_await platform::seconds(t);
  game_variables& gv = *gv_script;
  for (;;) {
    const int pawn = gv.killed_player;
    const int r = gv.player_pos[pawn];
    if (r == 0) gc_script->killed_player_reach_home = true;
    if (r < 0) co_return;
    player_obj[pawn]->set_world_position(
        path_obj[find_path_num_for_kill(pawn / 4)]->world_position());
    if (r == 0) {
      player_obj[pawn]->set_world_position(home_location[pawn]->world_position());
      co_return;
    }
    gv.player_pos[pawn] = r - 1;
    due += back_step;
    co_await wait_until(due);
  }
}

platform::seconds path::wait_until(double due) const {
  // A wait always lasts at least one frame; when the schedule is behind, the shortest wait
  // lets the next step come in the next frame.
  return platform::seconds(static_cast<float>(std::max(due - eng().time(), 0.0)));
}

void path::players_in_single_cube() {
  for (int p = 0; p < pawn_count; ++p) {
    const int cube = gv_script->player_cube_num[p];
    if (cube == 0) continue;
    int n = 1;
    for (int q = 0; q < pawn_count; ++q)
      if (q != p && gv_script->player_cube_num[q] == cube) ++n;
    arrange_player_in_single_cube(n, p);
  }
}

void path::place_on_cube(int pawn, int cube, float dx, float dy) {
  const glm::vec3 base = path_obj[cube - 1]->world_position();
  player_obj[pawn]->set_world_position(base + glm::vec3(dx, dy, 0.0f));
}

void path::arrange_player_in_single_cube(int num_of_player_in_cube, int player_num) {
  const int n = num_of_player_in_cube;
  const int cube = gv_script->player_cube_num[player_num];
  if (cube < 1 || cube > static_cast<int>(path_obj.size())) return;
  const glm::vec3 stacked(stacked_scale, stacked_scale, 1.0f);
  if (n == 1) {
    place_on_cube(player_num, cube, 0.0f, 0.0f);
    player_obj[player_num]->local_scale = glm::vec3(1.0f);
  } else if (n >= 2 && n <= 6) {
    const std::vector<float>& offsets = rank_offsets(n);
    int rank = 0;
    for (int j = 0; j < pawn_count && rank < n; ++j) {
      if (gv_script->player_cube_num[j] != cube) continue;
      place_on_cube(j, cube, offsets[rank], stacked_dy);
      ++rank;
      player_obj[player_num]->local_scale = stacked;
    }
  } else if (n >= 7 && n <= pawn_count) {
    for (int j = 0; j < pawn_count; ++j) {
      if (gv_script->player_cube_num[j] != cube) continue;
      place_on_cube(j, cube, seat_offsets[j / 4], stacked_dy);
      player_obj[player_num]->local_scale = stacked;
    }
  }
}

const std::vector<int>& path::drawing_order() {
  static const std::vector<int> order = {4,  3,  2,  1,  52, 46, 47, 48, 49, 50, 57, 56, 55, 54,
                                         53, 51, 23, 22, 21, 20, 19, 65, 66, 67, 68, 69, 70, 27,
                                         28, 29, 30, 31, 12, 59, 60, 61, 62, 63, 11, 10, 9,  8,
                                         7,  6,  75, 74, 73, 72, 71, 38, 39, 40, 41, 42, 43, 44};
  return order;
}

void path::player_to_show_correct() {
  for (int cube : drawing_order()) arrange_single(cube);
}

void path::arrange_single(int i) {
  if (!gv_script->cube_have_player[i]) return;
  for (int j = 0; j < pawn_count; ++j)
    if (gv_script->player_cube_num[j] == i) player_obj[j]->bring_to_front();
}

}  // namespace ludo
