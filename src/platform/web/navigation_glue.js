// The browser build's way to Recast/Detour: the library's own web build (npm's
// @recast-navigation/wasm, loaded by web/navigation-loader.js before main runs, kept as
// Module.ludoRecast). Its objects live in its own module and heap; the game holds handles
// into the table below and crosses over with plain numbers and pointers into its own heap,
// which are read afresh on every call (either heap may grow between calls).
//
// The build follows the game's desktop steps one for one (platform/navigation_detour.cpp); the
// library's refs arrive as signed 32-bit numbers and are made unsigned (>>> 0) here.
mergeInto(LibraryManager.library, {
  $ludoNav: {
    worlds: [null],
    agentStride: 28,
    add: function (world) {
      const t = ludoNav.worlds;
      for (let i = 1; i < t.length; ++i)
        if (t[i] === null) { t[i] = world; return i; }
      t.push(world);
      return t.length - 1;
    },
  },

  // Builds the mesh, its query and the crowd from the game's triangles over the grid the game
  // worked out (grid_for in platform/navigation.cpp; bminPtr and bmaxPtr point at three
  // floats each). Returns a handle, or 0 with the failed step written to `why` (a buffer of
  // `whyLen` bytes).
  ludo_nav_build__deps: ['$ludoNav'],
  ludo_nav_build: function (vertsPtr, nverts, trisPtr, ntris, cs, ch, walkableSlope,
    walkableHeight, walkableClimb, walkableRadius, maxEdgeLen, maxSimplificationError,
    minRegionArea, mergeRegionArea, verticesPerPoly, detailSampleDist, detailSampleMaxError,
    bminPtr, bmaxPtr, width, height, agentHeight, agentRadius, agentClimb, maxAgents,
    crowdRadius, whyPtr, whyLen) {
    const R = Module.ludoRecast;
    const fail = (text) => { stringToUTF8(text, whyPtr, whyLen); return 0; };
    if (!R) return fail('the navigation library did not load');
    const made = [];
    const keep = (o) => { made.push(o); return o; };
    const freeAll = () => { for (const o of made.reverse()) R.destroy(o); };
    let errors = '';
    const failed = (step) => {
      freeAll();
      return fail(step + ' failed' + (errors ? ' (' + errors + ')' : ''));
    };
    try {
      const recast = keep(new R.Recast());
      const ctxImpl = keep(new R.RecastBuildContextJsImpl());
      ctxImpl.resetLog = () => {};
      ctxImpl.log = (category, msg, len) => {
        if (category === R.RC_LOG_ERROR && !errors) errors = R.UTF8ToString ? R.UTF8ToString(msg, len) : 'error';
      };
      ctxImpl.resetTimers = () => {};
      ctxImpl.startTimer = () => {};
      ctxImpl.stopTimer = () => {};
      ctxImpl.getAccumulatedTime = () => 0;
      const ctx = keep(new R.RecastBuildContext(ctxImpl));

      // The geometry is copied once into the library's heap.
      const verts = keep(new R.FloatArray());
      verts.copy(Array.from(HEAPF32.subarray(vertsPtr >> 2, (vertsPtr >> 2) + nverts * 3)), nverts * 3);
      const tris = keep(new R.IntArray());
      tris.copy(Array.from(HEAP32.subarray(trisPtr >> 2, (trisPtr >> 2) + ntris * 3)), ntris * 3);

      // Step: the grid, as the game worked it out.
      const bmin = Array.from(HEAPF32.subarray(bminPtr >> 2, (bminPtr >> 2) + 3));
      const bmax = Array.from(HEAPF32.subarray(bmaxPtr >> 2, (bmaxPtr >> 2) + 3));

      // Step: rasterise the walkable triangles into a voxel heightfield.
      const solid = recast.allocHeightfield();
      if (!recast.createHeightfield(ctx, solid, width, height, bmin, bmax, cs, ch)) {
        recast.freeHeightfield(solid);
        return failed('rcCreateHeightfield');
      }
      const areas = keep(new R.UnsignedCharArray());
      areas.copy(new Array(ntris).fill(0), ntris);
      recast.markWalkableTriangles(ctx, walkableSlope, verts, nverts, tris, ntris, areas);
      if (!recast.rasterizeTriangles(ctx, verts, nverts, tris, areas, ntris, solid, walkableClimb)) {
        recast.freeHeightfield(solid);
        return failed('rcRasterizeTriangles');
      }

      // Step: drop spans an agent cannot stand on (no headroom, ledges), keep low steps.
      recast.filterLowHangingWalkableObstacles(ctx, walkableClimb, solid);
      recast.filterLedgeSpans(ctx, walkableHeight, walkableClimb, solid);
      recast.filterWalkableLowHeightSpans(ctx, walkableHeight, solid);

      // Step: compact heightfield, shrunk by the agent radius.
      const chf = recast.allocCompactHeightfield();
      const compact = recast.buildCompactHeightfield(ctx, walkableHeight, walkableClimb, solid, chf);
      recast.freeHeightfield(solid);
      const freeChf = () => recast.freeCompactHeightfield(chf);
      if (!compact) { freeChf(); return failed('rcBuildCompactHeightfield'); }
      if (!recast.erodeWalkableArea(ctx, walkableRadius, chf)) { freeChf(); return failed('rcErodeWalkableArea'); }

      // Step: watershed regions.
      if (!recast.buildDistanceField(ctx, chf)) { freeChf(); return failed('rcBuildDistanceField'); }
      if (!recast.buildRegions(ctx, chf, 0, minRegionArea, mergeRegionArea)) { freeChf(); return failed('rcBuildRegions'); }

      // Step: region outlines, then convex polygons, then the height detail on them.
      const contours = recast.allocContourSet();
      const freeContours = () => recast.freeContourSet(contours);
      if (!recast.buildContours(ctx, chf, maxSimplificationError, maxEdgeLen, contours, R.RC_CONTOUR_TESS_WALL_EDGES || 1)) {
        freeContours(); freeChf(); return failed('rcBuildContours');
      }
      const pmesh = recast.allocPolyMesh();
      const freePmesh = () => recast.freePolyMesh(pmesh);
      if (!recast.buildPolyMesh(ctx, contours, verticesPerPoly, pmesh)) {
        freePmesh(); freeContours(); freeChf(); return failed('rcBuildPolyMesh');
      }
      if (pmesh.get_npolys() === 0) {
        freePmesh(); freeContours(); freeChf(); freeAll();
        return fail('the walkable geometry is too small for an agent');
      }
      const dmesh = recast.allocPolyMeshDetail();
      const freeDmesh = () => recast.freePolyMeshDetail(dmesh);
      if (!recast.buildPolyMeshDetail(ctx, pmesh, chf, detailSampleDist, detailSampleMaxError, dmesh)) {
        freeDmesh(); freePmesh(); freeContours(); freeChf(); return failed('rcBuildPolyMeshDetail');
      }
      freeChf();
      freeContours();

      // Step: every polygon left is plain walkable floor (flag 1).
      const npolys = pmesh.get_npolys();
      const walkableArea = recast.get_WALKABLE_AREA();
      for (let i = 0; i < npolys; ++i)
        if (pmesh.get_areas(i) === walkableArea) pmesh.set_flags(i, 1);

      // Step: Detour's runtime mesh, its query and the crowd.
      const params = keep(new R.dtNavMeshCreateParams());
      const builder = keep(new R.DetourNavMeshBuilder());
      builder.setPolyMeshCreateParams(params, pmesh);
      builder.setPolyMeshDetailCreateParams(params, dmesh);
      params.set_walkableHeight(agentHeight);
      params.set_walkableRadius(agentRadius);
      params.set_walkableClimb(agentClimb);
      params.set_cs(cs);
      params.set_ch(ch);
      params.set_buildBvTree(true);
      const created = builder.createNavMeshData(params);
      freeDmesh();
      freePmesh();
      if (!created.get_success()) return failed('dtCreateNavMeshData');
      const mesh = new R.NavMesh();
      // The mesh takes the data over, also when its init fails.
      if (!mesh.initSolo(created.get_navMeshData())) {
        mesh.destroy();
        return failed('dtNavMesh::init');
      }
      const query = new R.NavMeshQuery();
      const status = query.init(mesh, 2048);
      if ((status & 0x80000000) !== 0) {
        query.destroy(); mesh.destroy();
        return failed('dtNavMeshQuery::init');
      }
      const detour = keep(new R.Detour());
      const crowd = detour.allocCrowd();
      if (!crowd.init(maxAgents, crowdRadius, mesh.getNavMesh())) {
        detour.freeCrowd(crowd); query.destroy(); mesh.destroy();
        return failed('dtCrowd::init');
      }
      const filter = new R.dtQueryFilter();
      const world = {
        R, mesh, query, crowd, filter, detour,
        agentParams: new R.dtCrowdAgentParams(),
        nearestRef: new R.UnsignedIntRef(),
        nearestPoint: new R.Vec3(),
        overPoly: new R.BoolRef(),
        path: new R.UnsignedIntArray(),
        corners: new R.FloatArray(),
        cornerFlags: new R.UnsignedCharArray(),
        cornerRefs: new R.UnsignedIntArray(),
        cornerCount: new R.IntRef(),
        debug: new R.dtCrowdAgentDebugInfo(),
      };
      freeAll();
      return ludoNav.add(world);
    } catch (e) {
      freeAll();
      return fail('the navigation library failed: ' + e);
    }
  },

  ludo_nav_free__deps: ['$ludoNav'],
  ludo_nav_free: function (h) {
    const w = ludoNav.worlds[h];
    if (!w) return;
    const R = w.R;
    w.detour.freeCrowd(w.crowd);
    w.query.destroy();
    w.mesh.destroy();
    for (const o of [w.filter, w.detour, w.agentParams, w.nearestRef, w.nearestPoint, w.overPoly, w.path,
      w.corners, w.cornerFlags, w.cornerRefs, w.cornerCount, w.debug]) R.destroy(o);
    ludoNav.worlds[h] = null;
  },

  // The nearest polygon to a point within the extents; its ref (0 for none), the point on it
  // written to out[0..2].
  ludo_nav_nearest__deps: ['$ludoNav'],
  ludo_nav_nearest: function (h, x, y, z, ex, ey, ez, outPtr) {
    const w = ludoNav.worlds[h];
    const status = w.query.findNearestPoly([x, y, z], [ex, ey, ez], w.filter, w.nearestRef, w.nearestPoint, w.overPoly);
    const ref = w.nearestRef.get_value() >>> 0;
    if ((status & 0x80000000) !== 0) return 0;
    if (ref) {
      const i = outPtr >> 2;
      HEAPF32[i] = w.nearestPoint.get_x();
      HEAPF32[i + 1] = w.nearestPoint.get_y();
      HEAPF32[i + 2] = w.nearestPoint.get_z();
    }
    return ref;
  },

  // The polygon path between two refs, then its straight corners (at most maxCorners) into
  // out; returns the number of corners (0 when either query fails), and in *reached whether
  // the polygon path's last polygon is `toRef`.
  ludo_nav_straight_path__deps: ['$ludoNav'],
  ludo_nav_straight_path: function (h, fromRef, fx, fy, fz, toRef, tx, ty, tz, maxPath, outPtr, maxCorners, reachedPtr) {
    const w = ludoNav.worlds[h];
    const a = [fx, fy, fz];
    const b = [tx, ty, tz];
    w.path.resize(maxPath);
    let status = w.query.findPath(fromRef >>> 0, toRef >>> 0, a, b, w.filter, w.path, maxPath);
    const npath = w.path.get_size();
    if ((status & 0x80000000) !== 0 || npath === 0) return 0;
    w.corners.resize(maxCorners * 3);
    w.cornerFlags.resize(maxCorners);
    w.cornerRefs.resize(maxCorners);
    status = w.query.findStraightPath(a, b, w.path, w.corners, w.cornerFlags, w.cornerRefs, w.cornerCount, maxCorners, 0);
    const n = w.cornerCount.get_value();
    if ((status & 0x80000000) !== 0 || n === 0) return 0;
    const i = outPtr >> 2;
    for (let k = 0; k < n * 3; ++k) HEAPF32[i + k] = w.corners.get_data(k);
    HEAP32[reachedPtr >> 2] = (w.path.get_data(npath - 1) >>> 0) === (toRef >>> 0) ? 1 : 0;
    return n;
  },

  // The crowd's agent parameters, as the desktop sets them.
  $ludoNavParams__deps: ['$ludoNav'],
  $ludoNavParams: function (w, radius, height, acceleration, speed) {
    const p = w.agentParams;
    p.set_radius(radius);
    p.set_height(height);
    p.set_maxAcceleration(acceleration);
    p.set_maxSpeed(speed);
    // No neighbours are looked for: agents neither push nor avoid each other.
    p.set_collisionQueryRange(0);
    p.set_pathOptimizationRange(Math.fround(Math.fround(radius) * 30));
    p.set_separationWeight(0);
    // DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO
    p.set_updateFlags(1 | 8 | 16);
    p.set_obstacleAvoidanceType(0);
    p.set_queryFilterType(0);
    return p;
  },

  ludo_nav_add_agent__deps: ['$ludoNav', '$ludoNavParams'],
  ludo_nav_add_agent: function (h, x, y, z, radius, height, acceleration, speed) {
    const w = ludoNav.worlds[h];
    return w.crowd.addAgent([x, y, z], ludoNavParams(w, radius, height, acceleration, speed));
  },

  ludo_nav_update_agent__deps: ['$ludoNav', '$ludoNavParams'],
  ludo_nav_update_agent: function (h, idx, radius, height, acceleration, speed) {
    const w = ludoNav.worlds[h];
    w.crowd.updateAgentParameters(idx, ludoNavParams(w, radius, height, acceleration, speed));
  },

  ludo_nav_remove_agent__deps: ['$ludoNav'],
  ludo_nav_remove_agent: function (h, idx) { ludoNav.worlds[h].crowd.removeAgent(idx); },

  ludo_nav_request_move__deps: ['$ludoNav'],
  ludo_nav_request_move: function (h, idx, ref, x, y, z) {
    return ludoNav.worlds[h].crowd.requestMoveTarget(idx, ref >>> 0, [x, y, z]) ? 1 : 0;
  },

  ludo_nav_request_velocity__deps: ['$ludoNav'],
  ludo_nav_request_velocity: function (h, idx, x, y, z) {
    return ludoNav.worlds[h].crowd.requestMoveVelocity(idx, [x, y, z]) ? 1 : 0;
  },

  ludo_nav_reset_move__deps: ['$ludoNav'],
  ludo_nav_reset_move: function (h, idx) { ludoNav.worlds[h].crowd.resetMoveTarget(idx); },

  // Where an agent stands now, into out[0..2].
  ludo_nav_agent_position__deps: ['$ludoNav'],
  ludo_nav_agent_position: function (h, idx, outPtr) {
    const ag = ludoNav.worlds[h].crowd.getAgent(idx);
    const i = outPtr >> 2;
    for (let k = 0; k < 3; ++k) HEAPF32[i + k] = ag.get_npos(k);
  },

  // The frame's one crossing: the crowd moves by dt, then every agent slot's state is
  // written to out, `agentStride` floats each: active, position (3), velocity (3), target
  // state, corner count, corner flags (4), corners (4 x 3), target (3).
  ludo_nav_update__deps: ['$ludoNav'],
  ludo_nav_update: function (h, dt, outPtr, maxAgents) {
    const w = ludoNav.worlds[h];
    w.crowd.update(dt, w.debug);
    const stride = ludoNav.agentStride;
    for (let idx = 0; idx < maxAgents; ++idx) {
      const o = (outPtr >> 2) + idx * stride;
      const ag = w.crowd.getAgent(idx);
      const active = ag.get_active();
      HEAPF32[o] = active ? 1 : 0;
      if (!active) continue;
      for (let k = 0; k < 3; ++k) {
        HEAPF32[o + 1 + k] = ag.get_npos(k);
        HEAPF32[o + 4 + k] = ag.get_vel(k);
        HEAPF32[o + 25 + k] = ag.get_targetPos(k);
      }
      HEAPF32[o + 7] = ag.get_targetState();
      const n = ag.get_ncorners();
      HEAPF32[o + 8] = n;
      for (let c = 0; c < 4; ++c) HEAPF32[o + 9 + c] = c < n ? ag.get_cornerFlags(c) : 0;
      for (let k = 0; k < 12; ++k) HEAPF32[o + 13 + k] = k < n * 3 ? ag.get_cornerVerts(k) : 0;
    }
  },
});
