#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Settings of the navigation mesh build, in world units (the slope in degrees).
struct nav_build_settings {
  float cell_size = 0.25f;
  float cell_height = 0.1f;
  float agent_height = 2.0f;
  float agent_radius = 0.4f;
  float agent_max_climb = 0.4f;
  float agent_max_slope = 45.0f;
};

// Walkable triangles in world space, the input of the build. A triangle facing down is
// turned over as it is added, since all that is added here is meant to be walked on.
struct nav_geometry {
  // x, y, z of each vertex.
  std::vector<float> vertices;
  // Three vertex indices a triangle.
  std::vector<int> triangles;

  void add(const std::vector<glm::vec3>& vertices, const std::vector<int>& triangles);
  // A flat rectangle at height y.
  void add_rect(glm::vec2 min_xz, glm::vec2 max_xz, float y = 0.0f);
  bool empty() const { return triangles.empty(); }
  int vertex_count() const { return static_cast<int>(vertices.size() / 3); }
  int triangle_count() const { return static_cast<int>(triangles.size() / 3); }
};

// The build's grid and its limits, in cells, as Recast takes them: worked out once from the
// settings and the geometry, for every back end.
struct nav_grid {
  float cell_size = 0.0f;
  float cell_height = 0.0f;
  float walkable_slope = 0.0f;
  int walkable_height = 0;
  int walkable_climb = 0;
  int walkable_radius = 0;
  int max_edge_length = 0;
  float max_simplification_error = 0.0f;
  int min_region_area = 0;
  int merge_region_area = 0;
  int max_verts_per_poly = 0;
  float detail_sample_distance = 0.0f;
  float detail_sample_max_error = 0.0f;
  // The bounds of the geometry, tall enough for an agent standing on top, and the grid's size
  // over them.
  glm::vec3 min{0.0f};
  glm::vec3 max{0.0f};
  int width = 0;
  int depth = 0;
  // The agent's own measures, for the runtime mesh.
  float agent_height = 0.0f;
  float agent_radius = 0.0f;
  float agent_max_climb = 0.0f;
};

nav_grid grid_for(const nav_geometry& geometry, const nav_build_settings& settings);

// The crowd sizes its placement box and neighbour grid from this; agents may be smaller.
constexpr float nav_crowd_agent_radius = 2.0f;

// A polygon of a mesh (0 is none), as the back end numbers them.
using nav_poly = std::uint64_t;

// A point on the mesh and the polygon it lies in.
struct nav_point {
  nav_poly poly = 0;
  glm::vec3 at{0.0f};
};

// What the crowd is told of an agent's body and pace.
struct crowd_agent_params {
  float radius = 0.5f;
  float height = 2.0f;
  float acceleration = 8.0f;
  float speed = 3.5f;
};

// An agent of the crowd as the crowd's last update left it.
struct crowd_agent_state {
  glm::vec3 position{0.0f};
  glm::vec3 velocity{0.0f};
  // The crowd has planned the path to the target it was asked for (Detour's valid target).
  bool path_planned = false;
  // The planned path stops short of the target (another island).
  bool partial = false;
  // The next corners of the planned path, nearest first, and whether the last of them is
  // the end of the path.
  std::vector<glm::vec3> corners;
  bool corners_reach_end = false;
  // Where the planned path ends.
  glm::vec3 target{0.0f};
};

// A built navigation mesh with its path query and its crowd, as one back end (Recast/Detour
// itself on the desktop, its web build in the browser) holds them. The agents' walks are
// worked out above this, once for every back end; a back end answers plain questions.
class nav_mesh {
 public:
  virtual ~nav_mesh() = default;

  // The crowd's capacity (crowd slots are 0 to this less 1).
  static constexpr int max_agents = 32;

  // The nearest point of the mesh to `p`, within a few units.
  virtual std::optional<nav_point> nearest(const glm::vec3& p) const = 0;
  // The straight corners of the polygon path from `from` to `to`, the first being `from`;
  // empty when no path is found. `reached` says whether the polygon path ends in `to`'s
  // polygon.
  virtual std::vector<glm::vec3> straight_path(const nav_point& from, const nav_point& to,
                                               bool& reached) const = 0;

  // A crowd slot for a new agent at `at` (a point of the mesh), or -1 when the crowd is full.
  virtual int add_agent(const glm::vec3& at, const crowd_agent_params& p) = 0;
  virtual void update_agent(int slot, const crowd_agent_params& p) = 0;
  virtual void remove_agent(int slot) = 0;
  virtual bool request_move(int slot, const nav_point& target) = 0;
  virtual bool request_velocity(int slot, const glm::vec3& velocity) = 0;
  virtual void reset_move(int slot) = 0;
  // Where the agent stands now, also between updates.
  virtual glm::vec3 agent_position(int slot) const = 0;
  // Moves the crowd by `delta` seconds.
  virtual void update(float delta) = 0;
  // The agent's state after the last update.
  virtual crowd_agent_state agent_state(int slot) const = 0;
};

// A mesh, or the reason there is none.
struct nav_build_result {
  std::unique_ptr<nav_mesh> mesh;
  std::string reason;
};

// Builds the mesh from the geometry: checks the input, then runs the back end's named steps.
// Touches nothing else: no scene, no log.
nav_build_result build_navmesh(const nav_geometry& geometry, const nav_build_settings& settings);
// The back end's own steps over the grid, given checked input; build_navmesh is the way in.
nav_build_result build_navmesh_steps(const nav_geometry& geometry, const nav_grid& grid);

// The length of the path between two mesh points along the mesh; nothing when there is no
// path or it ends more than half a unit short of `to`.
std::optional<float> path_length(const nav_mesh& mesh, const nav_point& from, const nav_point& to);

}  // namespace platform
