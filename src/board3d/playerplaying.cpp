#include "board3d/playerplaying.hpp"

#include <cassert>

#include "board3d/player_variables.hpp"
#include "board3d/record_refs.hpp"
#include "platform/navigation.hpp"

namespace ludo {

namespace {
// Route step of a pawn whose seat is not in play: no cube has this number.
constexpr int off_board_step = 150;
const glm::vec3 character_parking{-50.0f, 0.0f, 0.0f};
const glm::vec3 seat1_dice_parking{1200.0f, 20.0f, 20.0f};
const glm::vec3 seat3_dice_parking{120.0f, 20.0f, 20.0f};
}  // namespace

player_variables* playerplaying::script = nullptr;

playerplaying::~playerplaying() {
  if (script == m_shared) script = nullptr;
}

void playerplaying::start() {
  assert(player_variables_object);
  script = player_variables_object->get<player_variables>();
  m_shared = script;
  assert(script);
}

void playerplaying::update() {
  // The countdown stops once it is well past zero, so it never runs away over a long match.
  if (t > -1.0f) t -= delta_time();
  if (a == 0 && t <= 0.0f) {
    manageplayers(script->Number_of_players);
    a = 1;
  }
}

void playerplaying::manageplayers(int players) {
  const auto park = [this](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to && i < obj.size(); ++i) {
      if (!obj[i]) continue;
      // The agent goes off first: an agent that is on would pull its character back onto
      // the navigation mesh.
      if (auto* agent = obj[i]->get<platform::nav_agent>()) agent->set_enabled(false);
      obj[i]->local_position = character_parking;
    }
  };
  if (players == 1 || players == 2) {
    for (int p : {4, 5, 6, 7, 12, 13, 14, 15}) script->player_position[p] = off_board_step;
    park(0, 8);
    if (dice.size() > 0 && dice[0]) dice[0]->local_position = seat1_dice_parking;
    if (dice.size() > 1 && dice[1]) dice[1]->local_position = seat3_dice_parking;
  } else if (players == 3) {
    for (int p : {12, 13, 14, 15}) script->player_position[p] = off_board_step;
    park(4, 8);
    if (dice.size() > 1 && dice[1]) dice[1]->local_position = seat3_dice_parking;
  }
}

void playerplaying::write_record(platform::record_writer& w) const {
  record_refs::ref(w, "player_variables_object", player_variables_object);
  record_refs::ref(w, "script", script);
  record_refs::refs(w, "obj", obj);
  w.field("a", a);
  w.field("t", t);
  record_refs::refs(w, "dice", dice);
}

}  // namespace ludo
