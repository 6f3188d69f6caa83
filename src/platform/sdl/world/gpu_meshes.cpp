#include "platform/sdl/world/gpu_meshes.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/mesh.hpp"

namespace platform::world {

gpu_meshes::~gpu_meshes() {
  for (auto& [key, m] : m_meshes) {
    gl::DeleteVertexArrays(1, &m.vao);
    gl::DeleteBuffers(1, &m.vbo);
    gl::DeleteBuffers(1, &m.ibo);
  }
}

const gpu_mesh* gpu_meshes::upload(const std::shared_ptr<const mesh_data>& m) {
  const std::size_t ask = m_next_ask++;
  // The one uploaded for this very mesh: the entry still shares its owner with it (its weak
  // pointer keeps the owner's bookkeeping alive, so no later mesh can share it by chance).
  if (ask < m_asked.size()) {
    const gpu_mesh* g = m_asked[ask];
    if (g->key == m.get() && !g->source.owner_before(m) && !m.owner_before(g->source)) return g;
  }
  const gpu_mesh* g = look_up(m);
  if (ask < m_asked.size())
    m_asked[ask] = g;
  else
    m_asked.push_back(g);
  return g;
}

const gpu_mesh* gpu_meshes::look_up(const std::shared_ptr<const mesh_data>& m) {
  auto [it, fresh] = m_meshes.try_emplace(m.get());
  gpu_mesh& g = it->second;
  // While the mesh it was made for lives, no other can be at its address.
  if (!fresh && !g.source.expired()) return &g;
  // A new mesh, or a new one at the address of one that died since the last sweep.
  // The vertex array afresh: one whose mesh had texture points would still read them.
  if (g.vao) gl::DeleteVertexArrays(1, &g.vao);
  gl::GenVertexArrays(1, &g.vao);
  if (!g.vbo) {
    gl::GenBuffers(1, &g.vbo);
    gl::GenBuffers(1, &g.ibo);
  }
  g.key = m.get();
  g.source = m;
  g.generation = ++m_uploads;
  // Uploaded before, by a renderer since gone, and let go.
  m->take_arrays_back();
  g.index_count = static_cast<GLsizei>(m->indices.size());
  // The box is worked out here rather than taken from the mesh, so that a mesh whose maker
  // never set its bounds is still culled right.
  glm::vec3 lo(0.0f), hi(0.0f);
  if (!m->vertices.empty()) lo = hi = m->vertices.front().position;
  for (const mesh_vertex& v : m->vertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
  g.centre = (lo + hi) * 0.5f;
  g.half_extent = (hi - lo) * 0.5f;
  gl::BindVertexArray(g.vao);
  gl::BindBuffer(GL_ARRAY_BUFFER, g.vbo);
  // The card keeps its own copy of what is uploaded: the texture points go only where a
  // vertex has one (an untextured mesh reads the attribute's default, the same zeros), and
  // the indices in two bytes where they fit.
  const bool uv = std::any_of(m->vertices.begin(), m->vertices.end(),
                              [](const mesh_vertex& v) { return v.uv != glm::vec2(0.0f); });
  constexpr std::size_t plain = offsetof(mesh_vertex, uv);
  const std::size_t stride = uv ? sizeof(mesh_vertex) : plain;
  if (uv) {
    // As the mesh holds them: its maker shares the vertices of a flat face between its
    // triangles (mesh_data::merge_identical_vertices), so the card shades each corner once.
    gl::BufferData(GL_ARRAY_BUFFER, m->vertices.size() * sizeof(mesh_vertex), m->vertices.data(),
                   GL_STATIC_DRAW);
  } else {
    std::vector<unsigned char> bytes(m->vertices.size() * plain);
    for (std::size_t i = 0; i < m->vertices.size(); ++i)
      std::memcpy(bytes.data() + i * plain, &m->vertices[i], plain);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes.size()), bytes.data(),
                   GL_STATIC_DRAW);
  }
  gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  const bool narrow = std::all_of(m->indices.begin(), m->indices.end(),
                                  [](std::uint32_t i) { return i <= 0xffffu; });
  g.index_type = narrow ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
  if (narrow) {
    const std::vector<std::uint16_t> shorts(m->indices.begin(), m->indices.end());
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, shorts.size() * sizeof(std::uint16_t), shorts.data(),
                   GL_STATIC_DRAW);
  } else {
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, m->indices.size() * sizeof(std::uint32_t),
                   m->indices.data(), GL_STATIC_DRAW);
  }
  const auto stride_gl = static_cast<GLsizei>(stride);
  gl::VertexAttribPointer(a_position, 3, GL_FLOAT, GL_FALSE, stride_gl,
                          at(offsetof(mesh_vertex, position)));
  gl::VertexAttribPointer(a_normal, 3, GL_FLOAT, GL_FALSE, stride_gl,
                          at(offsetof(mesh_vertex, normal)));
  gl::VertexAttribPointer(a_color, 4, GL_FLOAT, GL_FALSE, stride_gl,
                          at(offsetof(mesh_vertex, color)));
  for (GLuint a : {a_position, a_normal, a_color}) gl::EnableVertexAttribArray(a);
  if (uv) {
    gl::VertexAttribPointer(a_uv, 2, GL_FLOAT, GL_FALSE, stride_gl, at(offsetof(mesh_vertex, uv)));
    gl::EnableVertexAttribArray(a_uv);
  }
  gl::BindVertexArray(0);
  // The card holds them now; where the maker can make them again, the copy here only takes
  // memory.
  m->let_arrays_go();
  return &g;
}

void gpu_meshes::evict_dead() {
  m_asked.clear();
  for (auto it = m_meshes.begin(); it != m_meshes.end();) {
    if (it->second.source.expired()) {
      gl::DeleteVertexArrays(1, &it->second.vao);
      gl::DeleteBuffers(1, &it->second.vbo);
      gl::DeleteBuffers(1, &it->second.ibo);
      it = m_meshes.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace platform::world
