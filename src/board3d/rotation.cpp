/*
 * Polls one pawn's entry in the shared match record every frame, showing and turning the marker
 * while it is 1 and hiding it otherwise.
 */
#include "board3d/rotation.hpp"

#include <cassert>

#include "board3d/player_variables.hpp"
#include "board3d/record_refs.hpp"
#include "platform/mesh.hpp"

namespace ludo {

namespace {
// Degrees a frame about each of the marker's own axes.
const glm::vec3 spin{5.0f, 5.0f, 5.0f};

void show_mesh(platform::object& o, bool on) {
  if (auto* m = o.get<platform::mesh_display>()) m->enabled = on;
}
}  // namespace

void rotation::start() {
  assert(player_variable_object);
  script = player_variable_object->get<player_variables>();
  assert(script && a >= 0 && a < 16);
}

void rotation::update() {
  if (script->haveMoves[static_cast<std::size_t>(a)] == 1) {
    if (b == 0) {
      show_mesh(game_object(), true);
      b = 1;
    }
    // The angle is kept while hidden, so the next showing carries on from it.
    game_object().local_rotation += spin;
  } else if (b == 1) {
    // Reached only after a showing, so a mesh that starts switched on is not hidden here before
    // then.
    b = 0;
    show_mesh(game_object(), false);
  }
}

void rotation::write_record(platform::record_writer& w) const {
  record_refs::ref(w, "player_variable_object", player_variable_object);
  record_refs::ref(w, "script", script);
  w.field("a", a);
  w.field("b", b);
}

}  // namespace ludo
