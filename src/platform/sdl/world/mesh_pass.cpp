#include "platform/sdl/world/mesh_pass.hpp"

#include <glm/gtc/type_ptr.hpp>

#include "platform/sdl/world/gpu_meshes.hpp"
#include "platform/sdl/world/shader_source.hpp"

namespace platform::world {

namespace {

// Bits of a lit program's variant.
constexpr int textured_variant = 1;
constexpr int shadowed_variant = 2;

}  // namespace

mesh_pass::~mesh_pass() {
  for (auto& programs : m_programs)
    for (program& p : programs)
      if (p.id) gl::DeleteProgram(p.id);
  if (m_particle_vbo) gl::DeleteBuffers(1, &m_particle_vbo);
  if (m_particle_vao) gl::DeleteVertexArrays(1, &m_particle_vao);
  if (m_particle_program) gl::DeleteProgram(m_particle_program);
}

bool mesh_pass::link(int look, int variant) {
  program& lit = m_programs[look][variant];
  if (lit.id || lit.failed) return lit.id != 0;
  std::string defines;
  if (variant & textured_variant) defines += "#define TEXTURED 1\n";
  if (variant & shadowed_variant) defines += "#define SHADOWED 1\n";
  if (look == 1) defines += "#define IN_FULL_SHADOW 1\n";
  const GLuint p = link_program("lit.vert", "lit.frag", m_log, defines);
  if (!p) {
    lit.failed = true;
    return false;
  }
  lit.id = p;
  const auto u = [p](const char* name) { return gl::GetUniformLocation(p, name); };
  lit.model = u("u_model");
  lit.normal_matrix = u("u_normal_matrix");
  lit.view_proj = u("u_view_proj");
  lit.shadow_matrix = u("u_shadow_matrix");
  lit.normal_offset = u("u_normal_offset");
  lit.tint = u("u_tint");
  lit.emission = u("u_emission");
  lit.rim = u("u_rim");
  lit.lit = u("u_lit");
  lit.transparent = u("u_transparent");
  lit.light_dir = u("u_light_dir");
  lit.light_color = u("u_light_color");
  lit.sky = u("u_sky");
  lit.ground = u("u_ground");
  lit.eye = u("u_eye");
  lit.shadow_texel = u("u_shadow_texel");
  gl::UseProgram(p);
  gl::Uniform1i(u("u_texture"), 0);
  gl::Uniform1i(u("u_shadow_map"), 1);
  return true;
}

bool mesh_pass::build(const log_fn& log) {
  m_log = log;
  // The untextured programs the game's meshes are drawn with are made now, so that a GL
  // that cannot make them is known before the first frame. The software rasteriser keeps
  // about a megabyte for each program made, so the rest wait until a mesh wants them: a
  // textured one (no mesh of the game is), and the full-shadow look without the shadow,
  // which only a receiver under a light that casts shadows is ever drawn with.
  if (!link(0, 0) || !link(0, shadowed_variant)) return false;
  // Without the full-shadow look the static layer cannot be cached; frames are drawn in
  // full.
  link(1, shadowed_variant);
  m_particle_program = link_program("particle.vert", "particle.frag", log);
  if (!m_particle_program) return false;
  m_particle_view_proj = gl::GetUniformLocation(m_particle_program, "u_view_proj");
  gl::GenVertexArrays(1, &m_particle_vao);
  gl::BindVertexArray(m_particle_vao);
  gl::GenBuffers(1, &m_particle_vbo);
  gl::BindBuffer(GL_ARRAY_BUFFER, m_particle_vbo);
  gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(particle_vertex),
                          at(offsetof(particle_vertex, x)));
  gl::VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(particle_vertex),
                          at(offsetof(particle_vertex, r)));
  gl::VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(particle_vertex),
                          at(offsetof(particle_vertex, u)));
  for (GLuint a : {0u, 1u, 2u}) gl::EnableVertexAttribArray(a);
  gl::BindVertexArray(0);
  return true;
}

void mesh_pass::draw(const draw_list& list, const shadow_pass& shadows,
                     const std::vector<std::size_t>& order, const setup& how) {
  const frame_state& frame = list.frame();
  const light_state& l = frame.look.light;
  const bool shadowed = l.shadows;
  const glm::mat4 view_proj = list.view_proj();
  const glm::mat4 shadow_matrix = shadows.shadow_matrix(l);
  const glm::vec3& eye = list.eye();
  const float texel = shadows.texel();
  const int look_index = how.writes == look::lit ? 0 : 1;
  program(&programs)[4] = m_programs[look_index];
  // What is the same for every mesh of the pass, set once in each program the pass uses.
  bool prepared[4] = {false, false, false, false};
  const auto use = [&](int variant) -> const program& {
    // A textured variant that cannot be made draws its meshes untextured.
    if (!link(look_index, variant) && (variant & textured_variant)) {
      variant &= ~textured_variant;
      link(look_index, variant);
    }
    const program& p = programs[variant];
    gl::UseProgram(p.id);
    if (prepared[variant]) return p;
    prepared[variant] = true;
    gl::UniformMatrix4fv(p.view_proj, 1, GL_FALSE, glm::value_ptr(view_proj));
    gl::UniformMatrix4fv(p.shadow_matrix, 1, GL_FALSE, glm::value_ptr(shadow_matrix));
    const glm::vec3 to_light = -l.direction;
    gl::Uniform3f(p.light_dir, to_light.x, to_light.y, to_light.z);
    gl::Uniform3f(p.light_color, l.color.r, l.color.g, l.color.b);
    gl::Uniform3f(p.sky, l.sky.r, l.sky.g, l.sky.b);
    gl::Uniform3f(p.ground, l.ground.r, l.ground.g, l.ground.b);
    gl::Uniform3f(p.eye, eye.x, eye.y, eye.z);
    gl::Uniform1i(p.transparent, how.transparent ? 1 : 0);
    gl::Uniform2f(p.shadow_texel, texel, texel);
    gl::Uniform1f(p.normal_offset, shadowed ? shadows.normal_offset(l) : 0.0f);
    return p;
  };
  gl::ActiveTexture(GL_TEXTURE1);
  gl::BindTexture(GL_TEXTURE_2D, shadows.texture(how.shadows));
  gl::ActiveTexture(GL_TEXTURE0);

  int current = -1;
  const program* p = nullptr;
  GLuint bound_texture = ~0u;
  for (std::size_t i : order) {
    const draw_item& it = frame.items[i];
    const int variant = (it.texture ? textured_variant : 0) |
                        (shadowed && it.receives_shadow ? shadowed_variant : 0);
    if (variant != current) {
      p = &use(variant);
      current = variant;
    }
    gl::UniformMatrix4fv(p->model, 1, GL_FALSE, glm::value_ptr(it.model));
    const glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(it.model)));
    gl::UniformMatrix3fv(p->normal_matrix, 1, GL_FALSE, glm::value_ptr(normal_matrix));
    gl::Uniform4f(p->tint, it.tint.r, it.tint.g, it.tint.b, it.tint.a);
    gl::Uniform1f(p->emission, it.emission);
    gl::Uniform1f(p->rim, it.rim);
    gl::Uniform1i(p->lit, it.lit ? 1 : 0);
    if (it.texture && it.texture != bound_texture) {
      gl::BindTexture(GL_TEXTURE_2D, it.texture);
      bound_texture = it.texture;
    }
    cull_back_faces(it);
    gl::BindVertexArray(it.mesh->vao);
    gl::DrawElements(GL_TRIANGLES, it.mesh->index_count, it.mesh->index_type, nullptr);
    ++m_drawn_meshes;
    m_drawn_triangles += static_cast<std::size_t>(it.mesh->index_count) / 3;
  }
  draw_both_faces();
}

void mesh_pass::draw_particles(const draw_list& list) {
  const std::vector<particle_vertex>& particles = list.particles();
  if (particles.empty()) return;
  const glm::mat4 view_proj = list.view_proj();
  gl::UseProgram(m_particle_program);
  gl::UniformMatrix4fv(m_particle_view_proj, 1, GL_FALSE, glm::value_ptr(view_proj));
  gl::BindVertexArray(m_particle_vao);
  gl::BindBuffer(GL_ARRAY_BUFFER, m_particle_vbo);
  // A fresh store every frame, so the driver never waits for the previous frame's draws.
  gl::BufferData(GL_ARRAY_BUFFER, particles.size() * sizeof(particle_vertex), particles.data(),
                 GL_STREAM_DRAW);
  gl::Enable(GL_BLEND);
  gl::BlendFunc(GL_ONE, GL_ONE);
  gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(particles.size()));
}

void begin_view(const view_state& look, GLuint target, bool clear) {
  const glm::ivec4& v = look.viewport;
  gl::BindFramebuffer(GL_FRAMEBUFFER, target);
  gl::Viewport(v.x, v.y, v.z, v.w);
  gl::Enable(GL_SCISSOR_TEST);
  gl::Scissor(v.x, v.y, v.z, v.w);
  gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl::DepthMask(GL_TRUE);
  if (clear) {
    const glm::vec4& cc = look.clear_color;
    gl::ClearColor(cc.r, cc.g, cc.b, 1.0f);
    gl::ClearDepthf(1.0f);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LEQUAL);
  // Each mesh's draw culls its own back faces (cull_back_faces); the quads of the other
  // passes are drawn whichever way they wind.
  draw_both_faces();
  gl::Disable(GL_BLEND);
}

}  // namespace platform::world
