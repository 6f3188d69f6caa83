#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/scene.hpp"

namespace platform {

class nav_agent;

// Settings of the navigation mesh build, in world units.
struct nav_build_settings {
  float cell_size = 0.25f;
  float cell_height = 0.1f;
  float agent_height = 2.0f;
  float agent_radius = 0.4f;
  float agent_max_climb = 0.4f;
  float agent_max_slope = 45.0f;
};

// The scene's walkable world: geometry registered while the scene is built, one navigation
// mesh made from it when the first agent needs it (or on build()), a path query and a
// crowd that moves the agents once a frame. Recast and Detour stay behind this class.
class navigation_world final : public scene_service {
 public:
  explicit navigation_world(scene& s);
  ~navigation_world() override;

  // Adds walkable triangles (world space). Registered before the mesh is built.
  void add_walkable(const std::vector<glm::vec3>& vertices, const std::vector<int>& triangles);
  // A flat walkable rectangle at height y.
  void add_walkable_rect(glm::vec2 min_xz, glm::vec2 max_xz, float y = 0.0f);
  nav_build_settings settings;

  // Builds the mesh now; returns false (and logs why) when it cannot be made.
  bool build();
  bool built() const;
  // The nearest point of the mesh to `p`, within a few units; nothing when there is none.
  std::optional<glm::vec3> nearest_point(const glm::vec3& p) const;
  // Length of the path between two points along the mesh; nothing when there is no path.
  std::optional<float> path_length(const glm::vec3& from, const glm::vec3& to) const;

  // Moves the agents of the crowd.
  void update(float delta) override;

  // Used by nav_agent.
  void join(nav_agent& a);
  void leave(nav_agent& a);
  void set_destination(nav_agent& a, const glm::vec3& destination);
  float remaining_distance(const nav_agent& a) const;

  struct impl;

 private:
  scene& m_scene;
  std::unique_ptr<impl> m_impl;
};

// Walks its object over the scene's navigation mesh. Switched off (set_enabled(false)) it
// leaves the crowd and its object may be placed anywhere; switched on it joins the crowd at
// the nearest point of the mesh to where its object stands.
//
// An agent that cannot reach its destination, or makes no progress for `give_up_seconds`,
// is placed at its destination with one log line, so no caller waits for ever.
class nav_agent : public component {
 public:
  nav_agent() = default;
  ~nav_agent() override;

  float speed = 3.5f;
  float acceleration = 8.0f;
  // Degrees a second the object turns to face where it walks.
  float angular_speed = 720.0f;
  float radius = 0.5f;
  float height = 2.0f;
  float stopping_distance = 0.1f;
  float give_up_seconds = 4.0f;

  void set_enabled(bool on);
  bool is_enabled() const { return enabled; }
  // Snapped to the mesh. Without the agent switched on it is kept and used when it joins.
  void set_destination(const glm::vec3& p);
  const glm::vec3& destination() const { return m_destination; }
  bool has_destination() const { return m_has_destination; }
  // Distance left along the path to the destination; 0 once there or without one.
  float remaining_distance() const;
  glm::vec3 velocity() const { return m_velocity; }

  void start() override;

 private:
  friend class navigation_world;
  friend struct navigation_world::impl;
  navigation_world* world();
  int m_crowd_index = -1;
  glm::vec3 m_destination{0.0f};
  bool m_has_destination = false;
  glm::vec3 m_velocity{0.0f};
  float m_stuck_time = 0.0f;
  float m_best_remaining = 0.0f;
  float m_remaining = 0.0f;
};

}  // namespace platform
