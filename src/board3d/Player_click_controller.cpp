#include "board3d/Player_click_controller.hpp"

#include <cassert>
#include <string>

#include "board/bot_levels.hpp"
#include "board3d/Player_movement.hpp"
#include "board3d/board_layout.hpp"
#include "board3d/player_variables.hpp"
#include "board3d/record_refs.hpp"
#include "board3d/world_tap.hpp"
#include "platform/engine.hpp"

namespace ludo {

namespace {
constexpr int six = 6;
constexpr int bot_counter = 4;
constexpr int bot_random_picks = 50;
}  // namespace

void Player_click_controller::start() {
  assert(player_variable_object && player_movement_object);
  variable_script = player_variable_object->get<player_variables>();
  player_movement_script = player_movement_object->get<Player_movement>();
  assert(variable_script && player_movement_script);
  bot_level = bots::read_level(eng(), board3d_layout::bot_seat);
}

void Player_click_controller::update() {
  player_variables& pv = *variable_script;
  // Marking happens once per roll, in the first frame after the roll has finished.
  if (pv.dice_clicked == 1 && a == 0) {
    ShowPlayerCanMove();
    a = 1;
  }
  if (pv.dice_clicked == 0 && a == 1) a = 0;

  const auto pending = [&pv](int seat) {
    return pv.turn == seat && !pv.player_is_clicked && pv.dice_clicked == 1;
  };
  if (pending(board3d_layout::bot_seat) && pv.Number_of_players == 1)
    select_for_seat(bot_counter, 8, true);
  if (pending(0)) select_for_seat(0, 0, false);
  if (pending(1)) select_for_seat(1, 4, false);
  if (pending(2) && pv.Number_of_players != 1) select_for_seat(2, 8, false);
  if (pending(3)) select_for_seat(3, 12, false);
}

void Player_click_controller::select_for_seat(int m, int first, bool by_bot) {
  player_variables& pv = *variable_script;
  int& count = moves[static_cast<std::size_t>(m)];
  count = 0;
  int movable = first;
  for (int p = first; p < first + 4; ++p)
    if (pv.haveMoves[static_cast<std::size_t>(p)] == 1) {
      ++count;
      movable = p;
    }

  // The roll is given up, six or not, and the turn passes after the dice's delay.
  if (count == 0) {
    pv.change_turn = 1;
    pv.movestracer = 0;
    pv.dice_clicked = 0;
    ++m_given_up;
    return;
  }
  // A lone movable pawn needs no choice, not even from a human.
  if (count == 1) {
    choose(m, movable);
    return;
  }

  if (by_bot) {
    choose(m, bot_choice());
    return;
  }
  // Only the marked characters have their tap targets on, so the ray can only report one of
  // them; a tap anywhere else selects nothing and the seat keeps waiting.
  if (!input().pointer_pressed) return;
  const platform::object* hit = world_tap_hit(*this);
  if (!hit) return;
  for (int p = first; p < first + 4; ++p) {
    if (pv.haveMoves[static_cast<std::size_t>(p)] != 1) continue;
    if (hit->name() != board3d_layout::character_name(p)) continue;
    const bool first_of_other_seat = p % 4 == 0 && p >= 4;
    log(first_of_other_seat ? "ChaosKnightWarrior4 1 is clicked" : "arthur 1 is clicked");
    choose(m, p);
    return;
  }
}

void Player_click_controller::choose(int m, int pawn) {
  player_variables& pv = *variable_script;
  pv.player_is_clicked = true;
  pv.clicked_player = pawn;
  moves[static_cast<std::size_t>(m)] = 0;
  pv.dice_clicked = 0;
}

void Player_click_controller::ShowPlayerCanMove() {
  player_variables& pv = *variable_script;
  const int seat = pv.turn >= 1 && pv.turn <= 3 ? pv.turn : 0;
  const int r = pv.dice_value;
  for (int p = 4 * seat; p < 4 * seat + 4; ++p) {
    const int step = pv.player_position[static_cast<std::size_t>(p)];
    const bool may_move = step == 0 ? r == six : step + r <= board3d_layout::home_step;
    if (may_move) pv.haveMoves[static_cast<std::size_t>(p)] = 1;
  }
}

int Player_click_controller::bot_target(const player_variables& pv, int pawn) {
  const int target =
      Player_movement::get_cube_number(board3d_layout::bot_seat,
                                       pv.player_position[static_cast<std::size_t>(pawn)]) +
      pv.dice_value;
  return target >= 53 ? target - 52 : target;
}

bool Player_click_controller::bot_captures_at(const player_variables& pv, int target) {
  if (board3d_layout::is_safe_cube(target)) return false;
  for (int q = 0; q < 4; ++q)
    if (pv.player_position[static_cast<std::size_t>(q)] == target) return true;
  return false;
}

int Player_click_controller::bot_choice() {
  if (bot_level == bots::normal) return One_player_clicked_player();
  const player_variables& pv = *variable_script;
  bots::table t;
  for (int p = 0; p < 16; ++p) {
    t.step[static_cast<std::size_t>(p)] = pv.player_position[static_cast<std::size_t>(p)];
    t.cube[static_cast<std::size_t>(p)] =
        bots::track_cube(p / 4, pv.player_position[static_cast<std::size_t>(p)]);
  }
  // Against the computer the human sits at seat 0 and the computer across, at seat 2.
  t.playing = {true, false, true, false};
  const int seat = board3d_layout::bot_seat;
  const int pawn = bots::choose(bot_level, t, seat, pv.dice_value, random());
  if (pawn < 4 * seat || pawn >= 4 * seat + 4 || pv.haveMoves[static_cast<std::size_t>(pawn)] != 1)
    return One_player_clicked_player();
  return pawn;
}

int Player_click_controller::One_player_clicked_player() {
  const player_variables& pv = *variable_script;
  const int r = pv.dice_value;
  const auto movable = [&pv](int p) { return pv.haveMoves[static_cast<std::size_t>(p)] == 1; };
  const auto step_of = [&pv](int p) { return pv.player_position[static_cast<std::size_t>(p)]; };

  int count = 0;
  int last = 8;
  for (int p = 8; p < 12; ++p)
    if (movable(p)) {
      ++count;
      last = p;
    }
  if (count < 2) return last;

  // A capture first. On the shared track seat 0's route steps equal its cube numbers, so
  // comparing the target cube with seat 0's steps finds a lone human pawn there.
  for (int p = 8; p < 12; ++p) {
    if (!movable(p)) continue;
    const int target = bot_target(pv, p);
    log(std::to_string(target));
    if (bot_captures_at(pv, target)) return p;
  }

  // Half of the time a six brings a new pawn out.
  if (random().range(0, 2) == 1 && r == six)
    for (int p = 8; p < 12; ++p)
      if (movable(p) && step_of(p) == 0) return p;

  for (int p = 8; p < 12; ++p)
    if (movable(p) && step_of(p) >= 2) return p;

  for (int i = 0; i < bot_random_picks; ++i) {
    const int p = random().range(8, 12);
    if (movable(p)) return p;
  }
  return last;
}

void Player_click_controller::write_record(platform::record_writer& w) const {
  record_refs::ref(w, "player_variable_object", player_variable_object);
  record_refs::ref(w, "player_movement_object", player_movement_object);
  record_refs::ref(w, "variable_script", variable_script);
  record_refs::ref(w, "player_movement_script", player_movement_script);
  w.field("moves", record_refs::values(moves));
  w.field("a", a);
  w.field("bot_level", bot_level);
}

}  // namespace ludo
