#include "board3d/move.hpp"

#include <cassert>
#include <string>
#include <vector>

#include "board3d/Player_movement.hpp"
#include "board3d/board_layout.hpp"
#include "board3d/player_variables.hpp"
#include "board3d/record_refs.hpp"
#include "frontend/options.hpp"
#include "platform/engine.hpp"

namespace ludo {

namespace {
using board3d_layout::no_pawn;
constexpr float walk_arrival_margin = 0.2f;
constexpr float later_put_back_wait = 1.5f;
constexpr int six = 6;
// The safe squares eight steps after each start square have an arrival sound of their own.
bool sounds_on_arrival(int cube) { return cube == 9 || cube == 22 || cube == 35 || cube == 48; }
bool is_pawn(int p) { return p >= 0 && p < 16; }
std::size_t idx(int p) { return static_cast<std::size_t>(p); }
}  // namespace

void move::start() {
  assert(player_variable_object && Player_movement_object);
  script = player_variable_object->get<player_variables>();
  Player_movement_script = Player_movement_object->get<Player_movement>();
  m_Agent = game_object().get<platform::nav_agent>();
  if (player_number < 12) animator = game_object().get<platform::animator>();
  m_tap_target = game_object().get<platform::box_collider>();
  assert(script && Player_movement_script && m_Agent && is_pawn(player_number));
}

void move::set_parameter(const char* name, bool value) {
  if (animator) animator->set_bool(name, value);
}

void move::update() {
  player_variables& pv = *script;

  if (isWalking && cc == 0) {
    if (running_audio) running_audio->play();
    cc = 1;
  }
  if (!isWalking && cc == 1) {
    if (running_audio) running_audio->stop();
    cc = 0;
  }

  // Every character's countdown runs while any put-back is pending, but only the captured
  // one acts on it.
  if (pv.reset_position != no_pawn) wait -= delta_time() * options::speed_factor(eng());
  if (wait < 0.0f && pv.reset_position == player_number) {
    wait = later_put_back_wait;
    reset_killed_player_position(pv.reset_position);
    pv.player_position[idx(player_number)] = 0;
    pv.reset_position = no_pawn;
  }

  if (player_number == pv.killed_player) {
    isKilled = pv.killed;
    if (pv.killed) set_parameter("killed", true);
  }
  if (pv.killed_player == no_pawn) {
    pv.killed = false;
    isKilled = false;
    set_parameter("killed", false);
  }

  if (m_tap_target) m_tap_target->enabled = pv.haveMoves[idx(player_number)] == 1;

  if (haveNavMesh) arrive();
  if (player_number == pv.clicked_player) act_when_selected();

  if (pv.clicked_player == no_pawn && k == 0) {
    m_Agent->set_enabled(false);
    k = 1;
    haveNavMesh = false;
  }
}

void move::arrive() {
  player_variables& pv = *script;
  const float remaining = m_Agent->remaining_distance();

  if (running && remaining <= m_Agent->stopping_distance + walk_arrival_margin) {
    if (is_pawn(pv.clicked_player)) {
      const int step = pv.player_position[idx(pv.clicked_player)];
      if (step == board3d_layout::home_step && Last_step_audio) Last_step_audio->play();
      if (sounds_on_arrival(Player_movement::get_cube_number(pv.turn, step)) && Last_step_audio)
        Last_step_audio->play();
    }
    set_parameter("walk", false);
    isWalking = false;
    running = false;
    // With a capture pending the attack decides the turn instead.
    if (pv.killed_player == no_pawn && player_number == pv.clicked_player) {
      const int step = pv.player_position[idx(player_number)];
      // A six, or reaching home, rolls again.
      if (step != board3d_layout::home_step && pv.dice_value != six) pv.change_turn = 1;
      pv.movestracer = 0;
      if (pv.dice_value == six) pv.clicked_player = no_pawn;
    }
  }

  // The capture gives another roll: neither the turn nor the selection is touched, and the
  // dice ends the selection a second later.
  if (attack && m_Agent->is_navigation_finished()) {
    set_parameter("attack", false);
    attack = false;
    pv.reset_position = pv.killed_player;
    pv.killed_player = no_pawn;
    pv.movestracer = 0;
  }
}

void move::act_when_selected() {
  player_variables& pv = *script;
  m_Agent->set_enabled(true);
  haveNavMesh = true;
  int& step = pv.player_position[idx(player_number)];

  if (pv.movestracer >= 1 && !running && pv.killed_player == no_pawn) {
    check_killed_player();
    running = true;
    const bool capture = pv.killed_player != no_pawn;
    set_parameter("walk", true);
    isWalking = true;
    // Out of the yard is one step onto the start square; a capture stops one square short.
    const int steps = step == 0 ? 1 : pv.dice_value - (capture ? 1 : 0);
    const glm::vec3 destination = Player_movement_script->get_player_movement_coordinates(steps);
    // The walk keeps to the pawn's own route, square by square, as a piece moves on a board:
    // never across a rival's yard or home column, never cutting a corner of the cross.
    std::vector<glm::vec3> way = Player_movement::route_squares(pv.turn, step, steps);
    if (way.empty()) {
      m_Agent->set_destination(destination);
    } else {
      way.back() = destination;
      m_Agent->set_path(way);
    }
    step += steps;
  }

  if (pv.movestracer >= 1 && !attack && pv.killed_player != no_pawn && !running) {
    if (attack_audio) attack_audio->play();
    attack = true;
    pv.killed = true;
    set_parameter("attack", true);
    m_Agent->set_destination(Player_movement_script->get_player_movement_coordinates(1));
    step += 1;
  }

  k = 0;
}

void move::check_killed_player() {
  player_variables& pv = *script;
  log("check killed player script run");
  const int step = pv.player_position[idx(player_number)];
  const int target_step = pv.dice_value == six && step == 0 ? 1 : step + pv.dice_value;
  const int target = Player_movement::get_cube_number(pv.turn, target_step);
  const auto cube_of = [&pv](int q) {
    return Player_movement::get_cube_number(q / 4, pv.player_position[idx(q)]);
  };
  // The mover still stands on its old cube, so it is not counted.
  int n = 0;
  for (int q = 0; q < 16; ++q) n += cube_of(q) == target;
  log(std::to_string(n));
  // Two or more pawns on a square are never captured; the mover joins them.
  if (n != 1 || board3d_layout::is_safe_cube(target)) return;
  for (int q = 0; q < 16; ++q)
    if (cube_of(q) == target && q / 4 != pv.turn) pv.killed_player = q;
}

void move::reset_killed_player_position(int number) {
  if (!is_pawn(number)) return;
  const board3d_layout::yard_spot& spot = board3d_layout::yard_spots[idx(number)];
  game_object().local_position = {spot.x, 0.0f, spot.z};
  game_object().local_rotation = {0.0f, spot.facing, 0.0f};
}

void move::write_record(platform::record_writer& w) const {
  record_refs::ref(w, "player_variable_object", player_variable_object);
  record_refs::ref(w, "Player_movement_object", Player_movement_object);
  record_refs::ref(w, "script", script);
  record_refs::ref(w, "Player_movement_script", Player_movement_script);
  record_refs::ref(w, "animator", animator);
  record_refs::ref(w, "m_Agent", m_Agent);
  w.field("player_number", player_number);
  w.field("k", k);
  w.field("haveNavMesh", haveNavMesh);
  w.field("isWalking", isWalking);
  w.field("running", running);
  w.field("attack", attack);
  w.field("isKilled", isKilled);
  record_refs::sound(w, "running_audio", running_audio);
  record_refs::sound(w, "attack_audio", attack_audio);
  record_refs::sound(w, "Last_step_audio", Last_step_audio);
  w.field("cc", cc);
  w.field("wait", wait);
}

}  // namespace ludo
