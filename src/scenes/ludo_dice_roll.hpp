#pragma once

#include <string>
#include <vector>

#include "platform/component.hpp"

namespace ludo {

// The rolling animation of a 2D dice: while its object is shown it flips through the
// tumbling pictures and rocks a little, so that the half second before the value appears
// reads as a throw. It runs on scaled time, so a paused match freezes the dice in mid-air.
class ludo_dice_roll : public platform::component {
 public:
  // The tumbling pictures, shown in turn.
  std::vector<std::string> frames;
  // How long each picture stays.
  float seconds_per_frame = 0.07f;
  // Largest tilt either way, in degrees.
  float rock_degrees = 12.0f;

  void update() override;
  // Its clock or countdown moves on in every frame it runs.
  bool keeps_time() const override { return true; }
  int execution_order() const override;

 private:
  float m_clock = 0.0f;
  std::size_t m_frame = 0;
};

}  // namespace ludo
