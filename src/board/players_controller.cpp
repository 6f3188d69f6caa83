#include "board/players_controller.hpp"

#include <cassert>
#include <limits>

#include "board/bot_levels.hpp"
#include "board/execution_orders.hpp"
#include "board/game_controller.hpp"
#include "board/game_variables.hpp"
#include "board/path.hpp"
#include "platform/engine.hpp"

namespace ludo {

namespace {
constexpr int pawn_count = 16;
// Movable pawns are shown larger, so that the player sees at once which ones can be tapped.
constexpr glm::vec3 enlarged_scale(1.2f, 1.2f, 1.0f);
}  // namespace

void players_controller::start() {
  gc_script = find<game_controller>();
  gv_script = find<game_variables>();
  path_script = find<path>();
  assert(gc_script && gv_script && path_script);
  deactivate_player_click();
}

int players_controller::execution_order() const { return match_order::selection; }

void players_controller::write_record(platform::record_writer& w) const {
  w.field("single_move_player", single_move_player);
  w.field("size_index", size_index);
}

void players_controller::update() {
  if (!gc_script->diceRolled) return;
  activate_player_click();
  path_script->player_to_show_correct();
  const int movable = gc_script->num_of_movable_player;
  if (movable == 1) {
    // A single choice is no choice: human and bot alike move it without a tap.
    player_clicked(single_move_player);
  } else if (movable >= 2 && gv_script->is_player_is_bot[gv_script->turn]) {
    player_clicked(bot_choice());
  } else if (movable == 0) {
    gc_script->no_player_to_move = true;
  }
  gc_script->diceRolled = false;
}

bool players_controller::can_move(int i) {
  const int r = gv_script->player_pos[i];
  const int d = gv_script->dice_Value;
  // Only a six brings a pawn out of its yard; on the route the home cube must be reached by
  // exact count, and a finished pawn never moves again.
  const bool yes = r == 0 ? d == 6 : r + d <= 57;
  if (yes) single_move_player = i;
  return yes;
}

void players_controller::activate_player_click() {
  gc_script->activate_player_click = true;
  for (int i = 0; i < pawn_count; ++i) {
    if (i / 4 != gv_script->turn) continue;
    if (!can_move(i)) continue;
    if (i < static_cast<int>(player_btn.size()) && player_btn[i]) player_btn[i]->set_enabled(true);
    gc_script->num_of_movable_player += 1;
    gv_script->player_have_move[i] = true;
  }
  resize_players();
}

void players_controller::resize_players() {
  size_index = 0;
  for (int i = 0; i < pawn_count; ++i) {
    if (!gv_script->player_have_move[i]) continue;
    assert(size_index < static_cast<int>(original_size_of_player.size()));
    original_size_of_player[size_index] = player_obj[i]->local_scale;
    ++size_index;
    player_obj[i]->local_scale = enlarged_scale;
  }
}

void players_controller::deactivate_player_click() {
  for (platform::button* b : player_btn)
    if (b) b->set_enabled(false);
}

void players_controller::player_clicked(int player_num) {
  const int n = player_num;
  // Leaving the yard takes the pawn onto its start cube only; the rest of the six is lost.
  if (gv_script->player_pos[n] == 0 && gv_script->dice_Value == 6) gv_script->toMove = 1;
  gc_script->playerClicked = true;
  gv_script->clicked_player = n;
  player_obj[n]->bring_to_front();
  deactivate_player_click();
  gc_script->activate_player_click = false;
  // The cursor walks the pawns in the order they were saved, the chosen one included, so
  // each pawn gets back its own scale, a stacked one too.
  size_index = 0;
  for (int i = 0; i < pawn_count; ++i) {
    if (i == n) {
      ++size_index;
    } else if (gv_script->player_have_move[i]) {
      assert(size_index < static_cast<int>(original_size_of_player.size()));
      player_obj[i]->local_scale = original_size_of_player[size_index];
      ++size_index;
      gv_script->player_have_move[i] = false;
    }
  }
}

bots::table players_controller::table_in_view() const {
  bots::table t;
  t.step = gv_script->player_pos;
  t.cube = gv_script->player_cube_num;
  t.playing = gv_script->is_player_playing;
  return t;
}

int players_controller::bot_choice() {
  const int seat = gv_script->turn;
  const int level = seat >= 0 && seat < 4 ? gv_script->bot_level[seat] : bots::normal;
  // Normal is the score table as it always was, on the match state itself.
  if (level == bots::normal) return AI_player_click();
  const int pawn = bots::choose(level, table_in_view(), seat, gv_script->dice_Value, random());
  // The levels see the same movable pawns as the selection marked; should they ever differ,
  // the score table decides rather than a pawn that cannot move.
  if (pawn < 0 || !gv_script->player_have_move[pawn]) return AI_player_click();
  return pawn;
}

int players_controller::AI_player_click() {
  int chosen = 0;
  int best = std::numeric_limits<int>::min();
  for (int p = 0; p < pawn_count; ++p) {
    if (!gv_script->player_have_move[p]) continue;
    const int s = get_player_score(p);
    // Strictly greater: equal scores keep the lower pawn number.
    if (s > best) {
      best = s;
      chosen = p;
    }
  }
  return chosen;
}

int players_controller::get_player_score(int p) {
  const int r = gv_script->player_pos[p];
  const int d = gv_script->dice_Value;
  const int t = r + d;
  const auto on_safe_step = [](int step) {
    return step == 9 || step == 14 || step == 22 || step == 27 || step == 35 || step == 40 ||
           step == 48;
  };
  if (r == 0) return d == 6 ? 300 : 0;
  if (t == 57) return 500;
  if (t >= 52 && t <= 56) return 1000;
  // Leaving a safe cube exposes the pawn; the start cube is not counted, so that pawns
  // fresh out of the yard move on.
  if (on_safe_step(r)) return -100;
  if (on_safe_step(t)) return 400;
  if (can_kill_player(p)) return 200;
  return 0;
}

bool players_controller::can_kill_player(int p) {
  const int t = gv_script->player_pos[p] + gv_script->dice_Value;
  if (is_protected_place(t)) return false;
  const int c = path_num(p, t, p / 4);
  int count = 0;
  for (int j = 0; j < pawn_count; ++j)
    if (gv_script->player_cube_num[j] == c) ++count;
  if (count != 1) return false;
  for (int j = 0; j < pawn_count; ++j)
    if (j / 4 != gv_script->turn && gv_script->player_cube_num[j] == c) return true;
  return false;
}

int players_controller::path_num(int /*player_num*/, int pos, int turn) const {
  return path::cube_of(turn, pos);
}

bool players_controller::is_protected_place(int pos) const {
  return pos > 51 || pos == 1 || pos == 9 || pos == 14 || pos == 22 || pos == 27 || pos == 35 ||
         pos == 40 || pos == 48;
}

}  // namespace ludo
