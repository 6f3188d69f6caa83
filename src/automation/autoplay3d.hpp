#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <optional>

namespace platform {
class engine;
}  // namespace platform

namespace ludo {

// Plays the human seats of a 3D match as a person would: it taps the die of a human seat
// when it may roll and, when a human seat must choose among its marked characters, taps one
// of them, both through the real ray cast (the pointer pressed where the object shows).
class autoplayer3d {
 public:
  explicit autoplayer3d(platform::engine& e);
  ~autoplayer3d();
  autoplayer3d(const autoplayer3d&) = delete;
  autoplayer3d& operator=(const autoplayer3d&) = delete;

  // Decides what the player does before the next frame and injects the tap, if any. Outside
  // a 3D match it does nothing.
  void play();
  // The current 3D match has a winner.
  bool has_winner();
  // The canvas point to tap now, if any (for tests).
  std::optional<glm::vec2> next_tap();

 private:
  class view;
  platform::engine& m_engine;
  std::unique_ptr<view> m_view;
};

}  // namespace ludo
