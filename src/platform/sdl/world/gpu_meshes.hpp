#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/sdl/gl_api.hpp"

namespace platform {
struct mesh_data;
}

namespace platform::world {

// The vertex attributes every world program reads from a mesh.
enum attribute : GLuint { a_position, a_normal, a_color, a_uv };

// One mesh on the card.
struct gpu_mesh {
  const mesh_data* key = nullptr;
  std::weak_ptr<const mesh_data> source;
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei index_count = 0;
  // GL_UNSIGNED_SHORT where every index fits in two bytes, GL_UNSIGNED_INT otherwise.
  GLenum index_type = GL_UNSIGNED_INT;
  // The box round the vertices, in the mesh's space, for culling.
  glm::vec3 centre{0.0f};
  glm::vec3 half_extent{0.0f};
  // Counts uploads at this address, so a new mesh where a dead one was is told apart.
  std::uint32_t generation = 0;
};

// The meshes of the scene on the card: each uploaded the first frame it is drawn, keyed by
// its address and kept while the scene holds it, and let go in the first frame after its
// last holder dropped it. Once a mesh is up, its arrays are let go where its maker can make
// them again (mesh_data::remake), and taken back for another upload.
class gpu_meshes {
 public:
  gpu_meshes() = default;
  gpu_meshes(const gpu_meshes&) = delete;
  gpu_meshes& operator=(const gpu_meshes&) = delete;
  ~gpu_meshes();

  // A frame asks for its meshes in the order the one before did: each is first looked for
  // where it came in that frame's asks, then by its address.
  void begin_frame() { m_next_ask = 0; }
  const gpu_mesh* upload(const std::shared_ptr<const mesh_data>& m);
  void evict_dead();

 private:
  const gpu_mesh* look_up(const std::shared_ptr<const mesh_data>& m);

  std::unordered_map<const mesh_data*, gpu_mesh> m_meshes;
  // What the asks of the last frame found, in order (the map's entries stay where they are
  // until evict_dead).
  std::vector<const gpu_mesh*> m_asked;
  std::size_t m_next_ask = 0;
  std::uint32_t m_uploads = 0;
};

// A byte offset into a bound buffer, as the GL takes it.
inline const void* at(std::size_t offset) { return reinterpret_cast<const void*>(offset); }

}  // namespace platform::world
