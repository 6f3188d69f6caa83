/*
 * Prepares mesh arrays for drawing and decides how finely a mesh is drawn. Bounds and vertex
 * merging work on the arrays while they are held; releasing swaps them away and remembers the
 * index count, and taking back refills them from `remake`. The choice of the coarse copy needs
 * only the bounds, which outlive the arrays.
 */
#include "platform/mesh.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <unordered_map>

namespace platform {

void mesh_data::compute_bounds() {
  // An empty mesh has no extent; a zero box keeps colliders and culling well defined.
  if (vertices.empty()) {
    bounds_min = bounds_max = glm::vec3(0.0f);
    return;
  }
  bounds_min = bounds_max = vertices.front().position;
  for (const mesh_vertex& v : vertices) {
    bounds_min = glm::min(bounds_min, v.position);
    bounds_max = glm::max(bounds_max, v.position);
  }
}

bool mesh_data::let_arrays_go() const {
  if (!remake) return false;
  // A repeated call finds the arrays already empty, so the count is recorded only the first time.
  if (!m_released) m_released_indices = indices.size();
  m_released = true;
  // Swapping with a temporary frees the storage; clear() would keep the capacity.
  std::vector<mesh_vertex>().swap(vertices);
  std::vector<std::uint32_t>().swap(indices);
  return true;
}

void mesh_data::take_arrays_back() const {
  if (!m_released) return;
  mesh_data again = remake();
  vertices = std::move(again.vertices);
  indices = std::move(again.indices);
  m_released = false;
}

void mesh_data::merge_identical_vertices() {
  // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 stay separate vertices.
  const auto bytes = [](const mesh_vertex& v) {
    return std::string_view(reinterpret_cast<const char*>(&v), sizeof v);
  };
  std::vector<mesh_vertex> kept;
  kept.reserve(vertices.size());
  std::vector<std::uint32_t> remap(vertices.size());
  {
    // Keys point into `vertices`, which stays untouched until the map is gone.
    std::unordered_map<std::string_view, std::uint32_t> first;
    first.reserve(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
      const auto [at, fresh] =
          first.try_emplace(bytes(vertices[i]), static_cast<std::uint32_t>(kept.size()));
      if (fresh) kept.push_back(vertices[i]);
      // For vertices A, B, A this gives remap 0, 1, 0, so indices 0, 1, 2 become 0, 1, 0.
      remap[i] = at->second;
    }
  }
  for (std::uint32_t& i : indices) i = i < remap.size() ? remap[i] : 0;
  kept.shrink_to_fit();
  vertices = std::move(kept);
  indices.shrink_to_fit();
}

float pixels_per_unit(const glm::mat4& world, glm::vec3 centre, glm::vec3 eye,
                      const glm::mat4& projection, int viewport_height) {
  // The longest of the placed axes: a unit of the mesh at its largest.
  const float scale = std::max({glm::length(glm::vec3(world[0])), glm::length(glm::vec3(world[1])),
                                glm::length(glm::vec3(world[2]))});
  // An orthographic projection has 0 here, and size on screen then doesn't depend on distance.
  const bool perspective = projection[2][3] != 0.0f;
  const float distance =
      perspective ? glm::length(glm::vec3(world * glm::vec4(centre, 1.0f)) - eye) : 1.0f;
  // Avoids dividing by zero; infinity also keeps the full mesh in draws_coarse_copy.
  if (distance <= 1e-4f) return std::numeric_limits<float>::infinity();
  // With scale 1, projection[1][1] 2, distance 20 and height 1000 this is 50, just under the
  // coarse copy's limit.
  return scale * std::abs(projection[1][1]) / distance * 0.5f * static_cast<float>(viewport_height);
}

bool draws_coarse_copy(const mesh_data& m, const glm::mat4& world, glm::vec3 eye,
                       const glm::mat4& projection, int viewport_height) {
  if (!m.coarse_copy) return false;
  return pixels_per_unit(world, (m.bounds_min + m.bounds_max) * 0.5f, eye, projection,
                         viewport_height) < coarse_copy_pixels_per_unit;
}

}  // namespace platform
