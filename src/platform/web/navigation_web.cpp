// The browser build's navigation back end: Recast/Detour's own web build, reached through
// navigation_glue.js, which runs the same mesh build steps as the desktop's
// (navigation_detour.cpp). The geometry crosses over once, at the build; the crowd's update
// and every agent's state cross once a frame. The agents' walks over it are worked out in
// navigation.cpp, as on the desktop.
#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/nav_mesh.hpp"

// navigation_glue.js
extern "C" {
int ludo_nav_build(const float* verts, int nverts, const int* tris, int ntris, float cs, float ch,
                   float walkable_slope, int walkable_height, int walkable_climb,
                   int walkable_radius, int max_edge_length, float max_simplification_error,
                   int min_region_area, int merge_region_area, int verts_per_poly,
                   float detail_sample_distance, float detail_sample_max_error, const float* bmin,
                   const float* bmax, int width, int depth, float agent_height, float agent_radius,
                   float agent_climb, int max_agents, float crowd_radius, char* why, int why_len);
void ludo_nav_free(int h);
std::uint32_t ludo_nav_nearest(int h, float x, float y, float z, float ex, float ey, float ez,
                               float* out);
int ludo_nav_straight_path(int h, std::uint32_t from_ref, float fx, float fy, float fz,
                           std::uint32_t to_ref, float tx, float ty, float tz, int max_path,
                           float* out, int max_corners, int* reached);
int ludo_nav_add_agent(int h, float x, float y, float z, float radius, float height,
                       float acceleration, float speed);
void ludo_nav_update_agent(int h, int idx, float radius, float height, float acceleration,
                           float speed);
void ludo_nav_remove_agent(int h, int idx);
int ludo_nav_request_move(int h, int idx, std::uint32_t ref, float x, float y, float z);
int ludo_nav_request_velocity(int h, int idx, float x, float y, float z);
void ludo_nav_reset_move(int h, int idx);
void ludo_nav_agent_position(int h, int idx, float* out);
void ludo_nav_update(int h, float dt, float* out, int max_agents);
}

namespace platform {

namespace {

using poly_ref = std::uint32_t;

// How far from a point the mesh is searched for its nearest point ("within a few units").
constexpr float k_snap_extents[3] = {3.0f, 3.0f, 3.0f};
constexpr int k_max_path_polys = 256;
constexpr int k_max_corners = 32;
// What the glue writes for each crowd slot (see ludo_nav_update).
constexpr int k_agent_stride = 28;
constexpr int k_crowd_corners = 4;
// Detour's values: an agent's target state, and a straight path corner's end flag.
constexpr int k_target_valid = 3;
constexpr int k_straightpath_end = 2;

glm::vec3 to_vec(const float* p) { return {p[0], p[1], p[2]}; }

class glue_mesh final : public nav_mesh {
 public:
  explicit glue_mesh(int handle) : m_handle(handle) {}
  ~glue_mesh() override { ludo_nav_free(m_handle); }

  std::optional<nav_point> nearest(const glm::vec3& p) const override {
    float out[3];
    const poly_ref ref = ludo_nav_nearest(m_handle, p.x, p.y, p.z, k_snap_extents[0],
                                          k_snap_extents[1], k_snap_extents[2], out);
    if (!ref) return std::nullopt;
    return nav_point{ref, to_vec(out)};
  }

  std::vector<glm::vec3> straight_path(const nav_point& from, const nav_point& to,
                                       bool& reached) const override {
    float corners[k_max_corners * 3];
    int got = 0;
    const int n =
        ludo_nav_straight_path(m_handle, static_cast<poly_ref>(from.poly), from.at.x, from.at.y,
                               from.at.z, static_cast<poly_ref>(to.poly), to.at.x, to.at.y, to.at.z,
                               k_max_path_polys, corners, k_max_corners, &got);
    std::vector<glm::vec3> out;
    for (int i = 0; i < n; ++i) out.push_back(to_vec(&corners[i * 3]));
    reached = got != 0;
    return out;
  }

  int add_agent(const glm::vec3& at, const crowd_agent_params& p) override {
    return ludo_nav_add_agent(m_handle, at.x, at.y, at.z, p.radius, p.height, p.acceleration,
                              p.speed);
  }
  void update_agent(int slot, const crowd_agent_params& p) override {
    ludo_nav_update_agent(m_handle, slot, p.radius, p.height, p.acceleration, p.speed);
  }
  void remove_agent(int slot) override { ludo_nav_remove_agent(m_handle, slot); }
  bool request_move(int slot, const nav_point& target) override {
    return ludo_nav_request_move(m_handle, slot, static_cast<poly_ref>(target.poly), target.at.x,
                                 target.at.y, target.at.z) != 0;
  }
  bool request_velocity(int slot, const glm::vec3& v) override {
    return ludo_nav_request_velocity(m_handle, slot, v.x, v.y, v.z) != 0;
  }
  void reset_move(int slot) override { ludo_nav_reset_move(m_handle, slot); }
  glm::vec3 agent_position(int slot) const override {
    float at[3];
    ludo_nav_agent_position(m_handle, slot, at);
    return to_vec(at);
  }
  void update(float delta) override {
    ludo_nav_update(m_handle, delta, m_slots.data(), max_agents);
  }

  // From the slot's share of what the last update wrote: active, position (3), velocity (3),
  // target state, corner count, corner flags (4), corners (4 x 3), target (3). The crowd
  // gives its next four corners only; the rest of the way is worked out above.
  crowd_agent_state agent_state(int slot) const override {
    const float* ag = &m_slots[static_cast<std::size_t>(slot) * k_agent_stride];
    crowd_agent_state s;
    s.position = to_vec(ag + 1);
    s.velocity = to_vec(ag + 4);
    s.path_planned = static_cast<int>(ag[7]) == k_target_valid;
    s.target = to_vec(ag + 25);
    const int n = std::min(static_cast<int>(ag[8]), k_crowd_corners);
    for (int i = 0; i < n; ++i) s.corners.push_back(to_vec(ag + 13 + i * 3));
    s.corners_reach_end = n > 0 && (static_cast<int>(ag[9 + n - 1]) & k_straightpath_end);
    return s;
  }

 private:
  int m_handle;
  // Every crowd slot's state as of the last update.
  std::vector<float> m_slots = std::vector<float>(max_agents * k_agent_stride, 0.0f);
};

}  // namespace

nav_build_result build_navmesh_steps(const nav_geometry& g, const nav_grid& grid) {
  char why[256] = {};
  const int handle = ludo_nav_build(
      g.vertices.data(), g.vertex_count(), g.triangles.data(), g.triangle_count(), grid.cell_size,
      grid.cell_height, grid.walkable_slope, grid.walkable_height, grid.walkable_climb,
      grid.walkable_radius, grid.max_edge_length, grid.max_simplification_error,
      grid.min_region_area, grid.merge_region_area, grid.max_verts_per_poly,
      grid.detail_sample_distance, grid.detail_sample_max_error, &grid.min.x, &grid.max.x,
      grid.width, grid.depth, grid.agent_height, grid.agent_radius, grid.agent_max_climb,
      nav_mesh::max_agents, nav_crowd_agent_radius, why, sizeof why);
  if (!handle) return {nullptr, why};
  return {std::make_unique<glue_mesh>(handle), {}};
}

}  // namespace platform
