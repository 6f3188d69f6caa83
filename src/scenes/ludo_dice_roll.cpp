/*
 * Advances the pictures on a clock and derives the tilt from the picture number plus the clock's
 * fraction, so the rocking stays smooth between pictures.
 */
#include "scenes/ludo_dice_roll.hpp"

#include <cmath>

#include "board/execution_orders.hpp"
#include "platform/ui.hpp"

namespace ludo {

void ludo_dice_roll::update() {
  if (frames.empty()) return;
  m_clock += delta_time();
  if (m_clock >= seconds_per_frame) {
    // A long frame still advances one picture: at 0.07 a clock of 0.20 leaves 0.06.
    m_clock = std::fmod(m_clock, seconds_per_frame);
    m_frame = (m_frame + 1) % frames.size();
    if (auto* im = game_object().get<platform::image>()) im->sprite = frames[m_frame];
  }
  // A tilt that swings once per full turn of the pictures.
  const float phase = (static_cast<float>(m_frame) + m_clock / seconds_per_frame) /
                      static_cast<float>(frames.size());
  game_object().set_rotation_z(rock_degrees * std::sin(phase * 6.2831853f));
}

int ludo_dice_roll::execution_order() const { return match_order::presentation; }

}  // namespace ludo
