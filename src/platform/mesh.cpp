#include "platform/mesh.hpp"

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

void mesh_data::merge_identical_vertices() {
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
      remap[i] = at->second;
    }
  }
  for (std::uint32_t& i : indices) i = i < remap.size() ? remap[i] : 0;
  kept.shrink_to_fit();
  vertices = std::move(kept);
  indices.shrink_to_fit();
}

}  // namespace platform
