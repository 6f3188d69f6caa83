#include "platform/navigation.hpp"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/engine.hpp"

namespace platform {

namespace {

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
constexpr unsigned short k_walkable_flag = 1;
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

// Keeps the first error Recast reports, so that a failed step can say why in its one line.
class build_context final : public rcContext {
 public:
  std::string first_error;

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category == RC_LOG_ERROR && first_error.empty()) first_error.assign(msg, len);
  }
};

struct heightfield_free {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct compact_free {
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct contours_free {
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct poly_mesh_free {
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct detail_mesh_free {
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
struct nav_mesh_free {
  void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
};
struct query_free {
  void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
};
struct crowd_free {
  void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};

}  // namespace

struct navigation_world::impl {
  std::vector<float> vertices;
  std::vector<int> triangles;
  bool attempted = false;
  std::unique_ptr<dtNavMesh, nav_mesh_free> mesh;
  std::unique_ptr<dtNavMeshQuery, query_free> query;
  std::unique_ptr<dtCrowd, crowd_free> crowd;
  dtQueryFilter filter;
  // The agent in each crowd slot, or nullptr.
  std::vector<nav_agent*> agents = std::vector<nav_agent*>(k_max_agents, nullptr);

  bool ready() const { return crowd != nullptr; }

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

  // The solo-mesh build, one named step after another; the first failure is returned as one
  // line for the log, an empty string means the crowd is ready.
  std::string build(const nav_build_settings& s);

  dtPolyRef nearest(const glm::vec3& p, glm::vec3& on_mesh) const {
    dtPolyRef ref = 0;
    float nearest[3];
    const float centre[3] = {p.x, p.y, p.z};
    if (dtStatusFailed(query->findNearestPoly(centre, k_snap_extents, &filter, &ref, nearest)))
      return 0;
    if (ref) on_mesh = to_vec(nearest);
    return ref;
  }

  // Length of the straight path between two mesh points, or nothing when the polygon path
  // fails or stops short of `to`.
  std::optional<float> path_length(dtPolyRef from_ref, const glm::vec3& from, dtPolyRef to_ref,
                                   const glm::vec3& to) const {
    dtPolyRef path[k_max_path_polys];
    int npath = 0;
    const float a[3] = {from.x, from.y, from.z};
    const float b[3] = {to.x, to.y, to.z};
    if (dtStatusFailed(
            query->findPath(from_ref, to_ref, a, b, &filter, path, &npath, k_max_path_polys)) ||
        npath == 0)
      return std::nullopt;
    float corners[k_max_corners * 3];
    int ncorners = 0;
    if (dtStatusFailed(query->findStraightPath(a, b, path, npath, corners, nullptr, nullptr,
                                               &ncorners, k_max_corners)) ||
        ncorners == 0)
      return std::nullopt;
    float length = 0.0f;
    for (int i = 1; i < ncorners; ++i)
      length += glm::distance(to_vec(&corners[(i - 1) * 3]), to_vec(&corners[i * 3]));
    // A partial path (another island, a search cut short) ends where it got to; a long path
    // with more corners than the buffer also ends early, and the rest is at least straight.
    const glm::vec3 end = to_vec(&corners[(ncorners - 1) * 3]);
    if (path[npath - 1] != to_ref && horizontal_distance(end, to) > k_reach_tolerance)
      return std::nullopt;
    return length + glm::distance(end, to);
  }

  // Distance left along the agent's corridor once the crowd has its path; before that (the
  // crowd plans a requested path during its next update) a fresh query from where it stands.
  std::optional<float> remaining(int idx, const nav_agent& a) {
    const glm::vec3& destination = a.m_destination;
    dtCrowdAgent* ag = crowd->getEditableAgent(idx);
    const glm::vec3 pos = to_vec(ag->npos);
    if (!a.m_corners.empty())
      return length_along_corners(pos, a.m_corners, a.m_next_corner, destination);
    if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && !ag->partial) {
      float corners[k_max_corners * 3];
      unsigned char flags[k_max_corners];
      dtPolyRef polys[k_max_corners];
      const int n =
          ag->corridor.findCorners(corners, flags, polys, k_max_corners, query.get(), &filter);
      float length = 0.0f;
      glm::vec3 at = pos;
      for (int i = 0; i < n; ++i) {
        length += glm::distance(at, to_vec(&corners[i * 3]));
        at = to_vec(&corners[i * 3]);
      }
      if (n == 0 || !(flags[n - 1] & DT_STRAIGHTPATH_END))
        length += glm::distance(at, to_vec(ag->corridor.getTarget()));
      return length;
    }
    glm::vec3 on_mesh(0.0f);
    const dtPolyRef from = nearest(pos, on_mesh);
    glm::vec3 goal(0.0f);
    const dtPolyRef to = nearest(destination, goal);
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
      const dtPolyRef p_ref = nearest(at, p);
      const dtPolyRef q_ref = nearest(to, q);
      if (!p_ref || !q_ref || horizontal_distance(q, to) > k_reach_tolerance) return std::nullopt;
      const std::optional<float> leg = path_length(p_ref, p, q_ref, q);
      if (!leg) return std::nullopt;
      length += *leg;
      at = to;
    }
    return length;
  }

  dtCrowdAgentParams params_of(nav_agent& a) const {
    dtCrowdAgentParams p{};
    p.radius = a.radius;
    p.height = a.height;
    p.maxAcceleration = a.acceleration;
    p.maxSpeed = a.speed;
    // No neighbours are looked for: agents neither push nor avoid each other.
    p.collisionQueryRange = 0.0f;
    p.pathOptimizationRange = a.radius * 30.0f;
    p.separationWeight = 0.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    p.userData = &a;
    return p;
  }
};

std::string navigation_world::impl::build(const nav_build_settings& s) {
  if (triangles.empty()) return "no walkable geometry was registered";
  build_context ctx;
  auto failed = [&ctx](const char* step) {
    std::string line = std::string(step) + " failed";
    if (!ctx.first_error.empty()) line += " (" + ctx.first_error + ")";
    return line;
  };
  const int nverts = static_cast<int>(vertices.size() / 3);
  const int ntris = static_cast<int>(triangles.size() / 3);

  // Step: grid over the bounds of the geometry, tall enough for an agent standing on top.
  rcConfig cfg{};
  cfg.cs = s.cell_size;
  cfg.ch = s.cell_height;
  cfg.walkableSlopeAngle = s.agent_max_slope;
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agent_height / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agent_max_climb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agent_radius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  cfg.detailSampleDist = cfg.cs * 6.0f;
  cfg.detailSampleMaxError = cfg.ch;
  rcCalcBounds(vertices.data(), nverts, cfg.bmin, cfg.bmax);
  cfg.bmax[1] += s.agent_height;
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

  // Step: rasterise the walkable triangles into a voxel heightfield.
  std::unique_ptr<rcHeightfield, heightfield_free> solid(rcAllocHeightfield());
  if (!solid ||
      !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return failed("rcCreateHeightfield");
  std::vector<unsigned char> areas(ntris, RC_NULL_AREA);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, vertices.data(), nverts, triangles.data(),
                          ntris, areas.data());
  if (!rcRasterizeTriangles(&ctx, vertices.data(), nverts, triangles.data(), areas.data(), ntris,
                            *solid, cfg.walkableClimb))
    return failed("rcRasterizeTriangles");

  // Step: drop spans an agent cannot stand on (no headroom, ledges), keep low steps.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  // Step: compact heightfield, shrunk by the agent radius so that agents keep off the edges.
  std::unique_ptr<rcCompactHeightfield, compact_free> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
    return failed("rcBuildCompactHeightfield");
  solid.reset();
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return failed("rcErodeWalkableArea");

  // Step: watershed regions, the partition that gives the fewest, cleanest polygons.
  if (!rcBuildDistanceField(&ctx, *chf)) return failed("rcBuildDistanceField");
  if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
    return failed("rcBuildRegions");

  // Step: region outlines, then convex polygons, then the height detail on them.
  std::unique_ptr<rcContourSet, contours_free> contours(rcAllocContourSet());
  if (!contours ||
      !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours))
    return failed("rcBuildContours");
  std::unique_ptr<rcPolyMesh, poly_mesh_free> pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *pmesh))
    return failed("rcBuildPolyMesh");
  if (pmesh->npolys == 0) return "the walkable geometry is too small for an agent";
  std::unique_ptr<rcPolyMeshDetail, detail_mesh_free> dmesh(rcAllocPolyMeshDetail());
  if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist,
                                       cfg.detailSampleMaxError, *dmesh))
    return failed("rcBuildPolyMeshDetail");
  chf.reset();
  contours.reset();

  // Step: every polygon left is plain walkable floor.
  for (int i = 0; i < pmesh->npolys; ++i)
    if (pmesh->areas[i] == RC_WALKABLE_AREA) pmesh->flags[i] = k_walkable_flag;

  // Step: Detour's runtime mesh, its query and the crowd.
  dtNavMeshCreateParams params{};
  params.verts = pmesh->verts;
  params.vertCount = pmesh->nverts;
  params.polys = pmesh->polys;
  params.polyAreas = pmesh->areas;
  params.polyFlags = pmesh->flags;
  params.polyCount = pmesh->npolys;
  params.nvp = pmesh->nvp;
  params.detailMeshes = dmesh->meshes;
  params.detailVerts = dmesh->verts;
  params.detailVertsCount = dmesh->nverts;
  params.detailTris = dmesh->tris;
  params.detailTriCount = dmesh->ntris;
  params.walkableHeight = s.agent_height;
  params.walkableRadius = s.agent_radius;
  params.walkableClimb = s.agent_max_climb;
  rcVcopy(params.bmin, pmesh->bmin);
  rcVcopy(params.bmax, pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&params, &data, &size)) return failed("dtCreateNavMeshData");
  std::unique_ptr<dtNavMesh, nav_mesh_free> nav(dtAllocNavMesh());
  if (!nav) {
    dtFree(data);
    return failed("dtAllocNavMesh");
  }
  // With DT_TILE_FREE_DATA the mesh owns the data from here on, also when init fails.
  if (dtStatusFailed(nav->init(data, size, DT_TILE_FREE_DATA))) return failed("dtNavMesh::init");
  std::unique_ptr<dtNavMeshQuery, query_free> q(dtAllocNavMeshQuery());
  if (!q || dtStatusFailed(q->init(nav.get(), 2048))) return failed("dtNavMeshQuery::init");
  std::unique_ptr<dtCrowd, crowd_free> c(dtAllocCrowd());
  if (!c || !c->init(k_max_agents, k_crowd_agent_radius, nav.get())) return failed("dtCrowd::init");

  mesh = std::move(nav);
  query = std::move(q);
  crowd = std::move(c);
  return {};
}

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
  const dtPolyRef from_ref = m_impl->nearest(from, a);
  const dtPolyRef to_ref = m_impl->nearest(to, b);
  if (!from_ref || !to_ref) return std::nullopt;
  return m_impl->path_length(from_ref, a, to_ref, b);
}

void navigation_world::join(nav_agent& a) {
  if (a.m_crowd_index >= 0 || !build()) return;
  glm::vec3 at(0.0f);
  if (!m_impl->nearest(a.game_object().world_position(), at)) return;
  const dtCrowdAgentParams params = m_impl->params_of(a);
  const float pos[3] = {at.x, at.y, at.z};
  const int idx = m_impl->crowd->addAgent(pos, &params);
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
  m_impl->crowd->removeAgent(a.m_crowd_index);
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
  dtCrowd& crowd = *m_impl->crowd;
  const glm::vec3 pos = to_vec(crowd.getAgent(a.m_crowd_index)->npos);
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
  const float vel[3] = {v.x, 0.0f, v.y};
  crowd.requestMoveVelocity(a.m_crowd_index, vel);
}

void navigation_world::start_walk(nav_agent& a) {
  a.m_stuck_time = 0.0f;
  glm::vec3 goal(0.0f);
  const dtPolyRef goal_ref = m_impl->nearest(a.m_destination, goal);
  if (!goal_ref || horizontal_distance(goal, a.m_destination) > k_reach_tolerance) {
    place_at_destination(a);
    return;
  }
  a.m_destination = goal;
  dtCrowd& crowd = *m_impl->crowd;
  const dtCrowdAgent* ag = crowd.getAgent(a.m_crowd_index);
  const bool along_corners = a.m_next_corner < a.m_corners.size();
  glm::vec3 from(0.0f);
  const dtPolyRef from_ref = m_impl->nearest(to_vec(ag->npos), from);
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
  dtCrowdAgentParams params = m_impl->params_of(a);
  if (along_corners) {
    // The world steers it from corner to corner every frame (steer_along_corners).
    params.maxAcceleration = k_corner_walk_acceleration;
    crowd.updateAgentParameters(a.m_crowd_index, &params);
    const float still[3] = {0.0f, 0.0f, 0.0f};
    if (!crowd.requestMoveVelocity(a.m_crowd_index, still)) place_at_destination(a);
    return;
  }
  a.m_corners.clear();
  crowd.updateAgentParameters(a.m_crowd_index, &params);
  const float target[3] = {goal.x, goal.y, goal.z};
  if (!crowd.requestMoveTarget(a.m_crowd_index, goal_ref, target)) place_at_destination(a);
}

void navigation_world::arrive(nav_agent& a) {
  a.m_walking = false;
  a.m_corners.clear();
  a.m_remaining = 0.0f;
  if (a.m_crowd_index >= 0) m_impl->crowd->resetMoveTarget(a.m_crowd_index);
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
    m_impl->crowd->removeAgent(a.m_crowd_index);
    m_impl->agents[a.m_crowd_index] = nullptr;
    a.m_crowd_index = -1;
  }
  a.game_object().set_world_position(a.m_destination);
  glm::vec3 at(0.0f);
  if (!m_impl->ready() || !m_impl->nearest(a.m_destination, at) ||
      horizontal_distance(at, a.m_destination) > k_reach_tolerance)
    return;
  const dtCrowdAgentParams params = m_impl->params_of(a);
  const float pos[3] = {a.m_destination.x, a.m_destination.y, a.m_destination.z};
  const int idx = m_impl->crowd->addAgent(pos, &params);
  if (idx < 0) return;
  m_impl->agents[idx] = &a;
  a.m_crowd_index = idx;
}

float navigation_world::remaining_distance(const nav_agent& a) const {
  return a.remaining_distance();
}

void navigation_world::update(float delta) {
  if (!m_impl->ready() || delta <= 0.0f) return;
  dtCrowd& crowd = *m_impl->crowd;
  for (nav_agent* a : m_impl->agents)
    if (a && a->m_walking && !a->m_corners.empty()) steer_along_corners(*a, delta);
  crowd.update(delta, nullptr);
  for (int idx = 0; idx < k_max_agents; ++idx) {
    nav_agent* a = m_impl->agents[idx];
    if (!a) continue;
    const dtCrowdAgent* ag = crowd.getAgent(idx);
    a->game_object().set_world_position(to_vec(ag->npos));
    a->m_velocity = to_vec(ag->vel);

    const glm::vec2 v(ag->vel[0], ag->vel[2]);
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
