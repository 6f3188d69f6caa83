#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/handle.hpp"
#include "platform/nav_mesh.hpp"
#include "platform/scene.hpp"

namespace platform {

class nav_agent;

// Names an agent's record in its navigation world (see handle).
struct nav_agent_tag;
using nav_agent_id = handle<nav_agent_tag>;

// The scene's walkable world: geometry registered while the scene is built, one navigation
// mesh made from it when the first agent or query needs it (or on build()), a path query and
// a crowd that moves the agents once a frame. Every agent's walk is kept here, in its record;
// the agent component is the game's way to ask for and about it.
//
// The crowd neither separates agents nor steers them round each other: pawns may share a
// square. When the mesh cannot be made, the reason is logged once and every agent is placed
// at its destination instead of walking.
class navigation_world final : public scene_service {
 public:
  explicit navigation_world(scene& s);
  ~navigation_world() override;

  // Adds walkable triangles (world space). Registered before the mesh is built; geometry
  // added later is logged and ignored.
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

  // The agents' records, by handle. A stale handle (its agent removed) is refused with a
  // log line: commands do nothing, questions answer as for an agent with no walk.
  nav_agent_id add_agent(nav_agent& owner);
  void remove_agent(nav_agent_id id);
  bool valid(nav_agent_id id) const;
  // Into the crowd at the nearest point of the mesh to where the agent stands, or out of it.
  void join(nav_agent_id id);
  void leave(nav_agent_id id);
  void set_destination(nav_agent_id id, const glm::vec3& destination);
  void set_path(nav_agent_id id, const std::vector<glm::vec3>& corners);
  float remaining_distance(nav_agent_id id) const;
  bool is_navigation_finished(nav_agent_id id) const;
  bool is_target_reachable(nav_agent_id id) const;
  bool has_destination(nav_agent_id id) const;
  glm::vec3 destination(nav_agent_id id) const;
  glm::vec3 velocity(nav_agent_id id) const;

  struct impl;

 private:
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
  glm::vec3 destination() const;
  // A destination was given; it stays set after arrival.
  bool has_destination() const;
  // Distance left along the path to the destination, true from the call after
  // set_destination on; 0 once there or without a walk. For an agent not in the crowd it is
  // the straight distance to a destination it keeps for when it joins.
  float remaining_distance() const;
  // The walk is over: what is left of it is within the stopping distance.
  bool is_navigation_finished() const;
  // The latest destination is one a walk reaches: false once the agent had to be placed there
  // instead (no way to it, or no progress for its give-up time).
  bool is_target_reachable() const;
  glm::vec3 velocity() const;
  // The agent's record in the world; the default handle until it first uses the world.
  nav_agent_id id() const { return m_id; }

  void start() override;

 private:
  friend class navigation_world;
  navigation_world& world();
  // Called by the world as it goes, so that the agent does not reach back into it.
  void detach() {
    m_world = nullptr;
    m_id = {};
  }
  // The scene's world, once the agent has used it; the scene's services outlive its
  // components, so the destructor can still remove the agent's record.
  navigation_world* m_world = nullptr;
  nav_agent_id m_id;
};

}  // namespace platform
