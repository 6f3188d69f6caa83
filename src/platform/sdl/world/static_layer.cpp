#include "platform/sdl/world/static_layer.hpp"

#include <algorithm>
#include <glm/gtc/type_ptr.hpp>
#include <limits>
#include <tuple>

#include "platform/sdl/world/gpu_meshes.hpp"
#include "platform/sdl/world/mesh_pass.hpp"
#include "platform/sdl/world/shader_source.hpp"
#include "platform/sdl/world/shadow_pass.hpp"

namespace platform::world {

namespace {

// Frames a display must look the same before it joins the static layer: a die coming to
// rest or a tile lit for a turn joins it, the breathing characters, which take a new pose a
// few times a second (12 frames apart), never do.
constexpr int static_frames = 20;
// Samples a pixel where edges are smoothed: what phones resolve for free, and what the
// software rasteriser of the test machines still draws in time over the dynamic objects.
constexpr int multisamples = 4;
// World units round a dynamic object's box where its soft shadow may still darken the
// ground.
constexpr float shadow_margin = 0.4f;
// At most this many dirty rectangles are drawn a frame: each is one more pass of every
// dynamic object in it, and the software rasteriser holds each pass's triangles until the
// frame is done.
constexpr std::size_t most_dirty_rects = 4;

bool empty(const glm::ivec4& r) { return r.z <= r.x || r.w <= r.y; }

glm::ivec4 intersection(const glm::ivec4& a, const glm::ivec4& b) {
  return {std::max(a.x, b.x), std::max(a.y, b.y), std::min(a.z, b.z), std::min(a.w, b.w)};
}

// The lowest of the static shadow receivers in view: a dynamic object's shadow falls no
// further down than that (the largest float when there is none).
float lowest_receiver(const frame_state& frame) {
  float ground = std::numeric_limits<float>::max();
  glm::vec3 corners[8];
  for (const draw_item& it : frame.items) {
    if (!it.is_static || !it.in_view || !it.receives_shadow) continue;
    box_corners(it.model, it.mesh->centre, it.mesh->half_extent, 0.0f, corners);
    for (const glm::vec3& c : corners) ground = std::min(ground, c.y);
  }
  return ground;
}

}  // namespace

static_layer::static_layer(const draw_list& list, shadow_pass& shadows, mesh_pass& meshes,
                           log_fn log)
    : m_list(list), m_shadows(shadows), m_meshes(meshes), m_log(std::move(log)) {}

static_layer::~static_layer() {
  for (GLuint* p : {&m_copy_program, &m_depth_copy_program, &m_restore_program,
                    &m_dynamic_shadows_program, &m_blob_program})
    if (*p) gl::DeleteProgram(*p);
  if (m_full_view_vao) gl::DeleteVertexArrays(1, &m_full_view_vao);
  release_targets();
}

bool static_layer::build(bool has_full_shadow_look) {
  m_broken = !has_full_shadow_look;
  m_copy_program = link_program("full_view.vert", "copy.frag", m_log);
  if (!m_copy_program) return false;
  gl::UseProgram(m_copy_program);
  gl::Uniform1i(gl::GetUniformLocation(m_copy_program, "u_picture"), 0);
  gl::GenVertexArrays(1, &m_full_view_vao);
  m_restore_program = link_program("full_view.vert", "restore.frag", m_log);
  if (m_restore_program) {
    gl::UseProgram(m_restore_program);
    gl::Uniform1i(gl::GetUniformLocation(m_restore_program, "u_picture"), 0);
    gl::Uniform1i(gl::GetUniformLocation(m_restore_program, "u_depth"), 1);
  } else {
    m_broken = true;
  }
  m_blob_program = link_program("full_view.vert", "blob.frag", m_log);
  if (m_blob_program) {
    const GLuint p = m_blob_program;
    const auto u = [p](const char* name) { return gl::GetUniformLocation(p, name); };
    gl::UseProgram(p);
    gl::Uniform1i(u("u_depth"), 0);
    gl::Uniform1i(u("u_in_shadow"), 1);
    m_blob.to_world = u("u_to_world");
    m_blob.viewport = u("u_viewport");
    m_blob.blob = u("u_blob");
  }
  return true;
}

bool static_layer::build_depth_copy() {
  if (m_depth_copy_program) return true;
  m_depth_copy_program = link_program("full_view.vert", "depth_copy.frag", m_log);
  if (!m_depth_copy_program) return false;
  gl::UseProgram(m_depth_copy_program);
  gl::Uniform1i(gl::GetUniformLocation(m_depth_copy_program, "u_depth"), 0);
  return true;
}

bool static_layer::build_smoothing() {
  if (m_dynamic_shadows_program) return true;
  m_dynamic_shadows_program = link_program("full_view.vert", "dynamic_shadows.frag", m_log);
  if (!m_dynamic_shadows_program) return false;
  const GLuint p = m_dynamic_shadows_program;
  const auto u = [p](const char* name) { return gl::GetUniformLocation(p, name); };
  gl::UseProgram(p);
  gl::Uniform1i(u("u_depth"), 0);
  gl::Uniform1i(u("u_in_shadow"), 1);
  gl::Uniform1i(u("u_shadow_all"), 2);
  gl::Uniform1i(u("u_shadow_static"), 3);
  m_dynamic_shadows.to_world = u("u_to_world");
  m_dynamic_shadows.viewport = u("u_viewport");
  m_dynamic_shadows.shadow_matrix = u("u_shadow_matrix");
  m_dynamic_shadows.normal_offset = u("u_normal_offset");
  m_dynamic_shadows.shadow_texel = u("u_shadow_texel");
  m_dynamic_shadows.eye = u("u_eye");
  return true;
}

void static_layer::track(frame_state& frame) {
  ++m_frame_number;
  for (draw_item& it : frame.items) {
    auto [entry, fresh] = m_entries.try_emplace(it.source);
    static_entry& e = entry->second;
    if (fresh || !(e.item == it)) {
      e.item = it;
      e.frames = 0;
    } else if (e.frames < static_frames) {
      ++e.frames;
    }
    e.seen = m_frame_number;
    // Transparent meshes blend over what lies behind them, dynamic objects included: never
    // in the static layer.
    it.is_static = e.frames >= static_frames && !it.transparent;
  }
  std::erase_if(m_entries, [&](const auto& kv) { return kv.second.seen != m_frame_number; });
}

void static_layer::invalidate() {
  m_depth_matches = false;
  m_cached.clear();
  m_valid = false;
  m_last = {};
  m_current_frame = none;
}

void static_layer::release() {
  m_depth_matches = false;
  release_targets();
  m_shown = {};
}

const static_layer::current_layer& static_layer::current() const {
  if (m_current_frame == m_frame_number) return m_current;
  m_current_frame = m_frame_number;
  const frame_state& frame = m_list.frame();
  snapshot& s = m_current.layer;
  s.look = frame.look;
  s.items.clear();
  for (const draw_item& it : frame.items)
    if (it.is_static) s.items.push_back(it);
  m_current.as_last = s == m_last;
  m_current.as_kept = s == m_kept;
  return m_current;
}

static_layer::way static_layer::begin_frame() {
  const bool cached = make_targets();
  m_smoothed = cached && !m_no_multisampling;
  // A static layer that looks as it did in the previous frame is cached as a picture; while
  // it changes (the camera flying to the stage, a die coming to rest) frames are drawn in
  // full.
  way how = way::full;
  const current_layer& now = current();
  const snapshot& layer = now.layer;
  if (cached && !m_broken && !layer.items.empty() && now.as_last)
    how = m_valid && now.as_kept ? way::over_picture : way::build;
  if (how == way::build) {
    build_picture();
    m_kept = layer;
    m_valid = true;
  } else if (how == way::over_picture && !m_shadows.static_map_current()) {
    // The dynamic objects drawn over the picture take the static casters' shadows, whose
    // map a frame drawn whole since spoilt where the two share a texture.
    const frame_state& frame = m_list.frame();
    if (frame.look.light.shadows && frame.look.shadow_seen) m_shadows.draw_static_casters(frame);
  }
  // Unchanged, the layer is left as it was: copying it would cost as much as comparing.
  if (!now.as_last) m_last = layer;
  // Worked out again if asked for again in this frame, against what it is compared with now.
  m_current_frame = none;
  return how;
}

bool static_layer::make_targets() {
  const glm::ivec4& v = m_list.frame().look.viewport;
  const glm::ivec2 size{v.x + v.z, v.y + v.w};
  if (m_picture_fbo && size == m_target_size) return true;
  const bool multisampled = !m_no_multisampling;
  if (!m_picture_fbo) {
    gl::GenFramebuffers(1, &m_picture_fbo);
    gl::GenTextures(1, &m_picture_texture);
    gl::GenTextures(1, &m_picture_depth);
    gl::GenFramebuffers(1, &m_in_shadow_fbo);
    gl::GenTextures(1, &m_in_shadow_texture);
  }
  if (multisampled && !m_ms_fbo) {
    gl::GenFramebuffers(1, &m_ms_fbo);
    gl::GenRenderbuffers(1, &m_ms_colour);
    gl::GenRenderbuffers(1, &m_ms_depth);
    gl::GenFramebuffers(1, &m_dynamic_fbo);
    gl::GenTextures(1, &m_dynamic_texture);
    gl::GenTextures(1, &m_dynamic_depth);
  }
  // The programs that lay the dynamic objects' shadows on the multisampled picture and the
  // depth under them; the software rasteriser keeps memory for each program made, so they
  // are made only where they are used.
  bool complete = !multisampled || (build_smoothing() && build_depth_copy());
  if (complete && multisampled) {
    GLint most = 0;
    gl::GetIntegerv(GL_MAX_SAMPLES, &most);
    const GLsizei samples = std::min<GLint>(multisamples, most);
    gl::BindRenderbuffer(GL_RENDERBUFFER, m_ms_colour);
    gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, size.x, size.y);
    gl::BindRenderbuffer(GL_RENDERBUFFER, m_ms_depth);
    gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, size.x,
                                       size.y);
    gl::BindFramebuffer(GL_FRAMEBUFFER, m_ms_fbo);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_ms_colour);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_ms_depth);
    complete = samples > 1 && gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  const auto make_texture = [&](GLuint texture, bool depth) {
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, texture);
    if (depth)
      gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size.x, size.y, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
    else
      gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  };
  // The cached picture and its depth, what the dynamic objects and everything transparent
  // are drawn against without drawing the static meshes again; and what its shadow
  // receivers show in full shadow. Multisampled, they are resolved into these, and the
  // dynamic objects into a picture of their own with its depth, for what is transparent
  // round them; with one sample the full-shadow colours are drawn into the picture's own
  // target and copied out of it (build_picture says why), so they need no target of their
  // own.
  struct target {
    GLuint fbo, colour, depth;
  };
  std::vector<target> targets{{m_picture_fbo, m_picture_texture, m_picture_depth}};
  if (multisampled) {
    targets.push_back({m_in_shadow_fbo, m_in_shadow_texture, 0u});
    targets.push_back({m_dynamic_fbo, m_dynamic_texture, m_dynamic_depth});
  } else {
    make_texture(m_in_shadow_texture, false);
  }
  for (const target& t : targets) {
    make_texture(t.colour, false);
    gl::BindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.colour, 0);
    if (t.depth) {
      make_texture(t.depth, true);
      gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, t.depth, 0);
    }
    complete = complete && gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  m_valid = false;
  if (!complete) {
    release_targets();
    if (multisampled) {
      m_log("The 3D world can't be drawn multisampled here; its edges will be rough");
      m_no_multisampling = true;
      return make_targets();
    }
    m_log("The 3D world's static layer can't be cached here; every frame is drawn in full");
    m_broken = true;
    return false;
  }
  m_target_size = size;
  // Drawn straight into the window, no frame looks up both shadow maps.
  if (!multisampled) m_shadows.share_maps();
  return true;
}

void static_layer::release_targets() {
  for (GLuint* f : {&m_ms_fbo, &m_dynamic_fbo, &m_picture_fbo, &m_in_shadow_fbo})
    if (*f) gl::DeleteFramebuffers(1, f);
  for (GLuint* r : {&m_ms_colour, &m_ms_depth})
    if (*r) gl::DeleteRenderbuffers(1, r);
  for (GLuint* t : {&m_dynamic_texture, &m_dynamic_depth, &m_picture_texture, &m_picture_depth,
                    &m_in_shadow_texture})
    if (*t) gl::DeleteTextures(1, t);
  m_ms_fbo = m_dynamic_fbo = m_picture_fbo = m_in_shadow_fbo = m_ms_colour = m_ms_depth = 0;
  m_dynamic_texture = m_dynamic_depth = m_picture_texture = m_picture_depth = 0;
  m_in_shadow_texture = 0;
  m_target_size = {0, 0};
  m_valid = false;
  m_cached.clear();
}

void static_layer::resolve(GLuint into, const glm::ivec4& r, GLbitfield what) {
  // A resolve copies into the same rectangle of a target of the same format.
  gl::BindFramebuffer(GL_READ_FRAMEBUFFER, m_ms_fbo);
  gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, into);
  gl::Scissor(r.x, r.y, r.z - r.x, r.w - r.y);
  gl::BlitFramebuffer(r.x, r.y, r.z, r.w, r.x, r.y, r.z, r.w, what, GL_NEAREST);
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
}

void static_layer::lay_over(GLuint texture, const glm::ivec4& r, bool blend) {
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl::Scissor(r.x, r.y, r.z - r.x, r.w - r.y);
  gl::Disable(GL_DEPTH_TEST);
  gl::DepthMask(GL_FALSE);
  if (blend) {
    // The resolved colours are premultiplied by their coverage: the edges blend.
    gl::Enable(GL_BLEND);
    gl::BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    gl::Disable(GL_BLEND);
  }
  gl::UseProgram(m_copy_program);
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindTexture(GL_TEXTURE_2D, texture);
  gl::BindVertexArray(m_full_view_vao);
  gl::DrawArrays(GL_TRIANGLES, 0, 3);
  gl::Disable(GL_BLEND);
  gl::DepthMask(GL_TRUE);
  gl::Enable(GL_DEPTH_TEST);
}

void static_layer::build_picture() {
  const frame_state& frame = m_list.frame();
  const light_state& l = frame.look.light;
  const bool shadowed = l.shadows && frame.look.shadow_seen;
  // The static layer's own shadows only (a dynamic object's would stay behind in the
  // picture), drawn into a map of their own: the picture is drawn with it, the dynamic
  // objects' shadows are later laid on it by comparing it with the map of every caster.
  if (shadowed) m_shadows.draw_static_casters(frame);
  const mesh_pass::setup with_static_shadows{false, shadow_pass::map::static_casters};
  m_cached.clear();
  m_depth_matches = false;
  const bool multisampled = !m_no_multisampling;
  const glm::ivec4 whole = m_list.whole_view();
  // What the shadow receivers show in full shadow, over the static layer's depth; the rest
  // stays clear, as taking none.
  const auto draw_in_full_shadow = [&] {
    gl::ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gl::Clear(GL_COLOR_BUFFER_BIT);
    gl::DepthMask(GL_FALSE);
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < frame.items.size(); ++i) {
      const draw_item& it = frame.items[i];
      if (it.is_static && it.in_view && it.receives_shadow && !it.transparent) order.push_back(i);
    }
    m_meshes.draw(m_list, m_shadows, order,
                  {false, shadow_pass::map::static_casters, mesh_pass::look::in_full_shadow});
    gl::DepthMask(GL_TRUE);
  };
  begin_view(frame.look, multisampled ? m_ms_fbo : m_picture_fbo, true);
  if (shadowed && !multisampled) {
    // With one sample the full-shadow colours are drawn first, over the static layer's depth
    // alone, and copied out; the picture then goes over the same depth. Drawn into a target
    // of their own instead, they cost every repaired frame a wait of about half a bare frame
    // on the software rasteriser, at the first disc that reads them, which a copied picture
    // does not.
    gl::ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    m_meshes.draw(m_list, m_shadows, part::static_only, with_static_shadows);
    begin_view(frame.look, m_picture_fbo, false);
    draw_in_full_shadow();
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, m_in_shadow_texture);
    gl::CopyTexSubImage2D(GL_TEXTURE_2D, 0, whole.x, whole.y, whole.x, whole.y, whole.z - whole.x,
                          whole.w - whole.y);
    const glm::vec4& cc = frame.look.clear_color;
    gl::ClearColor(cc.r, cc.g, cc.b, 1.0f);
    gl::Clear(GL_COLOR_BUFFER_BIT);
    begin_view(frame.look, m_picture_fbo, false);
  }
  m_meshes.draw(m_list, m_shadows, part::static_only, with_static_shadows);
  if (multisampled) resolve(m_picture_fbo, whole, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (shadowed && multisampled) {
    // Then, in the same target over the same depth, the full-shadow colours.
    begin_view(frame.look, m_ms_fbo, false);
    draw_in_full_shadow();
    resolve(m_in_shadow_fbo, whole);
  }
  ++m_builds;
}

void static_layer::restore_picture() {
  const glm::ivec4& v = m_list.frame().look.viewport;
  gl::BindFramebuffer(GL_READ_FRAMEBUFFER, m_picture_fbo);
  gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  gl::Scissor(v.x, v.y, v.z, v.w);
  gl::BlitFramebuffer(v.x, v.y, v.x + v.z, v.y + v.w, v.x, v.y, v.x + v.z, v.y + v.w,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
}

void static_layer::lay_depth(GLuint texture, const glm::ivec4& r) {
  gl::Scissor(r.x, r.y, r.z - r.x, r.w - r.y);
  gl::ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  // Depth is only written where the test runs; it passes everywhere here.
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_ALWAYS);
  gl::DepthMask(GL_TRUE);
  gl::UseProgram(m_depth_copy_program);
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindTexture(GL_TEXTURE_2D, texture);
  gl::BindVertexArray(m_full_view_vao);
  gl::DrawArrays(GL_TRIANGLES, 0, 3);
  gl::DepthFunc(GL_LEQUAL);
  gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

static_layer::shadow_rects static_layer::dynamic_shadow_reach() const {
  const frame_state& frame = m_list.frame();
  const float ground = lowest_receiver(frame);
  // Each dynamic object's box, swept along the light down to the ground.
  const glm::vec3 d = frame.look.light.direction;
  const float reach = 4.0f * frame.look.light.shadow_extent;
  shadow_rects out;
  glm::vec3 corners[16];
  for (const draw_item& it : frame.items) {
    if (it.is_static || !it.in_shadow) continue;
    box_corners(it.model, it.mesh->centre, it.mesh->half_extent, shadow_margin, corners);
    for (int c = 0; c < 8; ++c) {
      const float t =
          d.y < -0.05f ? std::clamp((corners[c].y - ground) / -d.y, 0.0f, reach) : reach;
      corners[8 + c] = corners[c] + d * t;
    }
    out[it.source] = m_list.screen_rect(corners, 16);
  }
  return out;
}

void static_layer::lay_dynamic_shadows(const shadow_rects& reach) {
  const frame_state& frame = m_list.frame();
  // The static shadow receivers' rectangles on screen.
  std::vector<glm::ivec4> receivers;
  glm::vec3 corners[8];
  for (const draw_item& it : frame.items) {
    if (!it.is_static || !it.in_view || !it.receives_shadow) continue;
    box_corners(it.model, it.mesh->centre, it.mesh->half_extent, 0.0f, corners);
    const glm::ivec4 r = m_list.screen_rect(corners, 8);
    if (!empty(r)) receivers.push_back(r);
  }
  if (receivers.empty()) return;

  std::vector<glm::ivec4> rects;
  for (const auto& [source, r] : reach)
    if (!empty(r)) rects.push_back(r);
  join_overlapping(rects);
  const light_state& l = frame.look.light;
  const float texel = m_shadows.texel();
  const glm::ivec4& v = frame.look.viewport;
  const glm::mat4 to_world = glm::inverse(m_list.view_proj());
  const glm::mat4 shadow_matrix = m_shadows.shadow_matrix(l);
  const glm::vec3& eye = m_list.eye();
  gl::UseProgram(m_dynamic_shadows_program);
  gl::UniformMatrix4fv(m_dynamic_shadows.to_world, 1, GL_FALSE, glm::value_ptr(to_world));
  gl::Uniform4f(m_dynamic_shadows.viewport, static_cast<float>(v.x), static_cast<float>(v.y),
                static_cast<float>(v.z), static_cast<float>(v.w));
  gl::UniformMatrix4fv(m_dynamic_shadows.shadow_matrix, 1, GL_FALSE, glm::value_ptr(shadow_matrix));
  gl::Uniform1f(m_dynamic_shadows.normal_offset, m_shadows.normal_offset(l));
  gl::Uniform2f(m_dynamic_shadows.shadow_texel, texel, texel);
  gl::Uniform3f(m_dynamic_shadows.eye, eye.x, eye.y, eye.z);
  const GLuint textures[4] = {m_picture_depth, m_in_shadow_texture,
                              m_shadows.texture(shadow_pass::map::all_casters),
                              m_shadows.texture(shadow_pass::map::static_casters)};
  for (GLuint unit = 0; unit < 4; ++unit) {
    gl::ActiveTexture(GL_TEXTURE0 + unit);
    gl::BindTexture(GL_TEXTURE_2D, textures[unit]);
  }
  gl::ActiveTexture(GL_TEXTURE0);
  gl::Disable(GL_DEPTH_TEST);
  gl::Enable(GL_BLEND);
  gl::BlendFunc(GL_ONE, GL_SRC_ALPHA);
  gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  gl::BindVertexArray(m_full_view_vao);
  for (const glm::ivec4& r : rects) {
    if (std::none_of(receivers.begin(), receivers.end(),
                     [&](const glm::ivec4& c) { return overlaps(r, c); }))
      continue;
    gl::Scissor(r.x, r.y, r.z - r.x, r.w - r.y);
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
  }
  gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl::Disable(GL_BLEND);
  gl::Enable(GL_DEPTH_TEST);
  gl::Scissor(v.x, v.y, v.z, v.w);
}

void static_layer::draw_dynamic_smoothed(const shadow_rects& reach) {
  const frame_state& frame = m_list.frame();
  // Each dynamic object's rectangle on screen.
  struct placed {
    std::size_t index;
    glm::ivec4 rect;
  };
  std::vector<placed> dynamic;
  std::vector<glm::ivec4> rects;
  for (std::size_t i = 0; i < frame.items.size(); ++i) {
    const draw_item& it = frame.items[i];
    if (it.is_static || it.transparent || !it.in_view) continue;
    const glm::ivec4 r = m_list.item_rect(it);
    if (empty(r)) continue;
    dynamic.push_back({i, r});
    rects.push_back(r);
  }
  join_overlapping(rects);
  if (rects.empty()) {
    m_cached.clear();
    return;
  }
  const light_state& l = frame.look.light;

  // A rectangle drawn in an earlier frame with the same dynamic objects in it, as they
  // were then, shows the same now, unless one that changed elsewhere casts its shadow into it
  // (where it falls now, or fell then): it is kept as the target holds it. The breathing
  // characters of a seat take a new pose a few frames apart, while one walks every frame.
  std::unordered_map<const void*, const draw_item*> kept_items;
  for (const cached_rect& k : m_cached)
    for (const draw_item& it : k.items) kept_items[it.source] = &it;
  std::vector<glm::ivec4> changed_shadows;
  if (l.shadows) {
    // Every dynamic object that casts, in view or not: one out of view may shadow one in it.
    for (const draw_item& it : frame.items) {
      const auto now = reach.find(it.source);
      if (now == reach.end()) continue;
      const auto kept = kept_items.find(it.source);
      if (kept != kept_items.end() && *kept->second == it) continue;
      changed_shadows.push_back(now->second);
      if (const auto before = m_dynamic_shadow_rects.find(it.source);
          before != m_dynamic_shadow_rects.end())
        changed_shadows.push_back(before->second);
    }
    // One gone since casts no shadow now, but did then.
    for (const auto& [source, r] : m_dynamic_shadow_rects)
      if (!reach.count(source)) changed_shadows.push_back(r);
  }
  std::vector<cached_rect> kept_now;
  std::vector<std::size_t> order;
  begin_view(frame.look, m_ms_fbo, false);
  // What is drawn again this frame; the kept rectangles' resolved pixels are still right.
  std::optional<glm::ivec4> drawn_box;
  for (const glm::ivec4& r : rects) {
    // Each dynamic object's rectangle lies in exactly one of the joined ones.
    order.clear();
    cached_rect drawn{r, {}};
    for (const placed& m : dynamic)
      if (overlaps(r, m.rect)) {
        order.push_back(m.index);
        drawn.items.push_back(frame.items[m.index]);
      }
    const bool unchanged =
        std::any_of(m_cached.begin(), m_cached.end(),
                    [&](const cached_rect& k) { return k.rect == r && k.items == drawn.items; }) &&
        std::none_of(changed_shadows.begin(), changed_shadows.end(),
                     [&](const glm::ivec4& c) { return overlaps(c, r); });
    kept_now.push_back(std::move(drawn));
    if (unchanged) {
      ++m_cached_rects;
      continue;
    }
    drawn_box = drawn_box ? bounding(*drawn_box, r) : r;
    gl::Scissor(r.x, r.y, r.z - r.x, r.w - r.y);
    gl::ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gl::Clear(GL_COLOR_BUFFER_BIT);
    // The static layer's depth, so that what of it stands in front of a dynamic object (the
    // board's rim, say) hides it.
    lay_depth(m_picture_depth, r);
    m_meshes.draw(m_list, m_shadows, order, {});
  }
  // One resolve for them all: each copy out of a target waits for the drawing into it, so
  // it is done before the window's own drawing, which the rasteriser then does meanwhile.
  if (drawn_box) resolve(m_dynamic_fbo, *drawn_box, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  m_cached = std::move(kept_now);
  m_dynamic_shadow_rects = l.shadows ? reach : shadow_rects{};
}

void static_layer::draw_over_picture(bool transparent_seen) {
  const frame_state& frame = m_list.frame();
  const light_state& l = frame.look.light;
  count_whole_view();
  remember_shown(false);
  m_depth_matches = false;
  // Where each dynamic object's shadow can fall, for their rectangles and their shadows.
  const shadow_rects reach = l.shadows ? dynamic_shadow_reach() : shadow_rects{};
  draw_dynamic_smoothed(reach);
  begin_view(frame.look, 0, false);
  restore_picture();
  ++m_frames;
  if (l.shadows && frame.look.shadow_seen) lay_dynamic_shadows(reach);
  for (const cached_rect& k : m_cached) lay_over(m_dynamic_texture, k.rect, true);
  const glm::ivec4& v = frame.look.viewport;
  gl::Scissor(v.x, v.y, v.z, v.w);
  if (!transparent_seen) return;
  // The depth, so that what is transparent behind the static layer or the dynamic objects
  // stays behind them; only where something transparent shows.
  std::vector<glm::ivec4> glass;
  if (!m_list.particles().empty()) glass.push_back(m_list.particles_rect());
  for (const draw_item& it : frame.items)
    if (it.transparent && it.in_view) glass.push_back(m_list.item_rect(it));
  join_overlapping(glass);
  // The window's depth is only what is laid here: the static layer's, and in the dynamic
  // objects' rectangles theirs over it.
  for (const glm::ivec4& g : glass) {
    if (empty(g)) continue;
    lay_depth(m_picture_depth, g);
    for (const cached_rect& k : m_cached)
      if (overlaps(g, k.rect)) lay_depth(m_dynamic_depth, intersection(g, k.rect));
  }
  gl::Scissor(v.x, v.y, v.z, v.w);
}

void static_layer::draw_straight(way how, const std::vector<glm::ivec4>* repair) {
  // With one sample a pixel everything goes straight into the window: the rectangles that
  // changed, over what it holds from the frame before, or all of the view.
  const std::vector<glm::ivec4> whole{m_list.whole_view()};
  const bool repairing = repair && how == way::over_picture && m_shown.picture == m_builds;
  repair_rects(repairing ? *repair : whole, repairing);
  if (repairing) ++m_repaired_frames;
  ++m_frames;
  remember_shown(true);
}

void static_layer::lay_window_depth() {
  const frame_state& frame = m_list.frame();
  if (!m_depth_matches || !frame.has_camera || m_shown.picture != m_builds || !build_depth_copy()) {
    m_depth_matches = false;
    return;
  }
  begin_view(frame.look, 0, false);
  lay_depth(m_picture_depth, m_list.whole_view());
  gl::ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  const glm::ivec4& v = frame.look.viewport;
  gl::Scissor(v.x, v.y, v.z, v.w);
  // Not part of any frame's figures.
  const std::size_t meshes = m_meshes.drawn_meshes(), triangles = m_meshes.drawn_triangles();
  m_meshes.draw(m_list, m_shadows, part::dynamic_only, {false, shadow_pass::map::static_casters});
  m_meshes.set_counts(meshes, triangles);
  gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void static_layer::begin_whole_frame() {
  m_depth_matches = false;
  count_whole_view();
  remember_shown(false);
  m_cached.clear();
}

void static_layer::lay_whole_frame() {
  const glm::ivec4 whole = m_list.whole_view();
  resolve(m_dynamic_fbo, whole);
  lay_over(m_dynamic_texture, whole, false);
}

void static_layer::remember_shown(bool from_picture) {
  const frame_state& frame = m_list.frame();
  m_shown.picture = from_picture ? m_builds : -1;
  const bool same_view =
      m_shown.viewport == frame.look.viewport && m_shown.view_proj == m_list.view_proj();
  m_shown.viewport = frame.look.viewport;
  m_shown.view_proj = m_list.view_proj();
  if (!from_picture) {
    m_shown.dynamic.clear();
    return;
  }
  // The entries are kept from frame to frame, for the same displays mostly: made and let go
  // again each frame, they cost more than the rest of this note. Most dynamic displays stand
  // still in any one frame (the waiting characters hold each pose of their idle loop for a
  // few frames): seen the same way, such a display keeps its rectangle.
  for (const draw_item& it : frame.items) {
    if (it.is_static) continue;
    auto [entry, fresh] = m_shown.dynamic.try_emplace(it.source);
    shown_item& s = entry->second;
    const bool same_rect = !fresh && same_view && s.item == it;
    s.item = it;
    if (!same_rect) s.rect = it.in_view ? m_list.item_rect(it) : glm::ivec4(0);
    s.frame = m_frame_number;
  }
  std::erase_if(m_shown.dynamic, [&](const auto& kv) { return kv.second.frame != m_frame_number; });
  m_shown.particles = m_list.particles_rect();
  m_shown.blobs = dynamic_blobs();
}

std::optional<std::vector<glm::ivec4>> static_layer::damage(
    const std::vector<glm::ivec4>& also) const {
  const frame_state& frame = m_list.frame();
  // Only a frame drawn over the cached picture, as the one before it was, can be repaired.
  if (!frame.has_camera || !m_no_multisampling || m_broken || !m_valid ||
      m_shown.picture != m_builds || m_shown.viewport != frame.look.viewport)
    return std::nullopt;
  const current_layer& now = current();
  if (now.layer.items.empty() || !now.as_last || !now.as_kept) return std::nullopt;
  std::vector<glm::ivec4> rects = also;
  // Where a dynamic object that changed was and is; one that stayed as it was is drawn again
  // only where another's rectangle reaches it. The static layer's light is the cached
  // picture's, so a dynamic object changes nothing else but where its disc falls.
  // Each display gives one item, so when every display shown before is found again, none
  // has gone.
  std::size_t found_again = 0;
  for (const draw_item& it : frame.items) {
    if (it.is_static) continue;
    const auto was = m_shown.dynamic.find(it.source);
    if (was != m_shown.dynamic.end()) ++found_again;
    if (was != m_shown.dynamic.end() && was->second.item == it) continue;
    if (it.in_view) rects.push_back(m_list.item_rect(it));
    if (was != m_shown.dynamic.end()) rects.push_back(was->second.rect);
  }
  if (found_again != m_shown.dynamic.size()) {
    std::unordered_map<const void*, bool> present;
    for (const draw_item& it : frame.items)
      if (!it.is_static) present[it.source] = true;
    for (const auto& [source, was] : m_shown.dynamic)
      if (!present.count(source)) rects.push_back(was.rect);
  }
  // A disc that moved takes its object's meshes with it, as they were and are.
  const blob_map& blobs = dynamic_blobs();
  std::unordered_map<const void*, bool> moved_blobs;
  for (const auto& [owner, b] : blobs) {
    const auto was = m_shown.blobs.find(owner);
    if (was != m_shown.blobs.end() && was->second == b) continue;
    moved_blobs[owner] = true;
    rects.push_back(b.rect);
    if (was != m_shown.blobs.end()) rects.push_back(was->second.rect);
  }
  for (const auto& [owner, b] : m_shown.blobs)
    if (!blobs.count(owner)) {
      moved_blobs[owner] = true;
      rects.push_back(b.rect);
    }
  if (!moved_blobs.empty()) {
    for (const draw_item& it : frame.items)
      if (!it.is_static && it.in_view && it.blob && moved_blobs.count(it.blob))
        rects.push_back(m_list.item_rect(it));
    for (const auto& [source, was] : m_shown.dynamic)
      if (was.item.blob && moved_blobs.count(was.item.blob)) rects.push_back(was.rect);
  }
  rects.push_back(m_shown.particles);
  rects.push_back(m_list.particles_rect());
  std::erase_if(rects, empty);
  // The maps above are keyed by address, so their order changes from run to run; sorted, the
  // same frame is repaired in the same rectangles every time.
  std::sort(rects.begin(), rects.end(), [](const glm::ivec4& p, const glm::ivec4& q) {
    return std::tie(p.x, p.y, p.z, p.w) < std::tie(q.x, q.y, q.z, q.w);
  });
  join_overlapping(rects);
  // Every rectangle is one more pass of each dynamic object in it: past a few, those that
  // cost the least area to join are joined.
  const auto area = [](const glm::ivec4& r) {
    return static_cast<long long>(r.z - r.x) * (r.w - r.y);
  };
  while (rects.size() > most_dirty_rects) {
    std::size_t best_a = 0, best_b = 1;
    long long best = std::numeric_limits<long long>::max();
    for (std::size_t a = 0; a < rects.size(); ++a)
      for (std::size_t b = a + 1; b < rects.size(); ++b) {
        const glm::ivec4 u = bounding(rects[a], rects[b]);
        const long long extra = area(u) - area(rects[a]) - area(rects[b]);
        if (extra < best) {
          best = extra;
          best_a = a;
          best_b = b;
        }
      }
    rects[best_a] = bounding(rects[best_a], rects[best_b]);
    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(best_b));
    join_overlapping(rects);
  }
  return rects;
}

void static_layer::repair_rects(const std::vector<glm::ivec4>& wanted, bool repairing) {
  const frame_state& frame = m_list.frame();
  const glm::ivec4 view = m_list.whole_view();
  std::vector<glm::ivec4> rects;
  for (const glm::ivec4& r : wanted) {
    const glm::ivec4 c = intersection(r, view);
    if (!empty(c)) rects.push_back(c);
  }
  const auto area = [](const glm::ivec4& r) {
    return static_cast<long long>(r.z - r.x) * (r.w - r.y);
  };
  for (const glm::ivec4& r : rects) m_redrawn_pixels += area(r);
  begin_view(frame.look, 0, false);
  // The static layer back, its colours and its depth, so that what moves meets it as if it
  // had been drawn again. Where the window's depth is the picture's already, only the
  // colours go back: the depth, read and written by the shader at every pixel, is much of
  // the cost of a pass over the whole view. It is put back where the last frame's dynamic
  // objects were drawn, the only ones that wrote any.
  const bool depth_known = repairing && m_depth_matches;
  // By rectangle: whether its colours alone go back, and where in it the depth goes back
  // too. Only a large rectangle gains (the winner stage's, the whole view, as its sunburst
  // turns): a small one, or one the last frame's movers cover for the most part (a walk,
  // whose rectangles are the movers'), costs less in one pass for both than in two.
  std::vector<bool> colours_only(rects.size(), false);
  std::vector<glm::ivec4> depth_rects;
  for (std::size_t i = 0; depth_known && i < rects.size(); ++i) {
    std::vector<glm::ivec4> in_rect;
    long long covered = 0;
    for (const auto& [source, was] : m_shown.dynamic) {
      if (was.item.transparent || !was.item.in_view || empty(was.rect)) continue;
      if (const glm::ivec4 c = intersection(rects[i], was.rect); !empty(c)) {
        in_rect.push_back(c);
        covered += area(c);
      }
    }
    if (4 * area(rects[i]) < area(view) || 2 * covered > area(rects[i])) continue;
    colours_only[i] = true;
    depth_rects.insert(depth_rects.end(), in_rect.begin(), in_rect.end());
  }
  // The movers' rectangles overlap (tokens side by side, stacked): each drawn again over the
  // others, one draw each, made the rasteriser hold megabytes more at its peak.
  join_overlapping(depth_rects);
  gl::DepthFunc(GL_ALWAYS);
  gl::ActiveTexture(GL_TEXTURE1);
  gl::BindTexture(GL_TEXTURE_2D, m_picture_depth);
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindTexture(GL_TEXTURE_2D, m_picture_texture);
  gl::BindVertexArray(m_full_view_vao);
  const auto draw_in = [](const glm::ivec4& r) {
    gl::Scissor(r.x, r.y, r.z - r.x, r.w - r.y);
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
  };
  gl::UseProgram(m_copy_program);
  gl::DepthMask(GL_FALSE);
  for (std::size_t i = 0; i < rects.size(); ++i)
    if (colours_only[i]) draw_in(rects[i]);
  gl::UseProgram(m_restore_program);
  gl::DepthMask(GL_TRUE);
  for (std::size_t i = 0; i < rects.size(); ++i)
    if (!colours_only[i]) draw_in(rects[i]);
  // The depth where the last frame's movers stood goes back in the same pass as the rest,
  // its colours again with it (the picture's, as just laid): no change of program, mask or
  // bound texture between the draws.
  for (const glm::ivec4& r : depth_rects) draw_in(r);
  // Now the depth is the picture's wherever this frame's dynamic objects are not drawn.
  m_depth_matches = depth_known || (rects.size() == 1 && rects.front() == view);
  gl::DepthFunc(GL_LEQUAL);
  draw_blobs(dynamic_blobs(), rects);
  // The dynamic objects take the static layer's shadows only, from its own map.
  const mesh_pass::setup opaque{false, shadow_pass::map::static_casters};
  const mesh_pass::setup transparent{true, shadow_pass::map::static_casters};
  for (const glm::ivec4& r : rects) {
    gl::Scissor(r.x, r.y, r.z - r.x, r.w - r.y);
    m_meshes.draw(m_list, m_shadows, part::dynamic_only, opaque, &r);
  }
  const glm::ivec4 sparks = m_list.particles_rect();
  gl::DepthMask(GL_FALSE);
  for (const glm::ivec4& r : rects) {
    gl::Scissor(r.x, r.y, r.z - r.x, r.w - r.y);
    gl::Enable(GL_BLEND);
    gl::BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    m_meshes.draw(m_list, m_shadows, part::all, transparent, &r);
    if (overlaps(sparks, r)) m_meshes.draw_particles(m_list);
  }
  gl::DepthMask(GL_TRUE);
  gl::Disable(GL_BLEND);
}

const static_layer::blob_map& static_layer::dynamic_blobs() const {
  if (m_blobs_frame == m_frame_number) return m_blobs;
  m_blobs_frame = m_frame_number;
  const frame_state& frame = m_list.frame();
  blob_map& out = m_blobs;
  out.clear();
  const light_state& l = frame.look.light;
  if (!l.shadows || !frame.look.shadow_seen || !m_blob_program) return out;
  // No disc falls further down than the lowest receiver.
  const float ground = lowest_receiver(frame);
  if (ground == std::numeric_limits<float>::max()) return out;
  // Each object's dynamic meshes' boxes together.
  std::unordered_map<const void*, std::pair<glm::vec3, glm::vec3>> boxes;
  glm::vec3 corners[8];
  for (const draw_item& it : frame.items) {
    if (it.is_static || !it.blob || it.transparent || !it.casts_shadow) continue;
    box_corners(it.model, it.mesh->centre, it.mesh->half_extent, 0.0f, corners);
    auto [entry, fresh] = boxes.try_emplace(it.blob, corners[0], corners[0]);
    for (const glm::vec3& c : corners) {
      entry->second.first = glm::min(entry->second.first, c);
      entry->second.second = glm::max(entry->second.second, c);
    }
  }
  for (const auto& [owner, box] : boxes) {
    const auto& [lo, hi] = box;
    blob b;
    b.foot = {(lo.x + hi.x) * 0.5f, lo.y, (lo.z + hi.z) * 0.5f};
    b.radius = 0.6f * std::max(hi.x - lo.x, hi.z - lo.z);
    if (b.radius <= 0.0f) continue;
    // The column under the disc, from its object's bottom down to the ground.
    glm::vec3 column[8];
    for (int i = 0; i < 8; ++i)
      column[i] = {b.foot.x + (i & 1 ? b.radius : -b.radius),
                   i & 2 ? b.foot.y + 0.1f * b.radius : std::min(ground, b.foot.y),
                   b.foot.z + (i & 4 ? b.radius : -b.radius)};
    b.rect = m_list.screen_rect(column, 8);
    if (!empty(b.rect)) out[owner] = b;
  }
  return out;
}

void static_layer::draw_blobs(const blob_map& blobs, const std::vector<glm::ivec4>& rects) {
  if (blobs.empty()) return;
  const glm::ivec4& v = m_list.frame().look.viewport;
  const glm::mat4 to_world = glm::inverse(m_list.view_proj());
  gl::UseProgram(m_blob_program);
  gl::UniformMatrix4fv(m_blob.to_world, 1, GL_FALSE, glm::value_ptr(to_world));
  gl::Uniform4f(m_blob.viewport, static_cast<float>(v.x), static_cast<float>(v.y),
                static_cast<float>(v.z), static_cast<float>(v.w));
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindTexture(GL_TEXTURE_2D, m_picture_depth);
  gl::ActiveTexture(GL_TEXTURE1);
  gl::BindTexture(GL_TEXTURE_2D, m_in_shadow_texture);
  gl::ActiveTexture(GL_TEXTURE0);
  gl::Disable(GL_DEPTH_TEST);
  gl::Enable(GL_BLEND);
  gl::BlendFunc(GL_ONE, GL_SRC_ALPHA);
  gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  gl::BindVertexArray(m_full_view_vao);
  // Each disc is drawn on its own, only where it can darken: what it covers of a rectangle
  // is a small part of it, and each pixel is then worked out for one disc, not for all.
  // A pixel under two discs is darkened by each in turn, rounded in between; the map's
  // order follows addresses, which change from run to run, so the discs go in sorted, and
  // a rectangle drawn again rounds as the whole view does.
  std::vector<const blob*> sorted;
  for (const auto& [owner, b] : blobs) sorted.push_back(&b);
  std::sort(sorted.begin(), sorted.end(), [](const blob* p, const blob* q) {
    return std::tie(p->foot.x, p->foot.y, p->foot.z, p->radius) <
           std::tie(q->foot.x, q->foot.y, q->foot.z, q->radius);
  });
  for (const glm::ivec4& r : rects)
    for (const blob* b : sorted) {
      if (!overlaps(b->rect, r)) continue;
      const glm::ivec4 c = intersection(r, b->rect);
      gl::Scissor(c.x, c.y, c.z - c.x, c.w - c.y);
      gl::Uniform4f(m_blob.blob, b->foot.x, b->foot.y, b->foot.z, b->radius);
      gl::DrawArrays(GL_TRIANGLES, 0, 3);
    }
  gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl::Disable(GL_BLEND);
  gl::Enable(GL_DEPTH_TEST);
}

}  // namespace platform::world
