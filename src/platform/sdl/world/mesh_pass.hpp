#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/sdl/gl_api.hpp"
#include "platform/sdl/world/draw_list.hpp"
#include "platform/sdl/world/shadow_pass.hpp"

namespace platform::world {

// Draws meshes of the draw list with the lit programs of assets/shaders/lit.*: the scene's
// light per vertex, a sky/ground ambient, the shadow map looked up per pixel by the shadow
// receivers; and the particles as glowing billboards.
class mesh_pass {
 public:
  using log_fn = std::function<void(const std::string&)>;
  // What the programs write: the lit colour, or what a shadow receiver shows in full shadow
  // (for the static layer, see static_layer.hpp).
  enum class look { lit, in_full_shadow };
  struct setup {
    bool transparent = false;
    // The shadow map the receivers look up.
    shadow_pass::map shadows = shadow_pass::map::all_casters;
    look writes = look::lit;
  };

  mesh_pass() = default;
  mesh_pass(const mesh_pass&) = delete;
  mesh_pass& operator=(const mesh_pass&) = delete;
  ~mesh_pass();

  // Makes the programs; false (logged) when the lit ones cannot be made.
  bool build(const log_fn& log);
  // Whether the programs of the full-shadow look can be made.
  bool has_full_shadow_look() const { return m_programs[1][2].id != 0; }

  // Draws these meshes of the list in this order, from the camera's eye.
  void draw(const draw_list& list, const shadow_pass& shadows,
            const std::vector<std::size_t>& order, const setup& how);
  // Draws the meshes `list.order` gives for the pass.
  void draw(const draw_list& list, const shadow_pass& shadows, part which, const setup& how,
            const glm::ivec4* within = nullptr) {
    const std::vector<std::size_t> order = list.order(how.transparent, which, within);
    if (!order.empty()) draw(list, shadows, order, how);
  }
  void draw_particles(const draw_list& list);

  // Figures of the meshes drawn since the count was last reset.
  void reset_counts() { m_drawn_meshes = m_drawn_triangles = 0; }
  void set_counts(std::size_t meshes, std::size_t triangles) {
    m_drawn_meshes = meshes;
    m_drawn_triangles = triangles;
  }
  std::size_t drawn_meshes() const { return m_drawn_meshes; }
  std::size_t drawn_triangles() const { return m_drawn_triangles; }

 private:
  struct program {
    GLuint id = 0;
    GLint model = -1, normal_matrix = -1, view_proj = -1, shadow_matrix = -1;
    GLint normal_offset = -1, tint = -1, emission = -1, rim = -1, lit = -1;
    GLint transparent = -1, light_dir = -1, light_color = -1;
    GLint sky = -1, ground = -1, eye = -1, shadow_texel = -1;
    // It could not be made: it is not tried again.
    bool failed = false;
  };
  // Makes a lit program of this look and variant unless it was made (or tried) before;
  // whether it is there.
  bool link(int look, int variant);
  // By look, then by variant: with a texture (1), with the shadow (2).
  program m_programs[2][4];
  log_fn m_log;
  GLuint m_particle_program = 0;
  GLint m_particle_view_proj = -1;
  GLuint m_particle_vao = 0, m_particle_vbo = 0;
  std::size_t m_drawn_meshes = 0;
  std::size_t m_drawn_triangles = 0;
};

// Binds a target (0 is the window) and sets the camera's viewport and depth state on it.
void begin_view(const view_state& look, GLuint target, bool clear);

}  // namespace platform::world
