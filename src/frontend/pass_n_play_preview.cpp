/*
 * Every frame, works out from the launcher's n_o_p which seats play, shows those and spaces them
 * evenly about x = 0.
 */
#include "frontend/pass_n_play_preview.hpp"

namespace ludo {

bool pass_n_play_preview::seat_plays(int seat, int players) {
  switch (players) {
    case 1:
    case 2:
      return seat == 0 || seat == 2;
    case 3:
      return seat <= 2;
    case 4:
      return seat >= 0 && seat <= 3;
    default:
      return false;
  }
}

void pass_n_play_preview::update() {
  if (!launcher) return;
  int shown = 0;
  for (int seat = 0; seat < 4; ++seat) shown += seat_plays(seat, launcher->n_o_p);
  // The seats that play stand side by side, centred on the panel.
  int place = 0;
  for (int seat = 0; seat < 4; ++seat) {
    platform::object* o = seat_obj[seat];
    if (!o) continue;
    const bool plays = seat_plays(seat, launcher->n_o_p);
    o->set_active(plays);
    // At the default spacing, three seats land at -140, 0 and 140, two at -70 and 70.
    if (plays) o->local_position.x = spacing * (static_cast<float>(place++) - (shown - 1) / 2.0f);
  }
}

}  // namespace ludo
