/*
 * Feeds flat floors to build_navmesh and checks both outcomes. A usable floor must give a mesh,
 * whose nearest() and path_length() answers are compared with the known shape; a refused one must
 * give no mesh and a reason holding an expected phrase. The refusals run from a table in which a
 * row spoils one thing in an otherwise valid 10 by 6 floor or its default settings, so the refusal
 * can be put down to that change. The tests share no state and can run in any order.
 */
#include "platform/nav_mesh.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

// The mesh build alone: geometry and settings in, a mesh or a reason out, with no scene.

namespace {

using platform::build_navmesh;
using platform::nav_build_settings;
using platform::nav_geometry;

// The corners are (x, z) pairs, so a vec2's y is a world z: {10, 6} reaches x = 10, z = 6.
nav_geometry floor_of(glm::vec2 min_xz, glm::vec2 max_xz) {
  nav_geometry g;
  g.add_rect(min_xz, max_xz);
  return g;
}

TEST(nav_mesh_build, a_small_floor_gives_a_mesh_to_walk_on) {
  const auto r = build_navmesh(floor_of({0.0f, 0.0f}, {10.0f, 6.0f}), nav_build_settings{});
  // Stops the test here on a failed build, since the lines below dereference the mesh.
  ASSERT_TRUE(r.mesh) << r.reason;
  EXPECT_TRUE(r.reason.empty());

  // Asked from 1 unit above the floor, so the answer must drop to the surface and keep x and z.
  // Height gets the wider tolerance, 0.15 against 0.05.
  const auto middle = r.mesh->nearest({5.0f, 1.0f, 3.0f});
  ASSERT_TRUE(middle.has_value());
  EXPECT_NE(middle->poly, 0u);
  EXPECT_NEAR(middle->at.x, 5.0f, 0.05f);
  EXPECT_NEAR(middle->at.y, 0.0f, 0.15f);
  EXPECT_NEAR(middle->at.z, 3.0f, 0.05f);
  // The mesh keeps at least the agent's radius off the edges, and not much more.
  const auto edge = r.mesh->nearest({0.0f, 0.0f, 3.0f});
  ASSERT_TRUE(edge.has_value());
  // The lower bound follows the default radius, but the upper one is fixed: a default radius above
  // 1 would fail the next check.
  EXPECT_GE(edge->at.x, nav_build_settings{}.agent_radius);
  EXPECT_LE(edge->at.x, 1.0f);
  // Nothing more than a few units off the floor.
  EXPECT_FALSE(r.mesh->nearest({30.0f, 0.0f, 3.0f}).has_value());

  const auto a = r.mesh->nearest({1.0f, 0.0f, 1.0f});
  const auto b = r.mesh->nearest({9.0f, 0.0f, 5.0f});
  ASSERT_TRUE(a && b);
  // On a rectangle nothing blocks the straight line, so the path must equal it: about sqrt(8^2 +
  // 4^2) = 8.94. It is measured between the snapped points, not the typed ones.
  const auto length = platform::path_length(*r.mesh, *a, *b);
  ASSERT_TRUE(length.has_value());
  EXPECT_NEAR(*length, glm::distance(a->at, b->at), 0.05f);
}

TEST(nav_mesh_build, a_floor_facing_down_is_turned_over) {
  // For corners 0, 1, 2 the edges (8, 0, 0) and (8, 0, 8) have the cross product (0, -64, 0), a
  // normal that points down.
  nav_geometry g;
  // The rectangle's two triangles wound clockwise seen from above.
  g.add({{0, 0, 0}, {8, 0, 0}, {8, 0, 8}, {0, 0, 8}}, {0, 1, 2, 0, 2, 3});
  const auto r = build_navmesh(g, nav_build_settings{});
  ASSERT_TRUE(r.mesh) << r.reason;
  EXPECT_TRUE(r.mesh->nearest({4.0f, 0.0f, 4.0f}).has_value());
}

struct refused_case {
  const char* name;
  // Edits the valid inputs in place; a row touches the geometry or the settings and leaves the
  // other alone.
  std::function<void(nav_geometry&, nav_build_settings&)> change;
  const char* reason;
};

class nav_mesh_refused : public ::testing::TestWithParam<refused_case> {};

TEST_P(nav_mesh_refused, gives_the_reason_and_no_mesh) {
  const refused_case& c = GetParam();
  nav_geometry g = floor_of({0.0f, 0.0f}, {10.0f, 6.0f});
  nav_build_settings s;
  c.change(g, s);
  const auto r = build_navmesh(g, s);
  EXPECT_FALSE(r.mesh);
  // A substring match lets a row leave out the part that is awkward to spell, such as how NaN
  // prints or the grid size that follows "makes a grid of".
  EXPECT_NE(r.reason.find(c.reason), std::string::npos) << r.reason;
}

// The NaN row guards against a plain "height <= 0" check, which is false for NaN and would let it
// through. The names become test name suffixes, so they must be unique and hold letters, digits
// and underscores alone.
INSTANTIATE_TEST_SUITE_P(
    cases, nav_mesh_refused,
    ::testing::Values(
        refused_case{"empty_input", [](nav_geometry& g, nav_build_settings&) { g = {}; },
                     "no walkable geometry was registered"},
        refused_case{"zero_cell_size",
                     [](nav_geometry&, nav_build_settings& s) { s.cell_size = 0; },
                     "the cell size must be above 0, it is 0"},
        refused_case{"negative_cell_height",
                     [](nav_geometry&, nav_build_settings& s) { s.cell_height = -0.1f; },
                     "the cell height must be above 0, it is -0.1"},
        refused_case{"no_agent_height",
                     [](nav_geometry&, nav_build_settings& s) { s.agent_height = NAN; },
                     "the agent height must be above 0"},
        refused_case{"negative_radius",
                     [](nav_geometry&, nav_build_settings& s) { s.agent_radius = -1.0f; },
                     "the agent radius must not be below 0, it is -1"},
        refused_case{"negative_climb",
                     [](nav_geometry&, nav_build_settings& s) { s.agent_max_climb = -0.5f; },
                     "the agent climb must not be below 0, it is -0.5"},
        refused_case{"upright_slope",
                     [](nav_geometry&, nav_build_settings& s) { s.agent_max_slope = 90.0f; },
                     "the agent slope must be between 0 and 90 degrees, it is 90"},
        refused_case{"grid_too_fine",
                     [](nav_geometry&, nav_build_settings& s) { s.cell_size = 0.001f; },
                     "a cell size of 0.001 makes a grid of"},
        refused_case{"vertex_not_a_point",
                     [](nav_geometry& g, nav_build_settings&) { g.vertices[4] = INFINITY; },
                     "a walkable vertex is not a finite point"},
        // Shrunk by the agent's radius, a floor narrower than the agent leaves nothing.
        refused_case{"floor_narrower_than_the_agent",
                     [](nav_geometry& g, nav_build_settings&) {
                       // Assignment replaces the 10 by 6 floor; adding a rectangle to it would
                       // leave plenty of room to walk.
                       g = floor_of({0.0f, 0.0f}, {0.5f, 0.5f});
                     },
                     "the walkable geometry is too small for an agent"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
