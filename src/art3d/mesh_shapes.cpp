/*
 * Builds flat-shaded, coloured triangles into a mesh that the caller owns and keeps adding to.
 * Every shape ends in add_triangle, which uses an outward hint to fix the winding and normal, so
 * the shape builders may list corners in either direction. Closed shapes take that hint from their
 * centre and flat ones from the placement's up direction. Round solids are profiles turned by
 * add_lathe. The add functions leave the bounds alone, so finish_mesh has to run after the last
 * shape.
 */
#include "art3d/mesh_shapes.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>

namespace ludo::art3d {

namespace {

constexpr float pi = 3.14159265358979f;

glm::vec3 transform_point(const glm::mat4& m, glm::vec3 p) {
  return glm::vec3(m * glm::vec4(p, 1));
}

// A triangle of a closed convex shape whose centre is `centre`: outward is away from it.
void add_shell_triangle(platform::mesh_data& m, glm::vec3 a, glm::vec3 b, glm::vec3 c,
                        glm::vec4 colour, glm::vec3 centre) {
  // Only the sign of the hint against the normal counts, so the vector from the centre to the
  // triangle's middle needs no normalising.
  add_triangle(m, a, b, c, colour, (a + b + c) / 3.0f - centre);
}

// The corners must go round the outline in order, since the split runs from a to c. Each half gets
// its own normal.
void add_shell_quad(platform::mesh_data& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d,
                    glm::vec4 colour, glm::vec3 centre) {
  add_shell_triangle(m, a, b, c, colour, centre);
  add_shell_triangle(m, a, c, d, colour, centre);
}

// Revolves a profile of (radius fraction, height) points, bottom to top, about the y axis.
void add_lathe(platform::mesh_data& m, const glm::mat4& at, glm::vec3 size,
               const std::vector<glm::vec2>& profile, int segments, glm::vec4 colour) {
  segments = std::max(segments, 3);
  // All outward hints start at the local origin, so a profile must enclose it.
  const glm::vec3 centre = transform_point(at, glm::vec3(0.0f));
  auto point = [&](std::size_t j, int i) {
    // Step 0 faces +z and later steps turn towards +x. Width and depth scale separately, which
    // allows oval sections, but p.y is a real height: callers apply size.y themselves.
    const float a = 2.0f * pi * static_cast<float>(i) / static_cast<float>(segments);
    const glm::vec2 p = profile[j];
    return transform_point(
        at, {std::sin(a) * p.x * size.x * 0.5f, p.y, std::cos(a) * p.x * size.z * 0.5f});
  };
  // Where a profile point has radius 0, one triangle of each quad collapses and add_triangle drops
  // it, leaving a clean fan.
  for (std::size_t j = 0; j + 1 < profile.size(); ++j)
    for (int i = 0; i < segments; ++i)
      add_shell_quad(m, point(j, i), point(j, i + 1), point(j + 1, i + 1), point(j + 1, i), colour,
                     centre);
}

// The profile of a half circle from the bottom pole to the top pole, `rings` steps.
std::vector<glm::vec2> round_profile(int rings, float half_height, float bottom_y, float top_y) {
  std::vector<glm::vec2> out;
  // Both halves include the full-radius ring, and the gap between the two rings becomes the
  // straight side. With 6 rings, half is 3 and the profile has 8 points.
  const int half = std::max(rings / 2, 1);
  for (int k = 0; k <= half; ++k) {
    const float a = -pi / 2 + (pi / 2) * static_cast<float>(k) / static_cast<float>(half);
    out.push_back({std::cos(a), bottom_y + std::sin(a) * half_height});
  }
  for (int k = 0; k <= half; ++k) {
    const float a = (pi / 2) * static_cast<float>(k) / static_cast<float>(half);
    out.push_back({std::cos(a), top_y + std::sin(a) * half_height});
  }
  return out;
}

}  // namespace

void add_triangle(platform::mesh_data& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec4 colour,
                  glm::vec3 outward) {
  glm::vec3 n = glm::cross(b - a, c - a);
  const float area = glm::length(n);
  // Poles of round shapes make triangles of no area; they would only cost vertices.
  if (area < 1e-7f) return;
  n /= area;
  // Swapping two corners reverses the winding along with the normal, so the two stay in agreement.
  // A hint at right angles to the normal keeps the caller's order.
  if (glm::dot(n, outward) < 0.0f) {
    std::swap(b, c);
    n = -n;
  }
  const auto first = static_cast<std::uint32_t>(m.vertices.size());
  for (const glm::vec3& p : {a, b, c}) m.vertices.push_back({p, n, colour, glm::vec2(0.0f)});
  m.indices.insert(m.indices.end(), {first, first + 1, first + 2});
}

// A fan from the first point, so the outline must be convex. Fewer than three points add nothing.
void add_polygon(platform::mesh_data& m, const std::vector<glm::vec3>& points, glm::vec4 colour,
                 glm::vec3 outward) {
  for (std::size_t i = 1; i + 1 < points.size(); ++i)
    add_triangle(m, points[0], points[i], points[i + 1], colour, outward);
}

// A point is turned about z, then x, then y, and moved last, so the offset itself is not rotated.
// For example, offset (0, 2, 0) with 90 degrees about y takes (0, 0, 1) to (1, 2, 0).
glm::mat4 placement(glm::vec3 offset, glm::vec3 rotation_degrees) {
  const glm::vec3 r = glm::radians(rotation_degrees);
  return glm::translate(glm::mat4(1.0f), offset) * glm::eulerAngleY(r.y) * glm::eulerAngleX(r.x) *
         glm::eulerAngleZ(r.z);
}

void add_box(platform::mesh_data& m, const glm::mat4& at, glm::vec3 size, glm::vec4 colour) {
  add_rounded_box(m, at, size, 0.0f, 1, colour);
}

void add_rounded_box(platform::mesh_data& m, const glm::mat4& at, glm::vec3 size, float radius,
                     int steps, glm::vec4 colour) {
  const glm::vec3 h = size * 0.5f;
  // Staying just under half the shortest side keeps the inner box from vanishing or turning inside
  // out. No component of size may be negative, as the clamp needs an upper limit of at least 0.
  const float r = std::clamp(radius, 0.0f, std::min({h.x, h.y, h.z}) * 0.999f);
  const glm::vec3 inner = h - glm::vec3(r);
  const glm::vec3 centre = transform_point(at, glm::vec3(0.0f));
  // Coordinates along one axis: the rounded band at each end, the flat face between.
  auto coordinates = [&](int axis) {
    // Values come out in ascending order. A half size of 0.8 with radius 0.25 and 2 steps gives
    // about -0.8, -0.727, -0.55, 0.55, 0.727, 0.8; radius 0 gives just the two ends.
    std::vector<float> out;
    const int n = r > 0.0f ? std::max(steps, 1) : 0;
    for (int k = n; k >= 1; --k)
      out.push_back(-inner[axis] - r * std::sin(pi / 2 * static_cast<float>(k) / n));
    out.push_back(-inner[axis]);
    out.push_back(inner[axis]);
    for (int k = 1; k <= n; ++k)
      out.push_back(inner[axis] + r * std::sin(pi / 2 * static_cast<float>(k) / n));
    return out;
  };
  auto round_point = [&](glm::vec3 q) {
    // The nearest point of the inner box is the centre of the rounding: q is pulled to distance r
    // from it. Points on the flat part are already at that distance, and the length check avoids
    // dividing by zero on sharp boxes.
    const glm::vec3 core = glm::clamp(q, -inner, inner);
    const glm::vec3 d = q - core;
    const float len = glm::length(d);
    const glm::vec3 p = len > 1e-6f && r > 0.0f ? core + d * (r / len) : q;
    return transform_point(at, p);
  };
  for (int axis = 0; axis < 3; ++axis) {
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    const std::vector<float> us = coordinates(u), vs = coordinates(v);
    for (float sign : {-1.0f, 1.0f})
      for (std::size_t i = 0; i + 1 < us.size(); ++i)
        for (std::size_t j = 0; j + 1 < vs.size(); ++j) {
          auto corner = [&](std::size_t a, std::size_t b) {
            glm::vec3 q;
            q[axis] = sign * h[axis];
            q[u] = us[a];
            q[v] = vs[b];
            return round_point(q);
          };
          add_shell_quad(m, corner(i, j), corner(i + 1, j), corner(i + 1, j + 1), corner(i, j + 1),
                         colour, centre);
        }
  }
}

void add_cylinder(platform::mesh_data& m, const glm::mat4& at, glm::vec3 size, float taper,
                  int segments, glm::vec4 colour) {
  const float h = size.y * 0.5f;
  // The zero-radius ends close the caps. Taper scales the top only: width 2 with taper 0.5 gives
  // radius 1 below and 0.5 above, and taper 0 makes a cone.
  add_lathe(m, at, size, {{0.0f, -h}, {1.0f, -h}, {taper, h}, {0.0f, h}}, segments, colour);
}

void add_sphere(platform::mesh_data& m, const glm::mat4& at, glm::vec3 size, int segments,
                glm::vec4 colour) {
  // At least two rings, because one would leave only the poles and no surface.
  const int rings = std::max(segments / 2, 2);
  std::vector<glm::vec2> profile;
  for (int k = 0; k <= rings; ++k) {
    const float a = -pi / 2 + pi * static_cast<float>(k) / static_cast<float>(rings);
    profile.push_back({std::cos(a), std::sin(a) * size.y * 0.5f});
  }
  add_lathe(m, at, size, profile, segments, colour);
}

void add_capsule(platform::mesh_data& m, const glm::mat4& at, glm::vec3 size, int segments,
                 glm::vec4 colour) {
  // A size of (1, 3, 1) gives caps of 0.5 and a straight part from -1 to 1. When the height is
  // less than the width, the straight part is zero and the shape becomes a flattened ball.
  const float cap = std::min(size.x * 0.5f, size.y * 0.5f);
  const float straight = size.y * 0.5f - cap;
  add_lathe(m, at, size, round_profile(std::max(segments / 2, 2), cap, -straight, straight),
            segments, colour);
}

void add_wedge(platform::mesh_data& m, const glm::mat4& at, glm::vec3 size, glm::vec4 colour) {
  const glm::vec3 h = size * 0.5f;
  // The middle of the triangular cross-section. The local origin lies on the slope itself, so
  // hints taken from there would run along that face and could not tell its two sides apart.
  const glm::vec3 centre = transform_point(at, {0.0f, -h.y / 3, -h.z / 3});
  auto p = [&](float x, float y, float z) { return transform_point(at, {x, y, z}); };
  for (float x : {-h.x, h.x})
    add_shell_triangle(m, p(x, -h.y, -h.z), p(x, -h.y, h.z), p(x, h.y, -h.z), colour, centre);
  add_shell_quad(m, p(-h.x, -h.y, -h.z), p(h.x, -h.y, -h.z), p(h.x, -h.y, h.z), p(-h.x, -h.y, h.z),
                 colour, centre);
  add_shell_quad(m, p(-h.x, -h.y, -h.z), p(h.x, -h.y, -h.z), p(h.x, h.y, -h.z), p(-h.x, h.y, -h.z),
                 colour, centre);
  add_shell_quad(m, p(-h.x, h.y, -h.z), p(h.x, h.y, -h.z), p(h.x, -h.y, h.z), p(-h.x, -h.y, h.z),
                 colour, centre);
}

void add_gem(platform::mesh_data& m, const glm::mat4& at, glm::vec3 size, glm::vec4 colour) {
  const glm::vec3 h = size * 0.5f;
  const glm::vec3 centre = transform_point(at, glm::vec3(0.0f));
  // One face per octant, joining the tips on the three axes. Mirroring changes the corner order,
  // which add_triangle puts right.
  for (float sx : {-1.0f, 1.0f})
    for (float sy : {-1.0f, 1.0f})
      for (float sz : {-1.0f, 1.0f})
        add_shell_triangle(m, transform_point(at, {sx * h.x, 0, 0}),
                           transform_point(at, {0, sy * h.y, 0}),
                           transform_point(at, {0, 0, sz * h.z}), colour, centre);
}

void add_disc(platform::mesh_data& m, const glm::mat4& at, float outer, float inner, int segments,
              glm::vec4 colour) {
  segments = std::max(segments, 3);
  // The zero in w leaves out the translation, as this is a direction. The disc has a single face,
  // towards the placement's +y.
  const glm::vec3 up = glm::vec3(at * glm::vec4(0, 1, 0, 0));
  auto p = [&](float radius, int i) {
    const float a = 2.0f * pi * static_cast<float>(i) / static_cast<float>(segments);
    return transform_point(at, {std::sin(a) * radius, 0.0f, std::cos(a) * radius});
  };
  for (int i = 0; i < segments; ++i) {
    if (inner > 0.0f) {
      add_triangle(m, p(inner, i), p(outer, i), p(outer, i + 1), colour, up);
      add_triangle(m, p(inner, i), p(outer, i + 1), p(inner, i + 1), colour, up);
    } else {
      add_triangle(m, transform_point(at, glm::vec3(0.0f)), p(outer, i), p(outer, i + 1), colour,
                   up);
    }
  }
}

void add_star(platform::mesh_data& m, const glm::mat4& at, float outer, float inner,
              glm::vec4 colour) {
  const glm::vec3 up = glm::vec3(at * glm::vec4(0, 1, 0, 0));
  const glm::vec3 middle = transform_point(at, glm::vec3(0.0f));
  auto p = [&](int k) {
    // Point 0 faces +z, so an unturned star points away from seat 0's side.
    const float a = pi * static_cast<float>(k) / 5.0f;
    const float radius = k % 2 == 0 ? outer : inner;
    return transform_point(at, {std::sin(a) * radius, 0.0f, std::cos(a) * radius});
  };
  // The fan starts at the middle because a star is not convex, and a fan from a tip would cover
  // the notches. Point 10 is even, so it returns to the outer radius and closes the outline.
  for (int k = 0; k < 10; ++k) add_triangle(m, middle, p(k), p(k + 1), colour, up);
}

void update_bounds(platform::mesh_data& m) {
  if (m.vertices.empty()) {
    m.bounds_min = m.bounds_max = glm::vec3(0.0f);
    return;
  }
  // Starting from a real vertex keeps the origin out of the box when the mesh lies away from it.
  m.bounds_min = m.bounds_max = m.vertices.front().position;
  for (const platform::mesh_vertex& v : m.vertices) {
    m.bounds_min = glm::min(m.bounds_min, v.position);
    m.bounds_max = glm::max(m.bounds_max, v.position);
  }
}

void finish_mesh(platform::mesh_data& m) {
  m.merge_identical_vertices();
  update_bounds(m);
}

}  // namespace ludo::art3d
