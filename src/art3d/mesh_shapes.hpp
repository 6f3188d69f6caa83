#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "platform/mesh.hpp"

// Mesh primitives as plain functions. Each appends flat-shaded triangles to a mesh: every
// triangle has its own three vertices and its face normal, which gives the low-poly look
// its hard edges (finish_mesh later merges the vertices that are alike in everything).
// `at` places the shape (its centre) in the mesh's space; sizes are full extents along the
// shape's own axes. Triangles wind counter-clockwise seen from the side their normal
// points to.
namespace ludo::art3d {

// One triangle; its normal is turned to agree with `outward`.
void add_triangle(platform::mesh_data& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec4 colour,
                  glm::vec3 outward);
// A flat polygon (convex, points in order), fanned from its first point.
void add_polygon(platform::mesh_data& m, const std::vector<glm::vec3>& points, glm::vec4 colour,
                 glm::vec3 outward);

void add_box(platform::mesh_data& m, const glm::mat4& at, glm::vec3 size, glm::vec4 colour);
// A box with its edges rounded by `radius`, in `steps` facets per quarter round.
void add_rounded_box(platform::mesh_data& m, const glm::mat4& at, glm::vec3 size, float radius,
                     int steps, glm::vec4 colour);
// Along y, centred; the top's radius is `taper` times the bottom's (0 makes a cone).
void add_cylinder(platform::mesh_data& m, const glm::mat4& at, glm::vec3 size, float taper,
                  int segments, glm::vec4 colour);
void add_sphere(platform::mesh_data& m, const glm::mat4& at, glm::vec3 size, int segments,
                glm::vec4 colour);
// Along y: a cylinder of diameter size.x (by size.z) with half-spheres on both ends, size.y
// long in all.
void add_capsule(platform::mesh_data& m, const glm::mat4& at, glm::vec3 size, int segments,
                 glm::vec4 colour);
// A ramp: full height at -z, falling to nothing at +z, the triangle drawn out along x.
void add_wedge(platform::mesh_data& m, const glm::mat4& at, glm::vec3 size, glm::vec4 colour);
// An octahedron with its points on the axes.
void add_gem(platform::mesh_data& m, const glm::mat4& at, glm::vec3 size, glm::vec4 colour);
// A flat disc facing +y (a ring when inner > 0).
void add_disc(platform::mesh_data& m, const glm::mat4& at, float outer, float inner, int segments,
              glm::vec4 colour);
// A flat five-pointed star facing +y.
void add_star(platform::mesh_data& m, const glm::mat4& at, float outer, float inner,
              glm::vec4 colour);

// A placement: translation, then Euler degrees applied z, x, y as on objects.
glm::mat4 placement(glm::vec3 offset, glm::vec3 rotation_degrees = glm::vec3(0.0f));

// Sets the mesh's bounds from its vertices.
void update_bounds(platform::mesh_data& m);
// Readies a built mesh to be kept: its alike vertices merged and its storage trimmed
// (`mesh_data::merge_identical_vertices`), its bounds set.
void finish_mesh(platform::mesh_data& m);

}  // namespace ludo::art3d
