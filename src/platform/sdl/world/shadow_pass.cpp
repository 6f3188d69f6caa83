#include "platform/sdl/world/shadow_pass.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <limits>

#include "platform/sdl/world/gpu_meshes.hpp"
#include "platform/sdl/world/shader_source.hpp"

namespace platform::world {

namespace {

// The shadow map's side in texels. Over the board's 60-unit box, 1024 texels give about
// 0.06 units a texel; the filter spreads an edge over a few of them, which reads as a soft
// shadow at the match camera's distance and keeps the software rasteriser fast.
constexpr int shadow_map_size = 1024;

}  // namespace

namespace {

void delete_textures(GLuint& drawn, GLuint& sampled) {
  for (GLuint* texture : {&drawn, &sampled})
    if (*texture) gl::DeleteTextures(1, texture);
  drawn = sampled = 0;
}

}  // namespace

shadow_pass::~shadow_pass() {
  for (GLuint* fbo : {&m_fbo, &m_copy_fbo})
    if (*fbo) gl::DeleteFramebuffers(1, fbo);
  if (!m_shared) delete_textures(m_static.drawn, m_static.sampled);
  delete_textures(m_all.drawn, m_all.sampled);
  if (m_depth_program) gl::DeleteProgram(m_depth_program);
}

bool shadow_pass::build(const log_fn& log) {
  m_depth_program = link_program("depth.vert", "depth.frag", log);
  if (!m_depth_program) return false;
  m_depth_mvp = gl::GetUniformLocation(m_depth_program, "u_mvp");
  m_size = shadow_map_size;
  make_textures(m_all);
  gl::GenFramebuffers(1, &m_copy_fbo);
  gl::GenFramebuffers(1, &m_fbo);
  gl::BindFramebuffer(GL_FRAMEBUFFER, m_fbo);
  gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_all.drawn, 0);
  m_attached = m_all.drawn;
  const GLenum none = GL_NONE;
  gl::DrawBuffers(1, &none);
  gl::ReadBuffer(GL_NONE);
  const GLenum status = gl::CheckFramebufferStatus(GL_FRAMEBUFFER);
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    log("The shadow map couldn't be made (framebuffer status " + std::to_string(status) + ")");
    m_size = 0;
    return false;
  }
  return true;
}

void shadow_pass::make_textures(map_textures& map) const {
  for (GLuint* texture : {&map.drawn, &map.sampled}) {
    gl::GenTextures(1, texture);
    gl::BindTexture(GL_TEXTURE_2D, *texture);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, m_size, m_size, 0, GL_DEPTH_COMPONENT,
                   GL_UNSIGNED_SHORT, nullptr);
    // Linear filtering of a comparison texture is the hardware's 2 x 2 percentage-closer
    // filter: the first step towards a soft edge, at the price of one lookup.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  }
}

void shadow_pass::aim(const light_state& l) {
  if (!l.shadows) return;
  const float e = l.shadow_extent;
  const glm::vec3 up =
      std::abs(l.direction.y) > 0.99f ? glm::vec3(0.0f, 0.0f, 1.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
  const glm::mat4 light_view =
      glm::lookAtLH(l.shadow_centre - l.direction * (2.0f * e), l.shadow_centre, up);
  const glm::mat4 light_proj = glm::orthoLH_NO(-e, e, -e, e, 0.0f, 4.0f * e);
  m_light_view_proj = light_proj * light_view;
  // Clip space -1..1 to the map's 0..1 texture and depth range.
  const glm::mat4 to_texture =
      glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)), glm::vec3(0.5f));
  m_shadow_matrix = to_texture * m_light_view_proj;
}

void shadow_pass::update(const frame_state& frame) {
  const light_state& l = frame.look.light;
  std::vector<draw_item> casters;
  for (const draw_item& it : frame.items)
    if (it.in_shadow) casters.push_back(it);
  if (m_valid && l == m_light && casters_close(l, casters, m_casters)) return;
  // A character walking moves its own shadow only: the map is drawn again round where it
  // was and where it is, when that is a small part of it.
  const std::optional<glm::ivec4> region =
      m_valid && l == m_light ? moved_casters_region(l, casters, m_casters) : std::nullopt;
  if (region) {
    draw(frame, m_all, false, &*region);
    ++m_partial_redraws;
  } else {
    draw(frame, m_all, false);
    m_casters = std::move(casters);
  }
  m_light = l;
  m_valid = true;
  if (m_shared) m_static_current = false;
}

void shadow_pass::draw_static_casters(const frame_state& frame) {
  // Made when first drawn: a renderer that shares the maps never makes them.
  if (!m_static.drawn) make_textures(m_static);
  draw(frame, m_static, true);
  m_static_current = true;
  // In one texture the map of every caster is gone.
  if (m_shared) m_valid = false;
}

void shadow_pass::share_maps() {
  if (m_shared || !m_all.drawn) return;
  if (m_static.drawn) delete_textures(m_static.drawn, m_static.sampled);
  m_static = m_all;
  m_attached = 0;
  m_shared = true;
  m_valid = false;
  m_static_current = false;
}

void shadow_pass::draw(const frame_state& frame, const map_textures& into, bool static_only,
                       const glm::ivec4* region) {
  gl::BindFramebuffer(GL_FRAMEBUFFER, m_fbo);
  if (m_attached != into.drawn) {
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, into.drawn, 0);
    m_attached = into.drawn;
  }
  gl::Viewport(0, 0, m_size, m_size);
  // Only the region's texels are cleared and drawn again, by every caster that reaches it.
  if (region) {
    gl::Enable(GL_SCISSOR_TEST);
    gl::Scissor(region->x, region->y, region->z - region->x, region->w - region->y);
  } else {
    gl::Disable(GL_SCISSOR_TEST);
  }
  gl::DepthMask(GL_TRUE);
  gl::ClearDepthf(1.0f);
  gl::Clear(GL_DEPTH_BUFFER_BIT);
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LESS);
  // Pushing the casters' depth back by their slope takes the remaining acne off surfaces
  // that the light grazes.
  gl::Enable(GL_POLYGON_OFFSET_FILL);
  gl::PolygonOffset(1.5f, 2.0f);
  gl::UseProgram(m_depth_program);
  ++m_redraws;
  m_triangles = 0;
  for (const draw_item& it : frame.items) {
    if (!it.in_shadow || (static_only && !it.is_static)) continue;
    if (region && !overlaps(light_rect(it), *region)) continue;
    m_triangles += static_cast<std::size_t>(it.caster->index_count) / 3;
    const glm::mat4 mvp = m_light_view_proj * it.model;
    gl::UniformMatrix4fv(m_depth_mvp, 1, GL_FALSE, glm::value_ptr(mvp));
    cull_back_faces(it);
    gl::BindVertexArray(it.caster->vao);
    gl::DrawElements(GL_TRIANGLES, it.caster->index_count, it.caster->index_type, nullptr);
  }
  draw_both_faces();
  gl::Disable(GL_POLYGON_OFFSET_FILL);
  // The scissor would clip the copy as well; the region is given to it instead.
  gl::Disable(GL_SCISSOR_TEST);
  copy_to_sampled(into, region ? *region : glm::ivec4(0, 0, m_size, m_size));
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
}

void shadow_pass::copy_to_sampled(const map_textures& map, const glm::ivec4& r) {
  // A blit draws into the copy: the software rasteriser then holds it as a framebuffer's in
  // the work it keeps, long after the blit is done, and the first draw of each later frame
  // that looks the map up waits there until all before it is rasterised. A copy between
  // the textures themselves is done there without drawing: it waits once, here, for the
  // map just drawn.
  if (gl::CopyImageSubData) {
    gl::CopyImageSubData(map.drawn, GL_TEXTURE_2D, 0, r.x, r.y, 0, map.sampled, GL_TEXTURE_2D, 0,
                         r.x, r.y, 0, r.z - r.x, r.w - r.y, 1);
    return;
  }
  // The same size and format, no scaling and no scissor: the depths are copied as they are.
  gl::BindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
  gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, m_copy_fbo);
  gl::FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, map.sampled, 0);
  const GLenum none = GL_NONE;
  gl::DrawBuffers(1, &none);
  gl::BlitFramebuffer(r.x, r.y, r.z, r.w, r.x, r.y, r.z, r.w, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  // Left attached, the copy would stay a framebuffer's, which is what it is there to avoid.
  gl::FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
}

glm::ivec4 shadow_pass::light_rect(const draw_item& it) const {
  glm::vec3 corners[8];
  box_corners(it.model, it.caster->centre, it.caster->half_extent, 0.0f, corners);
  glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (const glm::vec3& c : corners) {
    // The light's projection is orthographic: no division.
    const glm::vec2 p = glm::vec2(m_light_view_proj * glm::vec4(c, 1.0f)) * 0.5f + 0.5f;
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  // Two texels more each way, for the filter's reach and the rounding.
  const float size = static_cast<float>(m_size);
  const auto texel = [&](float t, float round) {
    return static_cast<int>(std::clamp(round + t * size, 0.0f, size));
  };
  return {texel(lo.x, -2.0f), texel(lo.y, -2.0f), texel(hi.x, 3.0f), texel(hi.y, 3.0f)};
}

bool shadow_pass::caster_close(const light_state& l, const draw_item& n, const draw_item& d) const {
  if (n.mesh != d.mesh || n.generation != d.generation || n.source != d.source) return false;
  if (n.model == d.model) return true;
  // Half a texel of the map in world units: a caster that has moved less than that (a
  // character breathing) would move its shadow by less than the filter's soft edge shows.
  const float texel = 2.0f * l.shadow_extent / static_cast<float>(std::max(m_size, 1));
  const float reach = 0.5f * texel;
  glm::vec3 a[8], b[8];
  box_corners(n.model, n.mesh->centre, n.mesh->half_extent, 0.0f, a);
  box_corners(d.model, d.mesh->centre, d.mesh->half_extent, 0.0f, b);
  for (int c = 0; c < 8; ++c)
    if (glm::length(a[c] - b[c]) > reach) return false;
  return true;
}

std::optional<glm::ivec4> shadow_pass::moved_casters_region(const light_state& l,
                                                            const std::vector<draw_item>& now,
                                                            std::vector<draw_item>& drawn) const {
  if (now.size() != drawn.size()) return std::nullopt;
  glm::ivec4 region{m_size, m_size, 0, 0};
  std::vector<std::size_t> moved;
  for (std::size_t i = 0; i < now.size(); ++i) {
    const draw_item& n = now[i];
    const draw_item& d = drawn[i];
    if (n.mesh != d.mesh || n.caster != d.caster || n.generation != d.generation ||
        n.source != d.source)
      return std::nullopt;
    if (caster_close(l, n, d)) continue;
    for (const glm::ivec4& r : {light_rect(n), light_rect(d)}) region = bounding(region, r);
    moved.push_back(i);
  }
  // Past a quarter of the map, drawing it all costs about the same.
  const long long area =
      static_cast<long long>(std::max(region.z - region.x, 0)) * std::max(region.w - region.y, 0);
  if (moved.empty() || area * 4 > static_cast<long long>(m_size) * m_size) return std::nullopt;
  // The map now holds these casters where they are; the others as they were drawn.
  for (std::size_t i : moved) drawn[i] = now[i];
  return region;
}

bool shadow_pass::casters_close(const light_state& l, const std::vector<draw_item>& now,
                                const std::vector<draw_item>& drawn) const {
  if (now.size() != drawn.size()) return false;
  for (std::size_t i = 0; i < now.size(); ++i)
    if (!caster_close(l, now[i], drawn[i])) return false;
  return true;
}

}  // namespace platform::world
