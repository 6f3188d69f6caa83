// The browser build's navigation: the same mesh build steps, queries and crowd settings as
// the desktop's (platform/navigation.cpp), on Recast/Detour's own web build, reached through
// navigation_glue.js. The geometry crosses over once, at the build; the crowd's update and
// every agent's state cross once a frame.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/engine.hpp"
#include "platform/navigation.hpp"

// navigation_glue.js
extern "C" {
int ludo_nav_build(const float* verts, int nverts, const int* tris, int ntris, float cs, float ch,
                   float agent_height, float agent_radius, float agent_climb, float agent_slope,
                   int max_agents, float crowd_radius, int verts_per_poly, char* why, int why_len);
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

// Enough for four seats of pawns and their keepers, with room to spare.
constexpr int k_max_agents = 32;
// The crowd sizes its placement box and neighbour grid from this; agents may be smaller.
constexpr float k_crowd_agent_radius = 2.0f;
// How far from a point the mesh is searched for its nearest point ("within a few units").
constexpr float k_snap_extents[3] = {3.0f, 3.0f, 3.0f};
// A path or a snapped destination that ends farther than this from the point asked for
// does not reach it.
constexpr float k_reach_tolerance = 0.5f;
// The remaining distance must shrink by this much to count as progress.
constexpr float k_progress_step = 0.05f;
// Below this speed (units a second) an agent keeps its heading: the direction of a
// vanishing velocity is noise.
constexpr float k_turn_min_speed = 0.1f;
constexpr int k_max_path_polys = 256;
constexpr int k_max_corners = 32;
// Detour's polygons have at most this many vertices (DT_VERTS_PER_POLYGON).
constexpr int k_verts_per_polygon = 6;
// What the glue writes for each crowd slot (see ludo_nav_update).
constexpr int k_agent_stride = 28;
constexpr int k_crowd_corners = 4;
// Detour's values: an agent's target state, and a straight path corner's end flag.
constexpr int k_target_valid = 3;
constexpr int k_straightpath_end = 2;
// A corner of a walk along given corners counts as passed once the agent is this close.
constexpr float k_corner_reached = 0.01f;
// While it walks along given corners an agent may turn at once: the corners are its way, and
// rounding them would take it off that way. Its own acceleration still sets how fast it gets
// going.
constexpr float k_corner_walk_acceleration = 1.0e4f;
// Below this remaining length a walk along corners slows down, as the crowd slows an agent
// coming to its destination, but not below this share of its speed.
constexpr float k_corner_slow_down_radii = 2.0f;
constexpr float k_corner_min_speed_share = 0.25f;

glm::vec3 to_vec(const float* p) { return {p[0], p[1], p[2]}; }

float horizontal_distance(const glm::vec3& a, const glm::vec3& b) {
  return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

// Length of the way from `from` over the corners still to pass to the destination.
float length_along_corners(const glm::vec3& from, const std::vector<glm::vec3>& corners,
                           std::size_t next, const glm::vec3& destination) {
  float length = 0.0f;
  glm::vec3 at = from;
  for (std::size_t i = next; i < corners.size(); ++i) {
    length += horizontal_distance(at, corners[i]);
    at = corners[i];
  }
  return length + horizontal_distance(at, destination);
}

}  // namespace

struct navigation_world::impl {
  std::vector<float> vertices;
  std::vector<int> triangles;
  bool attempted = false;
  // The glue's handle of the mesh, its query and the crowd; 0 until built.
  int handle = 0;
  // Every crowd slot's state as of the last update.
  std::vector<float> slots = std::vector<float>(k_max_agents * k_agent_stride, 0.0f);
  // The agent in each crowd slot, or nullptr.
  std::vector<nav_agent*> agents = std::vector<nav_agent*>(k_max_agents, nullptr);

  ~impl() {
    if (handle) ludo_nav_free(handle);
  }

  bool ready() const { return handle != 0; }

  // Builds on first need; the outcome of the one attempt stands for the life of the scene.
  bool ensure_built(scene& owner, const nav_build_settings& s) {
    if (attempted) return ready();
    attempted = true;
    const std::string why = build(s);
    if (!why.empty())
      owner.eng().log("nav: no navigation mesh for scene " + owner.name() + ": " + why +
                      "; agents will be placed at their destinations");
    return ready();
  }

  std::string build(const nav_build_settings& s) {
    if (triangles.empty()) return "no walkable geometry was registered";
    char why[256] = {};
    handle =
        ludo_nav_build(vertices.data(), static_cast<int>(vertices.size() / 3), triangles.data(),
                       static_cast<int>(triangles.size() / 3), s.cell_size, s.cell_height,
                       s.agent_height, s.agent_radius, s.agent_max_climb, s.agent_max_slope,
                       k_max_agents, k_crowd_agent_radius, k_verts_per_polygon, why, sizeof why);
    return handle ? std::string() : std::string(why);
  }

  poly_ref nearest(const glm::vec3& p, glm::vec3& on_mesh) const {
    float out[3];
    const poly_ref ref = ludo_nav_nearest(handle, p.x, p.y, p.z, k_snap_extents[0],
                                          k_snap_extents[1], k_snap_extents[2], out);
    if (ref) on_mesh = to_vec(out);
    return ref;
  }

  // Length of the straight path between two mesh points, or nothing when the polygon path
  // fails or stops short of `to`.
  std::optional<float> path_length(poly_ref from_ref, const glm::vec3& from, poly_ref to_ref,
                                   const glm::vec3& to) const {
    float corners[k_max_corners * 3];
    int reached = 0;
    const int ncorners =
        ludo_nav_straight_path(handle, from_ref, from.x, from.y, from.z, to_ref, to.x, to.y, to.z,
                               k_max_path_polys, corners, k_max_corners, &reached);
    if (ncorners == 0) return std::nullopt;
    float length = 0.0f;
    for (int i = 1; i < ncorners; ++i)
      length += glm::distance(to_vec(&corners[(i - 1) * 3]), to_vec(&corners[i * 3]));
    // A partial path (another island, a search cut short) ends where it got to; a long path
    // with more corners than the buffer also ends early, and the rest is at least straight.
    const glm::vec3 end = to_vec(&corners[(ncorners - 1) * 3]);
    if (!reached && horizontal_distance(end, to) > k_reach_tolerance) return std::nullopt;
    return length + glm::distance(end, to);
  }

  const float* slot(int idx) const {
    return &slots[static_cast<std::size_t>(idx) * k_agent_stride];
  }

  // Distance left along the agent's corridor once the crowd has its path: the crowd's next
  // corners (up to four), and past the last of them, unless it is the end, a fresh path to
  // the target. Before that (the crowd plans a requested path during its next update) a
  // fresh query from where it stands.
  std::optional<float> remaining(int idx, const nav_agent& a) {
    const glm::vec3& destination = a.m_destination;
    const float* ag = slot(idx);
    const glm::vec3 pos = to_vec(ag + 1);
    if (!a.m_corners.empty())
      return length_along_corners(pos, a.m_corners, a.m_next_corner, destination);
    if (static_cast<int>(ag[7]) == k_target_valid) {
      const int n = static_cast<int>(ag[8]);
      float length = 0.0f;
      glm::vec3 at = pos;
      for (int i = 0; i < n && i < k_crowd_corners; ++i) {
        length += glm::distance(at, to_vec(ag + 13 + i * 3));
        at = to_vec(ag + 13 + i * 3);
      }
      if (n > 0 && (static_cast<int>(ag[9 + n - 1]) & k_straightpath_end)) return length;
      const glm::vec3 target = to_vec(ag + 25);
      glm::vec3 from(0.0f), goal(0.0f);
      const poly_ref from_ref = nearest(at, from);
      const poly_ref to_ref = nearest(target, goal);
      if (from_ref && to_ref)
        if (const auto rest = path_length(from_ref, from, to_ref, goal))
          return length + glm::distance(at, from) + *rest;
      return length + glm::distance(at, target);
    }
    glm::vec3 on_mesh(0.0f);
    const poly_ref from = nearest(pos, on_mesh);
    glm::vec3 goal(0.0f);
    const poly_ref to = nearest(destination, goal);
    if (!from || !to) return std::nullopt;
    return path_length(from, on_mesh, to, goal);
  }

  // Length of the way from `from` over the agent's corners to `goal`, each leg a path of the
  // mesh; nothing when a leg cannot be walked.
  std::optional<float> corner_path_length(const glm::vec3& from, const nav_agent& a,
                                          const glm::vec3& goal) const {
    float length = 0.0f;
    glm::vec3 at = from;
    for (std::size_t i = a.m_next_corner; i <= a.m_corners.size(); ++i) {
      const glm::vec3 to = i < a.m_corners.size() ? a.m_corners[i] : goal;
      glm::vec3 p(0.0f), q(0.0f);
      const poly_ref p_ref = nearest(at, p);
      const poly_ref q_ref = nearest(to, q);
      if (!p_ref || !q_ref || horizontal_distance(q, to) > k_reach_tolerance) return std::nullopt;
      const std::optional<float> leg = path_length(p_ref, p, q_ref, q);
      if (!leg) return std::nullopt;
      length += *leg;
      at = to;
    }
    return length;
  }

  int add_agent(const nav_agent& a, const glm::vec3& p) {
    return ludo_nav_add_agent(handle, p.x, p.y, p.z, a.radius, a.height, a.acceleration, a.speed);
  }
};

navigation_world::navigation_world(scene& s) : m_scene(s), m_impl(std::make_unique<impl>()) {}

navigation_world::~navigation_world() {
  // Components die before the scene's services; this only guards agents that were moved to
  // another scene's objects while still in this crowd.
  for (nav_agent* a : m_impl->agents)
    if (a) {
      a->m_crowd_index = -1;
      a->m_world = nullptr;
    }
}

void navigation_world::add_walkable(const std::vector<glm::vec3>& vertices,
                                    const std::vector<int>& triangles) {
  if (m_impl->attempted) {
    m_scene.eng().log(
        "nav: walkable geometry added after the navigation mesh was built is ignored");
    return;
  }
  assert(triangles.size() % 3 == 0);
  assert(std::all_of(triangles.begin(), triangles.end(),
                     [&](int i) { return i >= 0 && i < static_cast<int>(vertices.size()); }));
  const int base = static_cast<int>(m_impl->vertices.size() / 3);
  for (const glm::vec3& v : vertices)
    m_impl->vertices.insert(m_impl->vertices.end(), {v.x, v.y, v.z});
  for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
    const glm::vec3& a = vertices[triangles[i]];
    const glm::vec3& b = vertices[triangles[i + 1]];
    const glm::vec3& c = vertices[triangles[i + 2]];
    const bool faces_down = glm::cross(b - a, c - a).y < 0.0f;
    m_impl->triangles.push_back(base + triangles[i]);
    m_impl->triangles.push_back(base + triangles[faces_down ? i + 2 : i + 1]);
    m_impl->triangles.push_back(base + triangles[faces_down ? i + 1 : i + 2]);
  }
}

void navigation_world::add_walkable_rect(glm::vec2 min_xz, glm::vec2 max_xz, float y) {
  add_walkable({{min_xz.x, y, min_xz.y},
                {max_xz.x, y, min_xz.y},
                {max_xz.x, y, max_xz.y},
                {min_xz.x, y, max_xz.y}},
               {0, 2, 1, 0, 3, 2});
}

bool navigation_world::build() { return m_impl->ensure_built(m_scene, settings); }

bool navigation_world::built() const { return m_impl->ready(); }

std::optional<glm::vec3> navigation_world::nearest_point(const glm::vec3& p) const {
  if (!m_impl->ensure_built(m_scene, settings)) return std::nullopt;
  glm::vec3 on_mesh(0.0f);
  if (!m_impl->nearest(p, on_mesh)) return std::nullopt;
  return on_mesh;
}

std::optional<float> navigation_world::path_length(const glm::vec3& from,
                                                   const glm::vec3& to) const {
  if (!m_impl->ensure_built(m_scene, settings)) return std::nullopt;
  glm::vec3 a(0.0f), b(0.0f);
  const poly_ref from_ref = m_impl->nearest(from, a);
  const poly_ref to_ref = m_impl->nearest(to, b);
  if (!from_ref || !to_ref) return std::nullopt;
  return m_impl->path_length(from_ref, a, to_ref, b);
}

void navigation_world::join(nav_agent& a) {
  if (a.m_crowd_index >= 0 || !build()) return;
  glm::vec3 at(0.0f);
  if (!m_impl->nearest(a.game_object().world_position(), at)) return;
  const int idx = m_impl->add_agent(a, at);
  if (idx < 0) {
    m_scene.eng().log("nav agent " + a.game_object().name() + " finds the crowd full (" +
                      std::to_string(k_max_agents) + " agents)");
    return;
  }
  m_impl->agents[idx] = &a;
  a.m_crowd_index = idx;
  a.m_world = this;
  a.m_velocity = glm::vec3(0.0f);
  a.game_object().set_world_position(at);
  if (a.m_walking) start_walk(a);
}

void navigation_world::leave(nav_agent& a) {
  a.m_walking = false;
  a.m_corners.clear();
  a.m_velocity = glm::vec3(0.0f);
  if (a.m_crowd_index < 0) return;
  ludo_nav_remove_agent(m_impl->handle, a.m_crowd_index);
  m_impl->agents[a.m_crowd_index] = nullptr;
  a.m_crowd_index = -1;
}

void navigation_world::set_destination(nav_agent& a, const glm::vec3& destination) {
  a.m_destination = destination;
  a.m_has_destination = true;
  a.m_walking = true;
  // Switched off, or not started yet: the walk begins when the agent joins.
  if (!a.enabled || !a.started()) return;
  if (a.m_crowd_index < 0) {
    // Switched on but out of the crowd (no mesh, or its object stood off the mesh): it
    // joins now if it can, and is placed at once otherwise.
    join(a);
    if (a.m_crowd_index < 0) place_at_destination(a);
    return;
  }
  start_walk(a);
}

void navigation_world::set_path(nav_agent& a, const std::vector<glm::vec3>& corners) {
  if (corners.empty()) return;
  // Corners in a straight line with their neighbours change nothing of the way; without
  // them the agent does not stop at each.
  std::vector<glm::vec3> kept;
  for (std::size_t i = 0; i + 1 < corners.size(); ++i) {
    const glm::vec3& c = corners[i];
    const glm::vec3& before = kept.empty() ? a.game_object().world_position() : kept.back();
    const glm::vec3& after = corners[i + 1];
    const glm::vec2 in(c.x - before.x, c.z - before.z);
    const glm::vec2 out(after.x - c.x, after.z - c.z);
    const bool straight_on = glm::length(in) > 1e-4f && glm::length(out) > 1e-4f &&
                             std::abs(in.x * out.y - in.y * out.x) < 1e-4f &&
                             glm::dot(in, out) > 0.0f;
    if (glm::length(in) > 1e-4f && !straight_on) kept.push_back(c);
  }
  a.m_corners = std::move(kept);
  a.m_next_corner = 0;
  set_destination(a, corners.back());
}

void navigation_world::steer_along_corners(nav_agent& a, float delta) {
  float npos[3];
  ludo_nav_agent_position(m_impl->handle, a.m_crowd_index, npos);
  const glm::vec3 pos = to_vec(npos);
  while (a.m_next_corner < a.m_corners.size() &&
         horizontal_distance(pos, a.m_corners[a.m_next_corner]) < k_corner_reached)
    ++a.m_next_corner;
  const glm::vec3& target =
      a.m_next_corner < a.m_corners.size() ? a.m_corners[a.m_next_corner] : a.m_destination;
  const float left = length_along_corners(pos, a.m_corners, a.m_next_corner, a.m_destination);
  float speed = std::min(a.speed, glm::length(a.m_velocity) + a.acceleration * delta);
  const float slow_down = k_corner_slow_down_radii * a.radius;
  if (left < slow_down)
    speed = std::min(speed, a.speed * std::max(left / slow_down, k_corner_min_speed_share));
  const glm::vec2 to(target.x - pos.x, target.z - pos.z);
  const float d = glm::length(to);
  glm::vec2 v(0.0f);
  // Never past the corner: the agent lands on it and turns in the next frame.
  if (d > 1e-5f) v = to / d * std::min(speed, d / delta);
  ludo_nav_request_velocity(m_impl->handle, a.m_crowd_index, v.x, 0.0f, v.y);
}

void navigation_world::start_walk(nav_agent& a) {
  a.m_stuck_time = 0.0f;
  glm::vec3 goal(0.0f);
  const poly_ref goal_ref = m_impl->nearest(a.m_destination, goal);
  if (!goal_ref || horizontal_distance(goal, a.m_destination) > k_reach_tolerance) {
    place_at_destination(a);
    return;
  }
  a.m_destination = goal;
  float npos[3];
  ludo_nav_agent_position(m_impl->handle, a.m_crowd_index, npos);
  const bool along_corners = a.m_next_corner < a.m_corners.size();
  glm::vec3 from(0.0f);
  const poly_ref from_ref = m_impl->nearest(to_vec(npos), from);
  std::optional<float> length;
  if (from_ref)
    length = along_corners ? m_impl->corner_path_length(from, a, goal)
                           : m_impl->path_length(from_ref, from, goal_ref, goal);
  if (!length) {
    place_at_destination(a);
    return;
  }
  a.m_remaining = *length;
  a.m_best_remaining = *length;
  if (*length <= a.stopping_distance) {
    arrive(a);
    return;
  }
  if (along_corners) {
    // The world steers it from corner to corner every frame (steer_along_corners).
    ludo_nav_update_agent(m_impl->handle, a.m_crowd_index, a.radius, a.height,
                          k_corner_walk_acceleration, a.speed);
    if (!ludo_nav_request_velocity(m_impl->handle, a.m_crowd_index, 0.0f, 0.0f, 0.0f))
      place_at_destination(a);
    return;
  }
  a.m_corners.clear();
  ludo_nav_update_agent(m_impl->handle, a.m_crowd_index, a.radius, a.height, a.acceleration,
                        a.speed);
  if (!ludo_nav_request_move(m_impl->handle, a.m_crowd_index, goal_ref, goal.x, goal.y, goal.z))
    place_at_destination(a);
}

void navigation_world::arrive(nav_agent& a) {
  a.m_walking = false;
  a.m_corners.clear();
  a.m_remaining = 0.0f;
  if (a.m_crowd_index >= 0) ludo_nav_reset_move(m_impl->handle, a.m_crowd_index);
}

void navigation_world::place_at_destination(nav_agent& a) {
  char line[160];
  std::snprintf(line, sizeof line, "nav agent %s could not reach (%.2f, %.2f): placed there",
                a.game_object().name().c_str(), a.m_destination.x, a.m_destination.z);
  m_scene.eng().log(line);
  a.m_walking = false;
  a.m_corners.clear();
  a.m_remaining = 0.0f;
  a.m_velocity = glm::vec3(0.0f);
  // The crowd has no teleport: the agent leaves and joins again at the destination, so that
  // the next update does not pull its object back. A destination off the mesh leaves it out
  // of the crowd until its next walk.
  if (a.m_crowd_index >= 0) {
    ludo_nav_remove_agent(m_impl->handle, a.m_crowd_index);
    m_impl->agents[a.m_crowd_index] = nullptr;
    a.m_crowd_index = -1;
  }
  a.game_object().set_world_position(a.m_destination);
  glm::vec3 at(0.0f);
  if (!m_impl->ready() || !m_impl->nearest(a.m_destination, at) ||
      horizontal_distance(at, a.m_destination) > k_reach_tolerance)
    return;
  const int idx = m_impl->add_agent(a, a.m_destination);
  if (idx < 0) return;
  m_impl->agents[idx] = &a;
  a.m_crowd_index = idx;
}

float navigation_world::remaining_distance(const nav_agent& a) const {
  return a.remaining_distance();
}

void navigation_world::update(float delta) {
  if (!m_impl->ready() || delta <= 0.0f) return;
  for (nav_agent* a : m_impl->agents)
    if (a && a->m_walking && !a->m_corners.empty()) steer_along_corners(*a, delta);
  ludo_nav_update(m_impl->handle, delta, m_impl->slots.data(), k_max_agents);
  for (int idx = 0; idx < k_max_agents; ++idx) {
    nav_agent* a = m_impl->agents[idx];
    if (!a) continue;
    const float* ag = m_impl->slot(idx);
    a->game_object().set_world_position(to_vec(ag + 1));
    a->m_velocity = to_vec(ag + 4);

    const glm::vec2 v(ag[4], ag[6]);
    if (glm::length(v) > k_turn_min_speed) {
      float& yaw = a->game_object().local_rotation.y;
      const float wanted = glm::degrees(std::atan2(v.x, v.y));
      const float diff = std::remainder(wanted - yaw, 360.0f);
      const float step = a->angular_speed * delta;
      yaw = std::remainder(yaw + std::clamp(diff, -step, step), 360.0f);
    }

    if (!a->m_walking) continue;
    if (const std::optional<float> left = m_impl->remaining(idx, *a)) a->m_remaining = *left;
    if (a->m_remaining <= a->stopping_distance) {
      arrive(*a);
    } else if (a->m_remaining < a->m_best_remaining - k_progress_step) {
      a->m_best_remaining = a->m_remaining;
      a->m_stuck_time = 0.0f;
    } else if ((a->m_stuck_time += delta) >= a->give_up_seconds) {
      place_at_destination(*a);
    }
  }
}

nav_agent::~nav_agent() {
  if (m_world) m_world->leave(*this);
}

navigation_world* nav_agent::world() {
  if (!m_world) m_world = &game_object().owner().service<navigation_world>();
  return m_world;
}

void nav_agent::start() {
  if (enabled) world()->join(*this);
}

void nav_agent::set_enabled(bool on) {
  enabled = on;
  // Before start-up the scene may still be registering its walkable geometry; start() joins.
  if (!started()) return;
  if (on)
    world()->join(*this);
  else
    world()->leave(*this);
}

void nav_agent::set_destination(const glm::vec3& p) {
  m_corners.clear();
  world()->set_destination(*this, p);
}

void nav_agent::set_path(const std::vector<glm::vec3>& corners) {
  world()->set_path(*this, corners);
}

float nav_agent::remaining_distance() const {
  if (!m_walking) return 0.0f;
  if (m_crowd_index >= 0) return m_remaining;
  return horizontal_distance(game_object().world_position(), m_destination);
}

}  // namespace platform
