#include "board3d/winner_d.hpp"

#include <cassert>

#include "board3d/board_layout.hpp"
#include "board3d/player_variables.hpp"
#include "board3d/record_refs.hpp"

namespace ludo {

namespace {
const glm::vec3 stage_spot{100.0f, 0.0f, 0.0f};
// 10 units in front of the stage spot and 8 above it.
const glm::vec3 stage_camera{100.0f, 8.0f, -10.0f};
}  // namespace

void winner_d::start() {
  assert(player_variable_object && Camera_object);
  script = player_variable_object->get<player_variables>();
  cam = Camera_object->get<platform::camera>();
  assert(script && cam);
}

void winner_d::update() {
  // Only while no roll is being played, so the winner is found once the last walk has
  // ended, not while the pawn is still on its way.
  if (script->winner == 0 && script->movestracer == 0) Check_winner();
  if (script->winner != 0 && !showing_winner) {
    if (winner_object) winner_object->set_active(true);
    if (firework_object) firework_object->set_active(true);
    show_winner();
    showing_winner = true;
    Camera_object->local_position = stage_camera;
    Camera_object->local_rotation = glm::vec3(0.0f);
    cam->viewport = {0.0f, 0.0f, 1.0f, 1.0f};
  }
}

void winner_d::Check_winner() {
  for (int seat = 0; seat < 4; ++seat) {
    bool all_home = true;
    for (int p = 4 * seat; p < 4 * seat + 4; ++p)
      all_home = all_home &&
                 script->player_position[static_cast<std::size_t>(p)] == board3d_layout::home_step;
    if (all_home) script->winner = seat + 1;
  }
}

void winner_d::show_winner() {
  const int i = script->winner - 1;
  if (i >= 0 && i < static_cast<int>(players.size()) && players[static_cast<std::size_t>(i)])
    players[static_cast<std::size_t>(i)]->local_position = stage_spot;
}

void winner_d::write_record(platform::record_writer& w) const {
  record_refs::ref(w, "player_variable_object", player_variable_object);
  record_refs::refs(w, "players", players);
  record_refs::ref(w, "Camera_object", Camera_object);
  record_refs::ref(w, "winner_object", winner_object);
  record_refs::ref(w, "firework_object", firework_object);
  record_refs::ref(w, "script", script);
  w.field("showing_winner", showing_winner);
  record_refs::ref(w, "cam", cam);
}

}  // namespace ludo
