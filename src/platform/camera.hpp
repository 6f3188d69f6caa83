#pragma once

#include <glm/glm.hpp>
#include <optional>

#include "platform/component.hpp"

namespace platform {

// A half line in world units; `direction` is normalised.
struct ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};
};

// A perspective camera on its object. With no rotation it looks along +z with y up and +x
// to the right of the picture (the board's own convention: seat 0's corner, at negative x
// and z, shows at the bottom left to a camera on the negative z side).
//
// The viewport is a rectangle in fractions of the screen, measured from the bottom left,
// and "the screen" is the 720 x 1280 canvas, so the letterbox is honoured by converting
// window points to canvas points first (backend::window_to_canvas).
class camera : public component {
 public:
  camera() : component(true) {}

  // Vertical field of view in degrees, clip planes in world units.
  float field_of_view = 60.0f;
  float near_plane = 0.3f;
  float far_plane = 500.0f;
  // x, y, width, height in fractions of the canvas, y upward.
  glm::vec4 viewport{0.0f, 0.0f, 1.0f, 1.0f};
  glm::vec4 clear_color{0.1f, 0.1f, 0.12f, 1.0f};
  // The scene's main camera: the one that is drawn and that taps go through.
  bool main = true;

  // The viewport in canvas units: x, y (bottom left), width, height.
  glm::vec4 viewport_canvas() const;
  float aspect() const;
  // World to camera space (camera at the origin, looking along +z, x right, y up).
  glm::mat4 view_matrix() const;
  // Camera space to clip space, depth -1..1 (GL's convention).
  glm::mat4 projection_matrix() const;

  // The ray from the camera through a canvas point (units, y up). Points outside the
  // viewport give nothing.
  std::optional<ray> ray_through_canvas(glm::vec2 canvas_point) const;
  // Where a world point shows on the canvas (units, y up); nothing when it lies behind the
  // camera.
  std::optional<glm::vec2> project_to_canvas(const glm::vec3& world) const;

  // The enabled main camera of the current scene, on an object active in the hierarchy.
  static camera* main_camera(const engine& e);
};

}  // namespace platform
