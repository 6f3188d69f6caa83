#pragma once

#include <array>

#include "frontend/loading_game.hpp"
#include "platform/component.hpp"
#include "platform/object.hpp"

namespace ludo {

// Shows, on the launcher's 3D pass-and-play panel, which characters will play for the number
// of players chosen: the 3D match has no other place that tells the players who is who.
class pass_n_play_preview : public platform::component {
 public:
  // Set in the scene: the launcher, and per seat the object of its portrait and name.
  loading_game* launcher = nullptr;
  std::array<platform::object*, 4> seat_obj{};
  // Canvas units between the centres of two seats shown side by side.
  float spacing = 140.0f;

  // Seats that play a 3D match of `players` humans: two play on opposite corners.
  static bool seat_plays(int seat, int players);

  void update() override;
};

}  // namespace ludo
