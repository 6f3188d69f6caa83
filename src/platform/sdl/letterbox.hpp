#pragma once

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

#include "platform/backend.hpp"

namespace platform {

// Where the 720 x 1280 canvas sits in a window: scaled uniformly to the largest size that
// fits, centred, with bars on the two sides that are left over. The offset is rounded to
// whole pixels so that text drawn at its own pixel size stays sharp.
struct letterbox {
  // Pixels per canvas unit.
  float scale = 1.0f;
  // The canvas rectangle in window pixels, y downward from the window's top left.
  glm::vec2 offset{0.0f};
  glm::vec2 extent{canvas_width, canvas_height};

  static letterbox fit(glm::vec2 window_size) {
    letterbox l;
    if (window_size.x <= 0 || window_size.y <= 0) return l;
    l.scale = std::min(window_size.x / canvas_width, window_size.y / canvas_height);
    l.extent = {std::round(canvas_width * l.scale), std::round(canvas_height * l.scale)};
    l.offset = {std::floor((window_size.x - l.extent.x) / 2),
                std::floor((window_size.y - l.extent.y) / 2)};
    return l;
  }

  glm::vec2 window_to_canvas(glm::vec2 p) const {
    return {(p.x - offset.x) / extent.x * canvas_width,
            canvas_height - (p.y - offset.y) / extent.y * canvas_height};
  }
  glm::vec2 canvas_to_window(glm::vec2 c) const {
    return {offset.x + c.x / canvas_width * extent.x,
            offset.y + (canvas_height - c.y) / canvas_height * extent.y};
  }
};

}  // namespace platform
