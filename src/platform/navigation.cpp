// The agents' walks over a navigation mesh, the same for every back end: the mesh, its query
// and its crowd answer plain questions through nav_mesh (navigation_detour.cpp on the
// desktop, web/navigation_web.cpp in the browser); everything an agent's walk decides is
// decided here, once.
#include "platform/navigation.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/engine.hpp"

namespace platform {

namespace {

// A path or a snapped destination that ends farther than this from the point asked for
// does not reach it.
constexpr float k_reach_tolerance = 0.5f;
// The remaining distance must shrink by this much to count as progress.
constexpr float k_progress_step = 0.05f;
// Below this speed (units a second) an agent keeps its heading: the direction of a
// vanishing velocity is noise.
constexpr float k_turn_min_speed = 0.1f;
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
// A build over more cells than this would take the memory of a phone for a board's floor:
// the settings are wrong.
constexpr double k_max_grid_cells = 4096.0 * 4096.0;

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

// What is wrong with the settings, or nothing.
std::string check_settings(const nav_geometry& g, const nav_build_settings& s) {
  const auto positive = [](float v) { return std::isfinite(v) && v > 0.0f; };
  const auto at_least_zero = [](float v) { return std::isfinite(v) && v >= 0.0f; };
  const auto say = [](const char* what, float v) {
    char line[96];
    std::snprintf(line, sizeof line, "%s is %g", what, static_cast<double>(v));
    return std::string(line);
  };
  if (!positive(s.cell_size)) return say("the cell size must be above 0, it", s.cell_size);
  if (!positive(s.cell_height)) return say("the cell height must be above 0, it", s.cell_height);
  if (!positive(s.agent_height)) return say("the agent height must be above 0, it", s.agent_height);
  if (!at_least_zero(s.agent_radius))
    return say("the agent radius must not be below 0, it", s.agent_radius);
  if (!at_least_zero(s.agent_max_climb))
    return say("the agent climb must not be below 0, it", s.agent_max_climb);
  if (!std::isfinite(s.agent_max_slope) || s.agent_max_slope <= 0.0f || s.agent_max_slope >= 90.0f)
    return say("the agent slope must be between 0 and 90 degrees, it", s.agent_max_slope);
  glm::vec3 lo(INFINITY), hi(-INFINITY);
  for (std::size_t i = 0; i + 2 < g.vertices.size(); i += 3) {
    const glm::vec3 v(g.vertices[i], g.vertices[i + 1], g.vertices[i + 2]);
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
      return "a walkable vertex is not a finite point";
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  const double cells =
      std::ceil((hi.x - lo.x) / s.cell_size) * std::ceil((hi.z - lo.z) / s.cell_size);
  if (cells > k_max_grid_cells) {
    char line[128];
    std::snprintf(line, sizeof line, "a cell size of %g makes a grid of %.0f cells, too many",
                  static_cast<double>(s.cell_size), cells);
    return line;
  }
  return {};
}

// One agent's walk, kept by the world in the agent's slot.
struct agent_record {
  // The component whose walk this is.
  nav_agent* owner = nullptr;
  // The agent's slot in the crowd, or -1 while it is out of the crowd.
  int crowd_slot = -1;
  // Still on its way: cleared on arrival, on being placed, and on leaving the crowd.
  bool walking = false;
  glm::vec3 destination{0.0f};
  bool has_destination = false;
  // Cleared when the agent has to be placed at its destination, set by a new destination.
  bool reachable = true;
  // The corners still to pass on the way to the destination (a walk of set_path), nearest
  // first; empty for a walk of set_destination.
  std::vector<glm::vec3> corners;
  std::size_t next_corner = 0;
  glm::vec3 velocity{0.0f};
  float stuck_time = 0.0f;
  float best_remaining = 0.0f;
  float remaining = 0.0f;

  // Distance left along the path to the destination (see nav_agent::remaining_distance).
  float remaining_distance() const {
    if (!walking) return 0.0f;
    if (crowd_slot >= 0) return remaining;
    return horizontal_distance(owner->game_object().world_position(), destination);
  }
};

}  // namespace

void nav_geometry::add(const std::vector<glm::vec3>& v, const std::vector<int>& t) {
  assert(t.size() % 3 == 0);
  assert(std::all_of(t.begin(), t.end(),
                     [&](int i) { return i >= 0 && i < static_cast<int>(v.size()); }));
  const int base = vertex_count();
  for (const glm::vec3& p : v) vertices.insert(vertices.end(), {p.x, p.y, p.z});
  for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
    const glm::vec3& a = v[t[i]];
    const glm::vec3& b = v[t[i + 1]];
    const glm::vec3& c = v[t[i + 2]];
    const bool faces_down = glm::cross(b - a, c - a).y < 0.0f;
    triangles.push_back(base + t[i]);
    triangles.push_back(base + t[faces_down ? i + 2 : i + 1]);
    triangles.push_back(base + t[faces_down ? i + 1 : i + 2]);
  }
}

void nav_geometry::add_rect(glm::vec2 min_xz, glm::vec2 max_xz, float y) {
  add({{min_xz.x, y, min_xz.y},
       {max_xz.x, y, min_xz.y},
       {max_xz.x, y, max_xz.y},
       {min_xz.x, y, max_xz.y}},
      {0, 2, 1, 0, 3, 2});
}

nav_grid grid_for(const nav_geometry& g, const nav_build_settings& s) {
  nav_grid grid;
  grid.cell_size = s.cell_size;
  grid.cell_height = s.cell_height;
  grid.walkable_slope = s.agent_max_slope;
  grid.walkable_height = static_cast<int>(std::ceil(s.agent_height / s.cell_height));
  grid.walkable_climb = static_cast<int>(std::floor(s.agent_max_climb / s.cell_height));
  // The mesh is shrunk by the agent's radius so that agents keep off the edges.
  grid.walkable_radius = static_cast<int>(std::ceil(s.agent_radius / s.cell_size));
  grid.max_edge_length = static_cast<int>(12.0f / s.cell_size);
  grid.max_simplification_error = 1.3f;
  grid.min_region_area = 8 * 8;
  grid.merge_region_area = 20 * 20;
  // Detour's polygons have at most this many vertices (DT_VERTS_PER_POLYGON).
  grid.max_verts_per_poly = 6;
  grid.detail_sample_distance = s.cell_size * 6.0f;
  grid.detail_sample_max_error = s.cell_height;
  if (!g.vertices.empty()) {
    grid.min = grid.max = glm::vec3(g.vertices[0], g.vertices[1], g.vertices[2]);
    for (std::size_t i = 3; i + 2 < g.vertices.size(); i += 3) {
      const glm::vec3 v(g.vertices[i], g.vertices[i + 1], g.vertices[i + 2]);
      grid.min = glm::min(grid.min, v);
      grid.max = glm::max(grid.max, v);
    }
  }
  grid.max.y += s.agent_height;
  // As Recast rounds a grid's size.
  grid.width = static_cast<int>((grid.max.x - grid.min.x) / s.cell_size + 0.5f);
  grid.depth = static_cast<int>((grid.max.z - grid.min.z) / s.cell_size + 0.5f);
  grid.agent_height = s.agent_height;
  grid.agent_radius = s.agent_radius;
  grid.agent_max_climb = s.agent_max_climb;
  return grid;
}

nav_build_result build_navmesh(const nav_geometry& geometry, const nav_build_settings& settings) {
  if (geometry.empty()) return {nullptr, "no walkable geometry was registered"};
  if (std::string why = check_settings(geometry, settings); !why.empty())
    return {nullptr, std::move(why)};
  return build_navmesh_steps(geometry, grid_for(geometry, settings));
}

std::optional<float> path_length(const nav_mesh& mesh, const nav_point& from, const nav_point& to) {
  bool reached = false;
  const std::vector<glm::vec3> corners = mesh.straight_path(from, to, reached);
  if (corners.empty()) return std::nullopt;
  float length = 0.0f;
  for (std::size_t i = 1; i < corners.size(); ++i)
    length += glm::distance(corners[i - 1], corners[i]);
  // A partial path (another island, a search cut short) ends where it got to; a long path
  // with more corners than the back end returns also ends early, and the rest is at least
  // straight.
  const glm::vec3& end = corners.back();
  if (!reached && horizontal_distance(end, to.at) > k_reach_tolerance) return std::nullopt;
  return length + glm::distance(end, to.at);
}

struct navigation_world::impl {
  scene& owner;
  explicit impl(scene& s) : owner(s) {}

  nav_geometry geometry;
  bool attempted = false;
  std::unique_ptr<nav_mesh> mesh;
  slot_map<agent_record, nav_agent_tag> records;
  // The record of the agent in each crowd slot, or none.
  std::vector<nav_agent_id> crowd = std::vector<nav_agent_id>(nav_mesh::max_agents);

  bool ready() const { return mesh != nullptr; }

  void log(const std::string& line) const { owner.eng().log(line); }

  // Builds on first need; the outcome of the one attempt stands for the life of the scene.
  bool ensure_built(const nav_build_settings& s) {
    if (attempted) return ready();
    attempted = true;
    nav_build_result r = build_navmesh(geometry, s);
    geometry = {};
    mesh = std::move(r.mesh);
    if (!mesh)
      log("nav: no navigation mesh for scene " + owner.name() + ": " + r.reason +
          "; agents will be placed at their destinations");
    return ready();
  }

  // The agent's record, or nullptr (and one line) for a handle whose agent is gone.
  agent_record* find(nav_agent_id id, const char* what) {
    agent_record* r = records.get(id);
    if (!r) log(stale_handle_line("nav", what, "agent", id));
    return r;
  }
  const agent_record* find(nav_agent_id id, const char* what) const {
    return const_cast<impl*>(this)->find(id, what);
  }

  static crowd_agent_params params_of(const nav_agent& a) {
    return {a.radius, a.height, a.acceleration, a.speed};
  }

  std::optional<nav_point> nearest(const glm::vec3& p) const {
    return ready() ? mesh->nearest(p) : std::nullopt;
  }

  // Puts the agent into a crowd slot at `at`; false when the crowd is full.
  bool enter_crowd(nav_agent_id id, agent_record& r, const glm::vec3& at) {
    const int slot = mesh->add_agent(at, params_of(*r.owner));
    if (slot < 0) return false;
    crowd[static_cast<std::size_t>(slot)] = id;
    r.crowd_slot = slot;
    return true;
  }

  void leave_crowd(agent_record& r) {
    if (r.crowd_slot < 0) return;
    mesh->remove_agent(r.crowd_slot);
    crowd[static_cast<std::size_t>(r.crowd_slot)] = {};
    r.crowd_slot = -1;
  }

  void join(nav_agent_id id, agent_record& r, const nav_build_settings& s) {
    if (r.crowd_slot >= 0 || !ensure_built(s)) return;
    nav_agent& a = *r.owner;
    const std::optional<nav_point> at = mesh->nearest(a.game_object().world_position());
    if (!at) return;
    if (!enter_crowd(id, r, at->at)) {
      log("nav agent " + a.game_object().name() + " finds the crowd full (" +
          std::to_string(nav_mesh::max_agents) + " agents)");
      return;
    }
    r.velocity = glm::vec3(0.0f);
    a.game_object().set_world_position(at->at);
    if (r.walking) start_walk(id, r);
  }

  void set_destination(nav_agent_id id, agent_record& r, const glm::vec3& destination,
                       const nav_build_settings& s) {
    r.destination = destination;
    r.has_destination = true;
    r.walking = true;
    r.reachable = true;
    const nav_agent& a = *r.owner;
    // Switched off, or not started yet: the walk begins when the agent joins.
    if (!a.enabled || !a.started()) return;
    if (r.crowd_slot < 0) {
      // Switched on but out of the crowd (no mesh, or its object stood off the mesh): it
      // joins now if it can, and is placed at once otherwise.
      join(id, r, s);
      if (r.crowd_slot < 0) place_at_destination(id, r);
      return;
    }
    start_walk(id, r);
  }

  // Length of the way from `from` over the agent's corners to `goal`, each leg a path of the
  // mesh; nothing when a leg cannot be walked.
  std::optional<float> corner_path_length(const glm::vec3& from, const agent_record& r,
                                          const glm::vec3& goal) const {
    float length = 0.0f;
    glm::vec3 at = from;
    for (std::size_t i = r.next_corner; i <= r.corners.size(); ++i) {
      const glm::vec3 to = i < r.corners.size() ? r.corners[i] : goal;
      const std::optional<nav_point> p = mesh->nearest(at);
      const std::optional<nav_point> q = mesh->nearest(to);
      if (!p || !q || horizontal_distance(q->at, to) > k_reach_tolerance) return std::nullopt;
      const std::optional<float> leg = platform::path_length(*mesh, *p, *q);
      if (!leg) return std::nullopt;
      length += *leg;
      at = to;
    }
    return length;
  }

  // Starts the walk of an agent of the crowd to its destination, or places it there.
  void start_walk(nav_agent_id id, agent_record& r) {
    r.stuck_time = 0.0f;
    const std::optional<nav_point> goal = mesh->nearest(r.destination);
    if (!goal || horizontal_distance(goal->at, r.destination) > k_reach_tolerance) {
      place_at_destination(id, r);
      return;
    }
    r.destination = goal->at;
    const bool along_corners = r.next_corner < r.corners.size();
    const std::optional<nav_point> from = mesh->nearest(mesh->agent_position(r.crowd_slot));
    std::optional<float> length;
    if (from)
      length = along_corners ? corner_path_length(from->at, r, goal->at)
                             : platform::path_length(*mesh, *from, *goal);
    if (!length) {
      place_at_destination(id, r);
      return;
    }
    r.remaining = *length;
    r.best_remaining = *length;
    const nav_agent& a = *r.owner;
    if (*length <= a.stopping_distance) {
      arrive(r);
      return;
    }
    crowd_agent_params params = params_of(a);
    if (along_corners) {
      // The world steers it from corner to corner every frame (steer_along_corners).
      params.acceleration = k_corner_walk_acceleration;
      mesh->update_agent(r.crowd_slot, params);
      if (!mesh->request_velocity(r.crowd_slot, glm::vec3(0.0f))) place_at_destination(id, r);
      return;
    }
    r.corners.clear();
    mesh->update_agent(r.crowd_slot, params);
    if (!mesh->request_move(r.crowd_slot, *goal)) place_at_destination(id, r);
  }

  void arrive(agent_record& r) {
    r.walking = false;
    r.corners.clear();
    r.remaining = 0.0f;
    if (r.crowd_slot >= 0) mesh->reset_move(r.crowd_slot);
  }

  void place_at_destination(nav_agent_id id, agent_record& r) {
    nav_agent& a = *r.owner;
    char line[160];
    std::snprintf(line, sizeof line, "nav agent %s could not reach (%.2f, %.2f): placed there",
                  a.game_object().name().c_str(), r.destination.x, r.destination.z);
    log(line);
    r.walking = false;
    r.reachable = false;
    r.corners.clear();
    r.remaining = 0.0f;
    r.velocity = glm::vec3(0.0f);
    // The crowd has no teleport: the agent leaves and joins again at the destination, so that
    // the next update does not pull its object back. A destination off the mesh leaves it out
    // of the crowd until its next walk.
    leave_crowd(r);
    a.game_object().set_world_position(r.destination);
    const std::optional<nav_point> at = nearest(r.destination);
    if (!at || horizontal_distance(at->at, r.destination) > k_reach_tolerance) return;
    enter_crowd(id, r, r.destination);
  }

  // Steers an agent that walks given corners straight at its next one, for this frame.
  void steer_along_corners(agent_record& r, float delta) {
    const nav_agent& a = *r.owner;
    const glm::vec3 pos = mesh->agent_position(r.crowd_slot);
    while (r.next_corner < r.corners.size() &&
           horizontal_distance(pos, r.corners[r.next_corner]) < k_corner_reached)
      ++r.next_corner;
    const glm::vec3& target =
        r.next_corner < r.corners.size() ? r.corners[r.next_corner] : r.destination;
    const float left = length_along_corners(pos, r.corners, r.next_corner, r.destination);
    float speed = std::min(a.speed, glm::length(r.velocity) + a.acceleration * delta);
    const float slow_down = k_corner_slow_down_radii * a.radius;
    if (left < slow_down)
      speed = std::min(speed, a.speed * std::max(left / slow_down, k_corner_min_speed_share));
    const glm::vec2 to(target.x - pos.x, target.z - pos.z);
    const float d = glm::length(to);
    glm::vec2 v(0.0f);
    // Never past the corner: the agent lands on it and turns in the next frame.
    if (d > 1e-5f) v = to / d * std::min(speed, d / delta);
    mesh->request_velocity(r.crowd_slot, {v.x, 0.0f, v.y});
  }

  // Distance left along the agent's corridor once the crowd has its path: the corners the
  // crowd gives, and past the last of them, unless it is the end, a fresh path to the target.
  // Before that (the crowd plans a requested path during its next update) a fresh query from
  // where it stands.
  std::optional<float> remaining(const agent_record& r, const crowd_agent_state& ag) const {
    const glm::vec3 pos = ag.position;
    if (!r.corners.empty())
      return length_along_corners(pos, r.corners, r.next_corner, r.destination);
    if (ag.path_planned && !ag.partial) {
      float length = 0.0f;
      glm::vec3 at = pos;
      for (const glm::vec3& c : ag.corners) {
        length += glm::distance(at, c);
        at = c;
      }
      if (ag.corners_reach_end) return length;
      const std::optional<nav_point> from = mesh->nearest(at);
      const std::optional<nav_point> goal = mesh->nearest(ag.target);
      if (from && goal)
        if (const std::optional<float> rest = platform::path_length(*mesh, *from, *goal))
          return length + glm::distance(at, from->at) + *rest;
      return length + glm::distance(at, ag.target);
    }
    const std::optional<nav_point> from = mesh->nearest(pos);
    const std::optional<nav_point> goal = mesh->nearest(r.destination);
    if (!from || !goal) return std::nullopt;
    return platform::path_length(*mesh, *from, *goal);
  }

  void update(float delta) {
    records.for_each([&](nav_agent_id, agent_record& r) {
      if (r.crowd_slot >= 0 && r.walking && !r.corners.empty()) steer_along_corners(r, delta);
    });
    mesh->update(delta);
    for (int slot = 0; slot < nav_mesh::max_agents; ++slot) {
      const nav_agent_id id = crowd[static_cast<std::size_t>(slot)];
      if (id.generation == 0) continue;
      agent_record& r = *records.get(id);
      nav_agent& a = *r.owner;
      const crowd_agent_state ag = mesh->agent_state(slot);
      a.game_object().set_world_position(ag.position);
      r.velocity = ag.velocity;

      const glm::vec2 v(ag.velocity.x, ag.velocity.z);
      if (glm::length(v) > k_turn_min_speed) {
        float& yaw = a.game_object().local_rotation.y;
        const float wanted = glm::degrees(std::atan2(v.x, v.y));
        const float diff = std::remainder(wanted - yaw, 360.0f);
        const float step = a.angular_speed * delta;
        yaw = std::remainder(yaw + std::clamp(diff, -step, step), 360.0f);
      }

      if (!r.walking) continue;
      if (const std::optional<float> left = remaining(r, ag)) r.remaining = *left;
      if (r.remaining <= a.stopping_distance) {
        arrive(r);
      } else if (r.remaining < r.best_remaining - k_progress_step) {
        r.best_remaining = r.remaining;
        r.stuck_time = 0.0f;
      } else if ((r.stuck_time += delta) >= a.give_up_seconds) {
        place_at_destination(id, r);
      }
    }
  }
};

navigation_world::navigation_world(scene& s) : m_scene(s), m_impl(std::make_unique<impl>(s)) {}

navigation_world::~navigation_world() {
  // Components die before the scene's services; this only guards agents that were moved to
  // another scene's objects while their records were still here.
  m_impl->records.for_each([](nav_agent_id, agent_record& r) { r.owner->detach(); });
}

void navigation_world::add_walkable(const std::vector<glm::vec3>& vertices,
                                    const std::vector<int>& triangles) {
  if (m_impl->attempted) {
    m_scene.eng().log(
        "nav: walkable geometry added after the navigation mesh was built is ignored");
    return;
  }
  m_impl->geometry.add(vertices, triangles);
}

void navigation_world::add_walkable_rect(glm::vec2 min_xz, glm::vec2 max_xz, float y) {
  if (m_impl->attempted) {
    m_scene.eng().log(
        "nav: walkable geometry added after the navigation mesh was built is ignored");
    return;
  }
  m_impl->geometry.add_rect(min_xz, max_xz, y);
}

bool navigation_world::build() { return m_impl->ensure_built(settings); }

bool navigation_world::built() const { return m_impl->ready(); }

std::optional<glm::vec3> navigation_world::nearest_point(const glm::vec3& p) const {
  if (!m_impl->ensure_built(settings)) return std::nullopt;
  const std::optional<nav_point> at = m_impl->mesh->nearest(p);
  if (!at) return std::nullopt;
  return at->at;
}

std::optional<float> navigation_world::path_length(const glm::vec3& from,
                                                   const glm::vec3& to) const {
  if (!m_impl->ensure_built(settings)) return std::nullopt;
  const std::optional<nav_point> a = m_impl->mesh->nearest(from);
  const std::optional<nav_point> b = m_impl->mesh->nearest(to);
  if (!a || !b) return std::nullopt;
  return platform::path_length(*m_impl->mesh, *a, *b);
}

void navigation_world::update(float delta) {
  if (!m_impl->ready() || delta <= 0.0f) return;
  m_impl->update(delta);
}

nav_agent_id navigation_world::add_agent(nav_agent& owner) {
  agent_record r;
  r.owner = &owner;
  return m_impl->records.insert(std::move(r));
}

void navigation_world::remove_agent(nav_agent_id id) {
  agent_record* r = m_impl->find(id, "remove");
  if (!r) return;
  m_impl->leave_crowd(*r);
  m_impl->records.erase(id);
}

bool navigation_world::valid(nav_agent_id id) const { return m_impl->records.valid(id); }

void navigation_world::join(nav_agent_id id) {
  if (agent_record* r = m_impl->find(id, "join")) m_impl->join(id, *r, settings);
}

void navigation_world::leave(nav_agent_id id) {
  agent_record* r = m_impl->find(id, "leave");
  if (!r) return;
  r->walking = false;
  r->corners.clear();
  r->velocity = glm::vec3(0.0f);
  if (r->crowd_slot >= 0) m_impl->leave_crowd(*r);
}

void navigation_world::set_destination(nav_agent_id id, const glm::vec3& destination) {
  agent_record* r = m_impl->find(id, "set_destination");
  if (!r) return;
  r->corners.clear();
  m_impl->set_destination(id, *r, destination, settings);
}

void navigation_world::set_path(nav_agent_id id, const std::vector<glm::vec3>& corners) {
  agent_record* r = m_impl->find(id, "set_path");
  if (!r || corners.empty()) return;
  // Corners in a straight line with their neighbours change nothing of the way; without
  // them the agent does not stop at each.
  std::vector<glm::vec3> kept;
  for (std::size_t i = 0; i + 1 < corners.size(); ++i) {
    const glm::vec3& c = corners[i];
    const glm::vec3 before = kept.empty() ? r->owner->game_object().world_position() : kept.back();
    const glm::vec3& after = corners[i + 1];
    const glm::vec2 in(c.x - before.x, c.z - before.z);
    const glm::vec2 out(after.x - c.x, after.z - c.z);
    const bool straight_on = glm::length(in) > 1e-4f && glm::length(out) > 1e-4f &&
                             std::abs(in.x * out.y - in.y * out.x) < 1e-4f &&
                             glm::dot(in, out) > 0.0f;
    if (glm::length(in) > 1e-4f && !straight_on) kept.push_back(c);
  }
  r->corners = std::move(kept);
  r->next_corner = 0;
  m_impl->set_destination(id, *r, corners.back(), settings);
}

float navigation_world::remaining_distance(nav_agent_id id) const {
  const agent_record* r = m_impl->find(id, "remaining_distance");
  return r ? r->remaining_distance() : 0.0f;
}

bool navigation_world::is_navigation_finished(nav_agent_id id) const {
  const agent_record* r = m_impl->find(id, "is_navigation_finished");
  return !r || r->remaining_distance() <= r->owner->stopping_distance;
}

bool navigation_world::is_target_reachable(nav_agent_id id) const {
  const agent_record* r = m_impl->find(id, "is_target_reachable");
  return r && r->reachable;
}

bool navigation_world::has_destination(nav_agent_id id) const {
  const agent_record* r = m_impl->find(id, "has_destination");
  return r && r->has_destination;
}

glm::vec3 navigation_world::destination(nav_agent_id id) const {
  const agent_record* r = m_impl->find(id, "destination");
  return r ? r->destination : glm::vec3(0.0f);
}

glm::vec3 navigation_world::velocity(nav_agent_id id) const {
  const agent_record* r = m_impl->find(id, "velocity");
  return r ? r->velocity : glm::vec3(0.0f);
}

nav_agent::~nav_agent() {
  if (m_world) m_world->remove_agent(m_id);
}

navigation_world& nav_agent::world() {
  if (!m_world) {
    m_world = &game_object().owner().service<navigation_world>();
    m_id = m_world->add_agent(*this);
  }
  return *m_world;
}

void nav_agent::start() {
  if (enabled) world().join(m_id);
}

void nav_agent::set_enabled(bool on) {
  enabled = on;
  // Before start-up the scene may still be registering its walkable geometry; start() joins.
  if (!started()) return;
  if (on)
    world().join(m_id);
  else
    world().leave(m_id);
}

void nav_agent::set_destination(const glm::vec3& p) { world().set_destination(m_id, p); }

void nav_agent::set_path(const std::vector<glm::vec3>& corners) { world().set_path(m_id, corners); }

// An agent that has never used the world has no walk: its questions answer as for one at
// rest, without making the world or a record for it.
glm::vec3 nav_agent::destination() const {
  return m_world ? m_world->destination(m_id) : glm::vec3(0.0f);
}

bool nav_agent::has_destination() const { return m_world && m_world->has_destination(m_id); }

float nav_agent::remaining_distance() const {
  return m_world ? m_world->remaining_distance(m_id) : 0.0f;
}

bool nav_agent::is_navigation_finished() const { return remaining_distance() <= stopping_distance; }

bool nav_agent::is_target_reachable() const {
  return !m_world || m_world->is_target_reachable(m_id);
}

glm::vec3 nav_agent::velocity() const {
  return m_world ? m_world->velocity(m_id) : glm::vec3(0.0f);
}

}  // namespace platform
