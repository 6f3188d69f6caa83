#pragma once

// Checks that a mesh can be drawn with its back faces culled: every triangle winds
// counter-clockwise seen from the side its normal points to (the right-hand rule:
// cross(b - a, c - a) points out), and every closed piece of it winds that way from the
// outside, so that its signed volume is positive. A shape built inside out keeps every
// triangle's normal in step with its winding, so only the volume shows it.
#include <array>
#include <cmath>
#include <glm/glm.hpp>
#include <map>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/mesh.hpp"

namespace ludo_test {

struct winding_faults {
  // Triangles whose winding turns them against the normal they are lit by.
  int against_normal = 0;
  // Closed pieces (every edge met once each way) with no positive volume: inside out.
  int inside_out = 0;
  // Open pieces: flat shapes, or closed ones with a hole.
  int open = 0;
  // Triangles of open pieces that do not face the side the mesh is seen from.
  int facing_away = 0;
  int triangles = 0;
  bool operator==(const winding_faults&) const = default;
  std::string describe() const {
    std::ostringstream s;
    s << against_normal << " against their normal, " << inside_out << " pieces inside out, "
      << open << " open pieces, " << facing_away << " open triangles facing away (of "
      << triangles << " triangles)";
    return s.str();
  }
};

// `seen_from`: the side from which the open pieces of the mesh (flat decals, discs) are
// seen, for a mesh that may have them; without it every piece must be closed.
inline winding_faults check_winding(const platform::mesh_data& m,
                                    std::optional<glm::vec3> seen_from = std::nullopt) {
  // The same corner may be worked out twice by different sums (the seam of a round shape),
  // so corners closer than this are taken as one.
  constexpr float same = 1e-5f;
  constexpr float cell = 1e-3f;
  std::map<std::array<long, 3>, std::vector<int>> grid;
  std::vector<glm::vec3> points;
  auto point_id = [&](glm::vec3 p) {
    const std::array<long, 3> c{std::lround(p.x / cell), std::lround(p.y / cell),
                                std::lround(p.z / cell)};
    for (long dx = -1; dx <= 1; ++dx)
      for (long dy = -1; dy <= 1; ++dy)
        for (long dz = -1; dz <= 1; ++dz) {
          const auto it = grid.find({c[0] + dx, c[1] + dy, c[2] + dz});
          if (it == grid.end()) continue;
          for (int id : it->second)
            if (glm::length(points[static_cast<std::size_t>(id)] - p) < same) return id;
        }
    points.push_back(p);
    const int id = static_cast<int>(points.size()) - 1;
    grid[c].push_back(id);
    return id;
  };

  winding_faults f;
  struct tri {
    std::array<int, 3> corner;
    glm::vec3 a, b, c;
  };
  std::vector<tri> tris;
  for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const platform::mesh_vertex& a = m.vertices.at(m.indices[i]);
    const platform::mesh_vertex& b = m.vertices.at(m.indices[i + 1]);
    const platform::mesh_vertex& c = m.vertices.at(m.indices[i + 2]);
    const glm::vec3 n = glm::cross(b.position - a.position, c.position - a.position);
    if (glm::length(n) < 1e-9f) continue;
    ++f.triangles;
    if (glm::dot(n, a.normal + b.normal + c.normal) <= 0.0f) ++f.against_normal;
    tris.push_back({{point_id(a.position), point_id(b.position), point_id(c.position)},
                    a.position,
                    b.position,
                    c.position});
  }

  // Pieces: triangles joined by an edge.
  std::vector<int> parent(tris.size());
  std::iota(parent.begin(), parent.end(), 0);
  auto root = [&](int t) {
    while (parent[static_cast<std::size_t>(t)] != t)
      t = parent[static_cast<std::size_t>(t)] =
          parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(t)])];
    return t;
  };
  std::map<std::pair<int, int>, int> directed;
  std::map<std::pair<int, int>, int> first_with_edge;
  for (std::size_t t = 0; t < tris.size(); ++t)
    for (int k = 0; k < 3; ++k) {
      const int u = tris[t].corner[static_cast<std::size_t>(k)];
      const int v = tris[t].corner[static_cast<std::size_t>((k + 1) % 3)];
      ++directed[{u, v}];
      const auto key = std::minmax(u, v);
      const auto [it, fresh] = first_with_edge.try_emplace(key, static_cast<int>(t));
      if (!fresh) parent[static_cast<std::size_t>(root(static_cast<int>(t)))] = root(it->second);
    }

  struct piece {
    bool closed = true;
    double volume = 0.0;
    glm::vec3 origin{0.0f};
    std::vector<std::size_t> members;
  };
  std::map<int, piece> pieces;
  for (std::size_t t = 0; t < tris.size(); ++t) pieces[root(static_cast<int>(t))].members.push_back(t);
  for (auto& [id, p] : pieces) {
    p.origin = tris[p.members.front()].a;
    for (std::size_t t : p.members) {
      const tri& x = tris[t];
      for (int k = 0; k < 3; ++k) {
        const int u = x.corner[static_cast<std::size_t>(k)];
        const int v = x.corner[static_cast<std::size_t>((k + 1) % 3)];
        const auto back = directed.find({v, u});
        if (back == directed.end() || back->second != directed[{u, v}]) p.closed = false;
      }
      // Measured from a corner of the piece, so that a small shape far from the origin
      // keeps its figures.
      const glm::dvec3 a(x.a - p.origin), b(x.b - p.origin), c(x.c - p.origin);
      p.volume += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    if (p.closed) {
      if (p.volume <= 0.0) ++f.inside_out;
      continue;
    }
    ++f.open;
    if (!seen_from) continue;
    for (std::size_t t : p.members) {
      const tri& x = tris[t];
      if (glm::dot(glm::cross(x.b - x.a, x.c - x.a), *seen_from) <= 0.0f) ++f.facing_away;
    }
  }
  return f;
}

}  // namespace ludo_test
