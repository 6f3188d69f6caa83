#include "platform/mesh.hpp"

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

}  // namespace platform
