#include "platform/camera.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/backend.hpp"
#include "platform/engine.hpp"

namespace platform {

glm::vec4 camera::viewport_canvas() const {
  return {viewport.x * canvas_width, viewport.y * canvas_height, viewport.z * canvas_width,
          viewport.w * canvas_height};
}

float camera::aspect() const {
  const glm::vec4 v = viewport_canvas();
  return v.w > 0.0f ? v.z / v.w : 1.0f;
}

glm::mat4 camera::view_matrix() const {
  // A scaled camera object must not stretch the picture, so only its rotation and
  // position count.
  glm::mat4 m = game_object().world_matrix();
  for (int i = 0; i < 3; ++i) m[i] = glm::vec4(glm::normalize(glm::vec3(m[i])), 0.0f);
  return glm::inverse(m);
}

glm::mat4 camera::projection_matrix() const {
  // Left-handed: camera space looks along +z with +x to the right, as the world's objects
  // are laid out.
  return glm::perspectiveLH_NO(glm::radians(field_of_view), aspect(), near_plane, far_plane);
}

std::optional<ray> camera::ray_through_canvas(glm::vec2 canvas_point) const {
  const glm::vec4 v = viewport_canvas();
  if (v.z <= 0.0f || v.w <= 0.0f) return std::nullopt;
  const glm::vec2 local = (canvas_point - glm::vec2(v.x, v.y)) / glm::vec2(v.z, v.w);
  if (local.x < 0.0f || local.x > 1.0f || local.y < 0.0f || local.y > 1.0f) return std::nullopt;
  const glm::vec2 ndc = local * 2.0f - 1.0f;
  const glm::mat4 inverse = glm::inverse(projection_matrix() * view_matrix());
  glm::vec4 near_point = inverse * glm::vec4(ndc, -1.0f, 1.0f);
  glm::vec4 far_point = inverse * glm::vec4(ndc, 1.0f, 1.0f);
  near_point /= near_point.w;
  far_point /= far_point.w;
  ray r;
  r.origin = glm::vec3(near_point);
  r.direction = glm::normalize(glm::vec3(far_point - near_point));
  return r;
}

std::optional<glm::vec2> camera::project_to_canvas(const glm::vec3& world) const {
  const glm::vec4 clip = projection_matrix() * view_matrix() * glm::vec4(world, 1.0f);
  // The clip w is the depth in front of the camera; at or behind it there is no picture.
  if (clip.w <= 1e-6f) return std::nullopt;
  const glm::vec2 ndc = glm::vec2(clip) / clip.w;
  const glm::vec4 v = viewport_canvas();
  return glm::vec2(v.x, v.y) + (ndc + 1.0f) * 0.5f * glm::vec2(v.z, v.w);
}

camera* camera::main_camera(const engine& e) {
  for (camera* c : e.current_scene().find_all<camera>())
    if (c->enabled && c->main && c->game_object().active_in_hierarchy()) return c;
  return nullptr;
}

}  // namespace platform
