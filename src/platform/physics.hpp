#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <optional>

#include "platform/camera.hpp"
#include "platform/component.hpp"
#include "platform/scene.hpp"

namespace platform {

class box_collider;

struct ray_hit {
  object* hit = nullptr;
  glm::vec3 point{0.0f};
  float distance = 0.0f;
};

// The scene's collision world (Bullet's collision detection, no dynamics). Colliders are
// brought up to date with their objects' world transforms, and in or out of the world by
// whether they are switched on and their object is active, before every ray cast.
class collision_world final : public scene_service {
 public:
  explicit collision_world(scene& s);
  ~collision_world() override;

  // The nearest enabled collider that the ray meets within `max_distance`.
  std::optional<ray_hit> raycast(const ray& r, float max_distance = 1000.0f);

  void add(box_collider& c);
  void remove(box_collider& c);

  struct impl;

 private:
  void sync();
  scene& m_scene;
  std::unique_ptr<impl> m_impl;
};

// A box in its object's local space (centre and full size, scaled with the object) that
// ray casts can hit. Switched off through `enabled`, it is out of the world.
class box_collider : public component {
 public:
  box_collider() : component(true) {}
  box_collider(glm::vec3 c, glm::vec3 s) : component(true), center(c), size(s) {}
  ~box_collider() override;
  glm::vec3 center{0.0f};
  glm::vec3 size{1.0f};

  void awake() override;

 private:
  friend class collision_world;
  friend struct collision_world::impl;
  collision_world* m_world = nullptr;
  int m_slot = -1;
};

// The object hit by a ray from the scene's main camera through a canvas point (units, y
// up), or nothing.
std::optional<ray_hit> raycast_from_main_camera(engine& e, glm::vec2 canvas_point);

// Where a tap reaches a 3D object: the canvas point (units, y up) where the centre of its
// collider (what a ray cast hits) or, without one, its origin shows through the main
// camera; nothing when that is behind the camera or outside the camera's viewport. When
// another collider covers that centre, the first point higher up the box where a ray
// reaches this one, as a finger aims at the part of a body that shows.
std::optional<glm::vec2> tap_point(engine& e, const object& o);

}  // namespace platform
