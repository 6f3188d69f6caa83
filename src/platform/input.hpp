#pragma once

#include <glm/glm.hpp>

namespace platform {

// What the player did in this frame.
class input_state {
 public:
  // The back key (Escape, the Android back key) went down in this frame.
  bool back_pressed = false;
  // The primary pointer (mouse button, first finger) went down / up in this frame.
  bool pointer_pressed = false;
  bool pointer_released = false;
  bool pointer_held = false;
  // Pointer position in canvas units (y upward) and in window pixels (y downward).
  glm::vec2 pointer_position{0.0f};
  glm::vec2 pointer_screen{0.0f};

  void begin_frame() {
    back_pressed = false;
    pointer_pressed = false;
    pointer_released = false;
  }
};

}  // namespace platform
