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
  for (int seat = 0; seat < 4; ++seat)
    if (seat_obj[seat]) seat_obj[seat]->set_active(seat_plays(seat, launcher->n_o_p));
}

}  // namespace ludo
