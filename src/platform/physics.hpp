#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <optional>

#include "platform/camera.hpp"
#include "platform/component.hpp"
#include "platform/handle.hpp"
#include "platform/scene.hpp"

namespace platform {

class box_collider;

// Names a collider's slot in its collision world (see handle).
struct collider_tag;
using collider_id = handle<collider_tag>;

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

  // The colliders' slots, by handle. A stale handle (its collider removed) is refused with a
  // log line and changes nothing.
  collider_id add(box_collider& c);
  void remove(collider_id id);
  bool valid(collider_id id) const;
  // The collider a handle names; nullptr, with the log line, for a stale one.
  box_collider* get(collider_id id) const;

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

  // The collider's slot in the world; the default handle until it wakes.
  collider_id id() const { return m_id; }

  void awake() override;

 private:
  friend class collision_world;
  // Called by the world as it goes, so that the collider does not reach back into it.
  void detach() {
    m_world = nullptr;
    m_id = {};
  }
  collision_world* m_world = nullptr;
  collider_id m_id;
};

// The object hit by a ray from the scene's main camera through a canvas point (units, y
// up), or nothing.
std::optional<ray_hit> raycast_from_main_camera(engine& e, glm::vec2 canvas_point);

// Where a tap reaches a 3D object: the canvas point (units, y up) where the centre of its
// collider (what a ray cast hits) or, without one, its origin shows through the main
// camera; nothing when that is behind the camera or outside the camera's viewport. When
// another collider or a control of the canvas covers that centre, the first point higher up
// the box that a tap reaches, as a finger aims at the part of a body that shows; where
// nothing of it can be reached, the centre still.
std::optional<glm::vec2> tap_point(engine& e, const object& o);
// The same point, only when a tap there reaches the object: no control of the canvas over
// it (the canvas takes a tap first) and, with its collider on, the ray hits it. Nothing
// when every part of it that shows is covered: a person waits until it shows again.
std::optional<glm::vec2> reachable_tap_point(engine& e, const object& o);

}  // namespace platform
