#include "board3d/show_win.hpp"

#include <cassert>

#include "board3d/player_variables.hpp"
#include "board3d/record_refs.hpp"
#include "platform/engine.hpp"

namespace ludo {

namespace {
constexpr float draw_interval = 0.2f;
}  // namespace

void show_win::start() {
  assert(player_variable_object);
  script = player_variable_object->get<player_variables>();
  assert(script);
}

void show_win::update() {
  // Before there is a winner the countdown keeps falling, so the first draw comes in the
  // first frame with a winner.
  t -= delta_time();
  if (t <= 0.0f && script->winner != 0) {
    // Two chances in five every 0.2 s: bursts at uneven moments.
    const int r = random().range(0, 5);
    if ((r == 1 || r == 2) && fire_work_audio) fire_work_audio->play();
    t = draw_interval;
  }
}

void show_win::write_record(platform::record_writer& w) const {
  record_refs::ref(w, "player_variable_object", player_variable_object);
  record_refs::ref(w, "script", script);
  record_refs::sound(w, "fire_work_audio", fire_work_audio);
  w.field("t", t);
}

}  // namespace ludo
