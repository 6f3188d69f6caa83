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
// mesh made from it when the first agent or query needs it (or on build()), a path query and
// a crowd that moves the agents once a frame. Recast and Detour stay behind this class.
//
// The crowd neither separates agents nor steers them round each other: pawns may share a
// square. When the mesh cannot be made, the reason is logged once and every agent is placed
// at its destination instead of walking.
class navigation_world final : public scene_service {
 public:
  explicit navigation_world(scene& s);
  ~navigation_world() override;

  // Adds walkable triangles (world space). Registered before the mesh is built; geometry
  // added later is logged and ignored. A triangle facing down is turned over, since all that
  // is registered here is meant to be walked on.
  void add_walkable(const std::vector<glm::vec3>& vertices, const std::vector<int>& triangles);
  // A flat walkable rectangle at height y.
  void add_walkable_rect(glm::vec2 min_xz, glm::vec2 max_xz, float y = 0.0f);
  nav_build_settings settings;

  // Builds the mesh now; returns false (and logs why) when it cannot be made. The build is
  // tried once: a later call returns the first outcome.
  bool build();
  bool built() const;
  // The nearest point of the mesh to `p`, within a few units; nothing when there is none.
  std::optional<glm::vec3> nearest_point(const glm::vec3& p) const;
  // Length of the path between the mesh points nearest to `from` and `to`; nothing when
  // there is no path or it ends more than half a unit short of `to`'s point.
  std::optional<float> path_length(const glm::vec3& from, const glm::vec3& to) const;

  // Moves the agents of the crowd by `delta` seconds of game time (nothing at 0), turns
  // them, and gives up on those that make no progress.
  void update(float delta) override;

  // Used by nav_agent.
  void join(nav_agent& a);
  void leave(nav_agent& a);
  void set_destination(nav_agent& a, const glm::vec3& destination);
  void set_path(nav_agent& a, const std::vector<glm::vec3>& corners);
  float remaining_distance(const nav_agent& a) const;

  struct impl;

 private:
  // Starts the walk of an agent of the crowd to its destination, or places it there.
  void start_walk(nav_agent& a);
  void place_at_destination(nav_agent& a);
  void arrive(nav_agent& a);
  // Steers an agent that walks given corners straight at its next one, for this frame.
  void steer_along_corners(nav_agent& a, float delta);

  scene& m_scene;
  std::unique_ptr<impl> m_impl;
};

// Walks its object over the scene's navigation mesh. Switched off (set_enabled(false)) it
// leaves the crowd, ends its walk, and its object may be placed anywhere; switched on it joins
// the crowd at the nearest point of the mesh to where its object stands (moving the object
// there). While it is in the crowd the world writes its object's world position every frame
// in which game time passes.
//
// A destination that cannot be reached (no mesh, off the mesh, on another island) is found
// out inside set_destination: the agent is placed there at once, with one log line, and the
// very next read of remaining_distance() is 0. An agent that makes no progress for
// `give_up_seconds` of game time is placed the same way. No caller waits for ever.
class nav_agent : public component {
 public:
  // Passive: the world moves the agent, so the frame loop has nothing to visit.
  nav_agent() : component(true) {}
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
  // A walk through `corners` in order, in straight lines from one to the next, ending at the
  // last, which becomes the destination: for walks that must keep to a way of their own
  // rather than the shortest one over the mesh. The remaining distance is the length left
  // along the corners; arrival, placing and giving up are those of set_destination.
  void set_path(const std::vector<glm::vec3>& corners);
  const glm::vec3& destination() const { return m_destination; }
  // A destination was given; it stays set after arrival.
  bool has_destination() const { return m_has_destination; }
  // Distance left along the path to the destination, true from the call after
  // set_destination on; 0 once there or without a walk. For an agent not in the crowd it is
  // the straight distance to a destination it keeps for when it joins.
  float remaining_distance() const;
  glm::vec3 velocity() const { return m_velocity; }

  void start() override;

 private:
  friend class navigation_world;
  friend struct navigation_world::impl;
  navigation_world* world();
  // The scene's world, once the agent has used it; the scene's services outlive its
  // components, so the destructor can still leave the crowd.
  navigation_world* m_world = nullptr;
  int m_crowd_index = -1;
  // Still on its way: cleared on arrival, on being placed, and on leaving the crowd.
  bool m_walking = false;
  glm::vec3 m_destination{0.0f};
  bool m_has_destination = false;
  // The corners still to pass on the way to m_destination (a walk of set_path), nearest
  // first; empty for a walk of set_destination.
  std::vector<glm::vec3> m_corners;
  std::size_t m_next_corner = 0;
  glm::vec3 m_velocity{0.0f};
  float m_stuck_time = 0.0f;
  float m_best_remaining = 0.0f;
  float m_remaining = 0.0f;
};

}  // namespace platform
