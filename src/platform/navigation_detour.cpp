// The desktop's navigation back end: Recast builds the mesh, Detour queries it and moves the
// crowd, called directly. The agents' walks over it are worked out in navigation.cpp.
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <cmath>
#include <string>

#include "platform/nav_mesh.hpp"

namespace platform {

namespace {

// How far from a point the mesh is searched for its nearest point ("within a few units").
constexpr float k_snap_extents[3] = {3.0f, 3.0f, 3.0f};
// Longest polygon corridor findPath may write. A longer route keeps its first 256 polygons, so its
// last one is not the target's and straight_path sets `reached` to false.
constexpr int k_max_path_polys = 256;
constexpr int k_max_corners = 32;
// Must not be zero: a default dtQueryFilter refuses a polygon whose flags share no bit with its
// include mask, so an unflagged polygon is never found or crossed.
constexpr unsigned short k_walkable_flag = 1;

glm::vec3 to_vec(const float* p) { return {p[0], p[1], p[2]}; }

// Keeps the first error Recast reports, so that a failed step can say why in its one line.
class build_context final : public rcContext {
 public:
  std::string first_error;

 protected:
  // Later errors are dropped because they tend to follow from the first. The text is copied by
  // length, as `msg` is only lent for the call.
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category == RC_LOG_ERROR && first_error.empty()) first_error.assign(msg, len);
  }
};

// What an rcAlloc or dtAlloc function returns must go back through its matching free function, not
// `delete`. These deleters let unique_ptr do that on every early return of the build.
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

// Shared by add_agent and update_agent, so that an agent's settings follow the same rules when it
// is added and when it is changed. Fields not set here stay zero.
dtCrowdAgentParams crowd_params(const crowd_agent_params& a) {
  dtCrowdAgentParams p{};
  p.radius = a.radius;
  p.height = a.height;
  p.maxAcceleration = a.acceleration;
  p.maxSpeed = a.speed;
  // No neighbours are looked for: agents neither push nor avoid each other.
  p.collisionQueryRange = 0.0f;
  // How far along its corridor an agent looks for a straight shortcut: a radius of 0.5 gives 15
  // units.
  p.pathOptimizationRange = a.radius * 30.0f;
  p.separationWeight = 0.0f;
  // The separation and obstacle avoidance flags are left out, so the crowd does not read the
  // weight above or the avoidance type below.
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
  p.obstacleAvoidanceType = 0;
  p.queryFilterType = 0;
  return p;
}

// Puts one mesh, its query and its crowd behind nav_mesh. Polygon references leave as
// nav_point::poly and are cast back to dtPolyRef on return, so a nav_point is only good for the
// mesh that gave it.
class detour_mesh final : public nav_mesh {
 public:
  detour_mesh(std::unique_ptr<dtNavMesh, nav_mesh_free> mesh,
              std::unique_ptr<dtNavMeshQuery, query_free> query,
              std::unique_ptr<dtCrowd, crowd_free> crowd)
      : m_mesh(std::move(mesh)), m_query(std::move(query)), m_crowd(std::move(crowd)) {}

  // Detour reports success even when the search box holds no polygon and then leaves the reference
  // at 0, hence the second test. The extents are half sizes, so the box is 6 units along each
  // axis.
  std::optional<nav_point> nearest(const glm::vec3& p) const override {
    dtPolyRef ref = 0;
    float on_mesh[3];
    const float centre[3] = {p.x, p.y, p.z};
    if (dtStatusFailed(
            m_query->findNearestPoly(centre, k_snap_extents, &m_filter, &ref, on_mesh)) ||
        !ref)
      return std::nullopt;
    return nav_point{ref, to_vec(on_mesh)};
  }

  // Works in two stages: findPath gives the chain of polygons, then findStraightPath pulls a line
  // tight through it and returns its corners. On failure the result is empty and `reached` keeps
  // the caller's value.
  std::vector<glm::vec3> straight_path(const nav_point& from, const nav_point& to,
                                       bool& reached) const override {
    dtPolyRef path[k_max_path_polys];
    int npath = 0;
    const float a[3] = {from.at.x, from.at.y, from.at.z};
    const float b[3] = {to.at.x, to.at.y, to.at.z};
    const auto from_ref = static_cast<dtPolyRef>(from.poly);
    const auto to_ref = static_cast<dtPolyRef>(to.poly);
    if (dtStatusFailed(
            m_query->findPath(from_ref, to_ref, a, b, &m_filter, path, &npath, k_max_path_polys)) ||
        npath == 0)
      return {};
    float corners[k_max_corners * 3];
    int ncorners = 0;
    if (dtStatusFailed(m_query->findStraightPath(a, b, path, npath, corners, nullptr, nullptr,
                                                 &ncorners, k_max_corners)))
      return {};
    std::vector<glm::vec3> out;
    for (int i = 0; i < ncorners; ++i) out.push_back(to_vec(&corners[i * 3]));
    // A target that cannot be reached is not an error to findPath: it returns the way to the
    // polygon nearest to it. Only the last polygon tells the two cases apart.
    reached = path[npath - 1] == to_ref;
    return out;
  }

  // Returns the crowd's slot number, which the other agent calls take, or -1 when all slots are in
  // use.
  int add_agent(const glm::vec3& at, const crowd_agent_params& p) override {
    const dtCrowdAgentParams params = crowd_params(p);
    const float pos[3] = {at.x, at.y, at.z};
    return m_crowd->addAgent(pos, &params);
  }
  void update_agent(int slot, const crowd_agent_params& p) override {
    const dtCrowdAgentParams params = crowd_params(p);
    m_crowd->updateAgentParameters(slot, &params);
  }
  void remove_agent(int slot) override { m_crowd->removeAgent(slot); }
  // True means only that the request was accepted. The path is planned during later update calls,
  // so agent_state may report path_planned as false for a while.
  bool request_move(int slot, const nav_point& target) override {
    const float pos[3] = {target.at.x, target.at.y, target.at.z};
    return m_crowd->requestMoveTarget(slot, static_cast<dtPolyRef>(target.poly), pos);
  }
  // Replaces any move target: the agent steers by this velocity without a path, so agent_state
  // gives no corners for it.
  bool request_velocity(int slot, const glm::vec3& velocity) override {
    const float v[3] = {velocity.x, velocity.y, velocity.z};
    return m_crowd->requestMoveVelocity(slot, v);
  }
  void reset_move(int slot) override { m_crowd->resetMoveTarget(slot); }
  glm::vec3 agent_position(int slot) const override {
    return to_vec(m_crowd->getAgent(slot)->npos);
  }
  void update(float delta) override { m_crowd->update(delta, nullptr); }

  crowd_agent_state agent_state(int slot) const override {
    // findCorners is not a const method of the corridor, so the read-only agent from getAgent will
    // not do here.
    dtCrowdAgent* ag = m_crowd->getEditableAgent(slot);
    crowd_agent_state s;
    s.position = to_vec(ag->npos);
    s.velocity = to_vec(ag->vel);
    s.path_planned = ag->targetState == DT_CROWDAGENT_TARGET_VALID;
    s.partial = ag->partial;
    s.target = to_vec(ag->corridor.getTarget());
    // Without a complete path the corners stay empty, and the caller has only position, velocity
    // and target to go by.
    if (!s.path_planned || s.partial) return s;
    float corners[k_max_corners * 3];
    unsigned char flags[k_max_corners];
    dtPolyRef polys[k_max_corners];
    const int n =
        ag->corridor.findCorners(corners, flags, polys, k_max_corners, m_query.get(), &m_filter);
    for (int i = 0; i < n; ++i) s.corners.push_back(to_vec(&corners[i * 3]));
    // Detour sets the end flag only on the corner that is the corridor's target, so a list cut off
    // at 32 corners gives false. The count can be 0 when the agent already stands on its target,
    // and the test then keeps the index from becoming -1.
    s.corners_reach_end = n > 0 && (flags[n - 1] & DT_STRAIGHTPATH_END);
    return s;
  }

 private:
  // The query and the crowd hold plain pointers to the mesh. Members are destroyed in reverse
  // order, so the mesh must stay declared first to outlive both.
  std::unique_ptr<dtNavMesh, nav_mesh_free> m_mesh;
  std::unique_ptr<dtNavMeshQuery, query_free> m_query;
  std::unique_ptr<dtCrowd, crowd_free> m_crowd;
  dtQueryFilter m_filter;
};

}  // namespace

// The solo-mesh build, one named step after another; the first failure is the reason.
nav_build_result build_navmesh_steps(const nav_geometry& g, const nav_grid& grid) {
  static_assert(DT_VERTS_PER_POLYGON == 6, "the grid asks for polygons of up to six vertices");
  build_context ctx;
  auto failed = [&ctx](const char* step) {
    std::string line = std::string(step) + " failed";
    if (!ctx.first_error.empty()) line += " (" + ctx.first_error + ")";
    return nav_build_result{nullptr, line};
  };
  const int nverts = g.vertex_count();
  const int ntris = g.triangle_count();
  const float* vertices = g.vertices.data();
  const int* triangles = g.triangles.data();

  // Step: the grid, worked out for every back end (grid_for).
  rcConfig cfg{};
  cfg.cs = grid.cell_size;
  cfg.ch = grid.cell_height;
  cfg.walkableSlopeAngle = grid.walkable_slope;
  // Height, climb and radius are counted in cells here; Detour gets the same limits in world units
  // further down, from the agent_ fields.
  cfg.walkableHeight = grid.walkable_height;
  cfg.walkableClimb = grid.walkable_climb;
  cfg.walkableRadius = grid.walkable_radius;
  cfg.maxEdgeLen = grid.max_edge_length;
  cfg.maxSimplificationError = grid.max_simplification_error;
  cfg.minRegionArea = grid.min_region_area;
  cfg.mergeRegionArea = grid.merge_region_area;
  cfg.maxVertsPerPoly = grid.max_verts_per_poly;
  cfg.detailSampleDist = grid.detail_sample_distance;
  cfg.detailSampleMaxError = grid.detail_sample_max_error;
  rcVcopy(cfg.bmin, &grid.min.x);
  rcVcopy(cfg.bmax, &grid.max.x);
  cfg.width = grid.width;
  // Recast's grid lies in the x-z plane with y up, so its "height" is the number of cells along z.
  cfg.height = grid.depth;

  // Step: rasterise the walkable triangles into a voxel heightfield.
  std::unique_ptr<rcHeightfield, heightfield_free> solid(rcAllocHeightfield());
  if (!solid ||
      !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return failed("rcCreateHeightfield");
  // Triangles start as not walkable and marking raises only those within the slope limit. The
  // steep ones are still rasterised, so that walls block the space they fill.
  std::vector<unsigned char> areas(ntris, RC_NULL_AREA);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, vertices, nverts, triangles, ntris,
                          areas.data());
  if (!rcRasterizeTriangles(&ctx, vertices, nverts, triangles, areas.data(), ntris, *solid,
                            cfg.walkableClimb))
    return failed("rcRasterizeTriangles");

  // Step: drop spans an agent cannot stand on (no headroom, ledges), keep low steps.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  // Must follow the low obstacle filter, which makes spans walkable again and would otherwise undo
  // the ledges marked here.
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  // Step: compact heightfield, shrunk by the agent radius so that agents keep off the edges.
  std::unique_ptr<rcCompactHeightfield, compact_free> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
    return failed("rcBuildCompactHeightfield");
  solid.reset();
  // Has to come before the regions are built, so that the polygons cover only places for an
  // agent's centre. A radius of 2 cells of 0.25 units moves each edge in by 0.5.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return failed("rcErodeWalkableArea");

  // Step: watershed regions, the partition that gives the fewest, cleanest polygons.
  if (!rcBuildDistanceField(&ctx, *chf)) return failed("rcBuildDistanceField");
  // Grows the regions from the distance field just built. The 0 is the border size: a single mesh
  // has no neighbouring tiles to overlap.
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
  // Recast counts an empty mesh as success, so it is caught here with a reason of its own before
  // dtCreateNavMeshData would refuse it.
  if (pmesh->npolys == 0) return {nullptr, "the walkable geometry is too small for an agent"};
  std::unique_ptr<rcPolyMeshDetail, detail_mesh_free> dmesh(rcAllocPolyMeshDetail());
  if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist,
                                       cfg.detailSampleMaxError, *dmesh))
    return failed("rcBuildPolyMeshDetail");
  // The height detail was the last step to read the compact heightfield, so it cannot be released
  // any earlier.
  chf.reset();
  contours.reset();

  // Step: every polygon left is plain walkable floor.
  for (int i = 0; i < pmesh->npolys; ++i)
    if (pmesh->areas[i] == RC_WALKABLE_AREA) pmesh->flags[i] = k_walkable_flag;

  // Step: Detour's runtime mesh, its query and the crowd.
  dtNavMeshCreateParams params{};
  // The parameters only borrow these arrays; pmesh and dmesh must live until dtCreateNavMeshData
  // has copied them into its own block.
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
  params.walkableHeight = grid.agent_height;
  params.walkableRadius = grid.agent_radius;
  params.walkableClimb = grid.agent_max_climb;
  // The polygon vertices are whole cell counts from this corner, so the bounds and cell sizes must
  // be those the mesh was built with.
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
    // No mesh has taken the block yet, so it has to be freed by hand on this path.
    dtFree(data);
    return failed("dtAllocNavMesh");
  }
  // With DT_TILE_FREE_DATA the mesh owns the data from here on, also when init fails.
  if (dtStatusFailed(nav->init(data, size, DT_TILE_FREE_DATA))) return failed("dtNavMesh::init");
  std::unique_ptr<dtNavMeshQuery, query_free> q(dtAllocNavMeshQuery());
  // 2048 is the most nodes one search may use; a search that runs out ends with a partial path.
  if (!q || dtStatusFailed(q->init(nav.get(), 2048))) return failed("dtNavMeshQuery::init");
  std::unique_ptr<dtCrowd, crowd_free> c(dtAllocCrowd());
  // The radius is the largest the crowd is set up for, and it also sizes the box in which a new
  // agent is placed on the mesh.
  if (!c || !c->init(nav_mesh::max_agents, nav_crowd_agent_radius, nav.get()))
    return failed("dtCrowd::init");

  // Moving the owners leaves the mesh at the same address, so the pointers the query and crowd
  // took in init stay valid.
  return {std::make_unique<detour_mesh>(std::move(nav), std::move(q), std::move(c)), {}};
}

}  // namespace platform
