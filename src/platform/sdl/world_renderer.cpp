#include "platform/sdl/world_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <limits>
#include <numeric>
#include <optional>
#include <tuple>

#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/mesh.hpp"
#include "platform/particles.hpp"
#include "platform/sdl/gl_program.hpp"

namespace platform {

namespace {

// The shadow map's side in texels. Over the board's 60-unit box, 1024 texels give about
// 0.06 units a texel; the filter below spreads an edge over a few of them, which reads as
// a soft shadow at the match camera's distance and keeps the software rasteriser fast.
constexpr int shadow_map_size = 1024;

// Frames a display must look the same before it goes into the picture of the still world:
// a die coming to rest or a tile lit for a turn joins it, the breathing characters, which
// take a new pose a few times a second (12 frames apart), never do.
constexpr int still_frames = 20;
// Samples a pixel where edges are smoothed: what phones resolve for free, and what the
// software rasteriser of the test machines still draws in time over the movers.
constexpr int multisamples = 4;
// Below this many pixels across, a mesh with a coarser copy is drawn with that copy: its
// facets are then no more than a few pixels wide either way.
constexpr float far_copy_pixels = 40.0f;
// World units round a mover's box where its soft shadow may still darken the ground.
constexpr float shadow_margin = 0.4f;

enum attribute : GLuint { a_position, a_normal, a_color, a_uv };
// Bits of a lit program's variant.
constexpr int textured_variant = 1;
constexpr int shadowed_variant = 2;

// The lighting is worked out per vertex: the models are low-poly with flat faces, where
// that is the same picture, and on a software rasteriser the fragment work is most of the
// frame. Only the shadow and the texture are looked up per pixel.
const char* lit_vertex_shader = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv;
uniform mat4 u_model;
uniform mat3 u_normal_matrix;
uniform mat4 u_view_proj;
uniform mat4 u_shadow_matrix;
uniform float u_normal_offset;
uniform vec4 u_tint;
uniform float u_emission;
uniform float u_rim;
uniform bool u_lit;
// Towards the light, normalised; the colour already carries the intensity.
uniform vec3 u_light_dir;
uniform vec3 u_light_color;
uniform vec3 u_sky;
uniform vec3 u_ground;
uniform vec3 u_eye;
// The still picture's shade is drawn over its own depth by another variant: the same
// triangles must land at the same depth.
invariant gl_Position;
// What the surface shows without the sun (ambient, emission; alpha in w), and what the sun
// adds where it is not shadowed.
out vec4 v_base;
out vec3 v_sun;
out vec2 v_uv;
out vec3 v_shadow;
void main() {
  vec4 world = u_model * vec4(a_position, 1.0);
  vec4 albedo = a_color * u_tint;
  vec3 n = normalize(u_normal_matrix * a_normal);
  vec3 base = albedo.rgb;
  vec3 sun = vec3(0.0);
  if (u_lit) {
    float direct = max(dot(n, u_light_dir), 0.0);
    base = albedo.rgb * mix(u_ground, u_sky, n.y * 0.5 + 0.5);
    // A broad, faint highlight: enough to round the low-poly shapes, never a hard glint.
    vec3 h = normalize(u_light_dir + normalize(u_eye - world.xyz));
    // The 24th power by squaring: a power function is costly on a software rasteriser.
    float s1 = max(dot(n, h), 0.0);
    float s2 = s1 * s1;
    float s8 = s2 * s2;
    s8 *= s8;
    float shine = s8 * s8 * s8 * 0.2;
    sun = u_light_color * (albedo.rgb * direct + shine * step(0.0001, direct));
    // The rim darkens the edge of the silhouette, cubed so that it stays a thin line.
    float edge = 1.0 - max(dot(n, normalize(u_eye - world.xyz)), 0.0);
    float dark = 1.0 - u_rim * edge * edge * edge;
    base *= dark;
    sun *= dark;
  }
  v_base = vec4(base + albedo.rgb * u_emission, albedo.a);
  v_sun = sun;
  v_uv = a_uv;
  // Looking the shadow up a little off the surface, along its normal, keeps a lit surface
  // from shadowing itself (acne) without lifting shadows off their casters.
  v_shadow = (u_shadow_matrix * vec4(world.xyz + n * u_normal_offset, 1.0)).xyz;
  gl_Position = u_view_proj * world;
}
)";

// Variants with and without the shadow and the texture are separate programs rather than
// branches on a uniform: the software rasteriser runs both sides of a branch for every
// pixel, lookups included.
const char* lit_fragment_shader = R"(
precision mediump float;
precision mediump sampler2DShadow;
uniform sampler2D u_texture;
uniform sampler2DShadow u_shadow_map;
uniform bool u_transparent;
uniform vec2 u_shadow_texel;
in vec4 v_base;
in vec3 v_sun;
in vec2 v_uv;
in highp vec3 v_shadow;
out vec4 o_color;

float sunlight(highp vec3 p) {
  // Two bilinear comparisons on a diagonal: each is itself a 2 x 2 filter in the hardware,
  // so together they fade an edge over about three texels, which reads as a soft shadow.
  // Every lookup is paid for each pixel of the board and the table on a software
  // rasteriser, so there are no more than two.
  highp vec2 d = u_shadow_texel * vec2(0.9, 0.6);
  float s = texture(u_shadow_map, vec3(p.xy + d, p.z));
  s += texture(u_shadow_map, vec3(p.xy - d, p.z));
  // Outside the map's box nothing was drawn into it: that ground is in the sun.
  bool outside = any(lessThan(p, vec3(0.0))) || any(greaterThan(p, vec3(1.0)));
  return outside ? 1.0 : s * 0.5;
}

void main() {
#ifdef STILL_SHADE
  // What the surface shows in full shadow, for the kept picture of the still world: the
  // movers' shadows are laid on the picture with it later.
  vec3 c = v_base.rgb;
#elif defined(SHADOWED)
  vec3 c = v_base.rgb + v_sun * sunlight(v_shadow);
#else
  vec3 c = v_base.rgb + v_sun;
#endif
  float a = v_base.a;
#ifdef TEXTURED
  // Textures hold premultiplied colours; the light works on the plain ones.
  vec4 t = texture(u_texture, v_uv);
  c *= t.rgb / max(t.a, 1.0 / 255.0);
  a *= t.a;
#endif
  o_color = u_transparent ? vec4(c * a, a) : vec4(c, 1.0);
}
)";

// Shows a picture of the window's size, texel for pixel.
const char* copy_fragment_shader = R"(
precision mediump float;
uniform sampler2D u_picture;
out vec4 o_color;
void main() { o_color = texelFetch(u_picture, ivec2(gl_FragCoord.xy), 0); }
)";

// One triangle over the whole viewport (the scissor cuts out the rectangle wanted) that
// shows a picture of the window's size, pixel for pixel.
const char* quad_vertex_shader = R"(
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Lays the kept depth of the still world under the same triangle, so that what is drawn
// next meets it as if the still meshes had been drawn again.
const char* depth_copy_fragment_shader = R"(
precision highp float;
uniform highp sampler2D u_depth;
void main() { gl_FragDepth = texelFetch(u_depth, ivec2(gl_FragCoord.xy), 0).r; }
)";

// Lays the movers' shadows on the kept picture without drawing what they fall on: each
// pixel's place in the world comes back from the kept depth, and the share of the sun the
// still casters left it that the movers take away (the map with every caster against the
// still casters' own) takes the picture that much towards the surface's full shade. Both
// maps are looked up as the lit shader does; where no mover's shadow falls they agree, and
// the picture stays as it was, acne and all. Working from the shade rather than taking the
// sun's part off keeps a surface the sun overexposes right.
const char* reshade_fragment_shader = R"(
precision highp float;
precision highp sampler2DShadow;
uniform highp sampler2D u_depth;
uniform sampler2D u_shade;
uniform sampler2DShadow u_shadow_all;
uniform sampler2DShadow u_shadow_still;
uniform mat4 u_to_world;
uniform vec4 u_viewport;
uniform mat4 u_shadow_matrix;
uniform float u_normal_offset;
uniform vec2 u_shadow_texel;
uniform vec3 u_eye;
out vec4 o_color;

float sunlight(sampler2DShadow map, vec3 p) {
  vec2 d = u_shadow_texel * vec2(0.9, 0.6);
  float s = texture(map, vec3(p.xy + d, p.z));
  s += texture(map, vec3(p.xy - d, p.z));
  return s * 0.5;
}

void main() {
  ivec2 px = ivec2(gl_FragCoord.xy);
  float z = texelFetch(u_depth, px, 0).r;
  // The shade premultiplied by how much of the pixel takes shadows (its edges are blends).
  vec4 shade = texelFetch(u_shade, px, 0);
  vec2 ndc = (gl_FragCoord.xy - u_viewport.xy) / u_viewport.zw * 2.0 - 1.0;
  vec4 w = u_to_world * vec4(ndc, z * 2.0 - 1.0, 1.0);
  vec3 world = w.xyz / w.w;
  // The surface's normal from its neighbours' places, turned towards the eye.
  vec3 n = cross(dFdx(world), dFdy(world));
  n *= inversesqrt(max(dot(n, n), 1e-20));
  n = dot(n, u_eye - world) < 0.0 ? -n : n;
  vec3 p = (u_shadow_matrix * vec4(world + n * u_normal_offset, 1.0)).xyz;
  bool outside = any(lessThan(p, vec3(0.0))) || any(greaterThan(p, vec3(1.0)));
  float still = sunlight(u_shadow_still, p);
  float kept = still > 0.004 ? min(sunlight(u_shadow_all, p) / still, 1.0) : 1.0;
  kept = outside ? 1.0 : kept;
  // Blended as shade * (1 - kept) + picture * (1 - coverage * (1 - kept)).
  o_color = vec4(shade.rgb * (1.0 - kept), 1.0 - shade.a * (1.0 - kept));
}
)";

// Darkens the kept picture under moving objects by soft discs instead of their shadows from
// the light's map: each pixel's place in the world comes back from the kept depth, and a
// disc takes it towards the surface's full shade by how near it lies to the disc's middle
// and how close the object above is. Surfaces above an object's bottom are left alone.
const char* blob_fragment_shader = R"(
precision highp float;
uniform highp sampler2D u_depth;
uniform sampler2D u_shade;
uniform mat4 u_to_world;
uniform vec4 u_viewport;
// Each disc: its object's bottom middle (xyz) and its radius (w).
uniform vec4 u_blobs[32];
uniform int u_count;
out vec4 o_color;
void main() {
  ivec2 px = ivec2(gl_FragCoord.xy);
  float z = texelFetch(u_depth, px, 0).r;
  vec4 shade = texelFetch(u_shade, px, 0);
  vec2 ndc = (gl_FragCoord.xy - u_viewport.xy) / u_viewport.zw * 2.0 - 1.0;
  vec4 w = u_to_world * vec4(ndc, z * 2.0 - 1.0, 1.0);
  vec3 world = w.xyz / w.w;
  float kept = 1.0;
  for (int i = 0; i < u_count; ++i) {
    vec4 b = u_blobs[i];
    float gap = b.y - world.y;
    float d = length(world.xz - b.xz) / b.w;
    float disc = 1.0 - smoothstep(0.2, 1.0, d);
    float near = clamp(1.0 - gap / (3.0 * b.w), 0.3, 1.0);
    kept *= 1.0 - 0.9 * disc * near * step(-0.1 * b.w, gap);
  }
  // Blended as shade * (1 - kept) + picture * (1 - coverage * (1 - kept)).
  o_color = vec4(shade.rgb * (1.0 - kept), 1.0 - shade.a * (1.0 - kept));
}
)";

const char* depth_vertex_shader = R"(
layout(location = 0) in vec3 a_position;
uniform mat4 u_mvp;
void main() { gl_Position = u_mvp * vec4(a_position, 1.0); }
)";

const char* depth_fragment_shader = R"(
precision mediump float;
void main() {}
)";

const char* particle_vertex_shader = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_color;
layout(location = 2) in vec2 a_corner;
uniform mat4 u_view_proj;
out vec4 v_color;
out vec2 v_corner;
void main() {
  v_color = a_color;
  v_corner = a_corner;
  gl_Position = u_view_proj * vec4(a_position, 1.0);
}
)";

const char* particle_fragment_shader = R"(
precision mediump float;
in vec4 v_color;
in vec2 v_corner;
out vec4 o_color;
void main() {
  // A round spark, bright in the middle and fading to nothing at its edge.
  float f = max(1.0 - dot(v_corner, v_corner), 0.0);
  o_color = vec4(v_color.rgb * v_color.a * f * f, 0.0);
}
)";

GLuint link(const char* vertex, const char* fragment, const world_renderer::log_fn& log,
            const std::string& defines = {}) {
  const std::string head = "#version 300 es\n" + defines;
  return make_program(head + vertex, head + fragment, "A 3D shader", log);
}

const void* at(std::size_t offset) { return reinterpret_cast<const void*>(offset); }

// The six planes of a view-projection's clip box, each as (normal, offset) with the inside
// where dot(normal, p) + offset >= 0. The depth range is GL's -w to w.
struct clip_planes {
  glm::vec4 plane[6];
};

clip_planes planes_of(const glm::mat4& m) {
  const glm::vec4 row[4] = {
      glm::vec4(m[0][0], m[1][0], m[2][0], m[3][0]), glm::vec4(m[0][1], m[1][1], m[2][1], m[3][1]),
      glm::vec4(m[0][2], m[1][2], m[2][2], m[3][2]), glm::vec4(m[0][3], m[1][3], m[2][3], m[3][3])};
  return {{row[3] + row[0], row[3] - row[0], row[3] + row[1], row[3] - row[1], row[3] + row[2],
           row[3] - row[2]}};
}

// Whether a box (centre and half sizes in the mesh's space, placed by `model`) lies wholly
// outside one of the planes: then every triangle of it would be clipped away anyway.
bool outside(const clip_planes& c, const glm::mat4& model, const glm::vec3& centre,
             const glm::vec3& half) {
  const glm::vec3 mid = glm::vec3(model * glm::vec4(centre, 1.0f));
  const glm::vec3 ax = glm::vec3(model[0]) * half.x, ay = glm::vec3(model[1]) * half.y,
                  az = glm::vec3(model[2]) * half.z;
  for (const glm::vec4& p : c.plane) {
    const glm::vec3 n(p);
    const float reach =
        std::abs(glm::dot(n, ax)) + std::abs(glm::dot(n, ay)) + std::abs(glm::dot(n, az));
    if (glm::dot(n, mid) + p.w < -reach) return true;
  }
  return false;
}

glm::vec3 safe_normalise(const glm::vec3& v, const glm::vec3& fallback) {
  const float l = glm::length(v);
  return l > 1e-6f ? v / l : fallback;
}

void box_corners(const glm::mat4& model, const glm::vec3& centre, const glm::vec3& half,
                 float margin, glm::vec3 out[8]) {
  const glm::vec3 h = half + glm::vec3(margin);
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 local =
        centre + glm::vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
    out[i] = glm::vec3(model * glm::vec4(local, 1.0f));
  }
}

bool overlaps(const glm::ivec4& a, const glm::ivec4& b) {
  return a.x < b.z && b.x < a.z && a.y < b.w && b.y < a.w;
}

glm::ivec4 bounding(const glm::ivec4& a, const glm::ivec4& b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.z, b.z), std::max(a.w, b.w)};
}

// At most this many rectangles are repaired a frame: each is one more pass of every mover
// in it, and the software rasteriser holds each pass's triangles until the frame is done.
constexpr std::size_t most_repair_rects = 4;

// Joins overlapping rectangles until none overlap, so that no pixel is drawn twice.
void join_overlapping(std::vector<glm::ivec4>& rects) {
  for (bool joined = true; joined;) {
    joined = false;
    for (std::size_t a = 0; a < rects.size(); ++a)
      for (std::size_t b = a + 1; b < rects.size();) {
        if (overlaps(rects[a], rects[b])) {
          rects[a] = {std::min(rects[a].x, rects[b].x), std::min(rects[a].y, rects[b].y),
                      std::max(rects[a].z, rects[b].z), std::max(rects[a].w, rects[b].w)};
          rects[b] = rects.back();
          rects.pop_back();
          joined = true;
        } else {
          ++b;
        }
      }
  }
}

}  // namespace

world_renderer::world_renderer(const std::filesystem::path& asset_dir, log_fn log)
    : m_log(std::move(log)), m_sprites(asset_dir, m_log) {
  // A world texture is seen at every distance, so it always gets mipmaps.
  m_sprites.set_minified(true);
  if (!build_programs() || !build_shadow_map(shadow_map_size)) {
    for (program& p : m_lit) {
      if (p.id) gl::DeleteProgram(p.id);
      p = {};
    }
  }
}

world_renderer::~world_renderer() {
  for (auto& [key, m] : m_meshes) {
    gl::DeleteVertexArrays(1, &m.vao);
    gl::DeleteBuffers(1, &m.vbo);
    gl::DeleteBuffers(1, &m.ibo);
  }
  if (m_particle_vbo) gl::DeleteBuffers(1, &m_particle_vbo);
  if (m_particle_vao) gl::DeleteVertexArrays(1, &m_particle_vao);
  if (m_shadow_fbo) gl::DeleteFramebuffers(1, &m_shadow_fbo);
  if (m_shadow_texture) gl::DeleteTextures(1, &m_shadow_texture);
  if (m_particle_program) gl::DeleteProgram(m_particle_program);
  if (m_depth_program) gl::DeleteProgram(m_depth_program);
  if (m_quad_program) gl::DeleteProgram(m_quad_program);
  if (m_depth_copy_program) gl::DeleteProgram(m_depth_copy_program);
  if (m_reshade_program) gl::DeleteProgram(m_reshade_program);
  if (m_blob_program) gl::DeleteProgram(m_blob_program);
  if (m_still_shadow) gl::DeleteTextures(1, &m_still_shadow);
  if (m_quad_vao) gl::DeleteVertexArrays(1, &m_quad_vao);
  release_targets();
  for (program& p : m_lit)
    if (p.id) gl::DeleteProgram(p.id);
  for (program& p : m_lit_shade)
    if (p.id) gl::DeleteProgram(p.id);
}

bool world_renderer::build_programs() {
  for (int variant = 0; variant < 8; ++variant) {
    std::string defines;
    if (variant & textured_variant) defines += "#define TEXTURED 1\n";
    if (variant & shadowed_variant) defines += "#define SHADOWED 1\n";
    if (variant & 4) defines += "#define STILL_SHADE 1\n";
    program& lit = variant & 4 ? m_lit_shade[variant & 3] : m_lit[variant];
    const GLuint p = link(lit_vertex_shader, lit_fragment_shader, m_log, defines);
    if (!p) {
      // Without the shade of the still picture it cannot be kept; frames are drawn in full.
      if (variant & 4) {
        m_still_broken = true;
        continue;
      }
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
  }
  m_depth_program = link(depth_vertex_shader, depth_fragment_shader, m_log);
  m_particle_program = link(particle_vertex_shader, particle_fragment_shader, m_log);
  if (!m_depth_program || !m_particle_program) return false;

  m_depth_mvp = gl::GetUniformLocation(m_depth_program, "u_mvp");
  m_quad_program = link(quad_vertex_shader, copy_fragment_shader, m_log);
  if (!m_quad_program) return false;
  // Without it every frame is drawn in full, as it always could be.
  m_depth_copy_program = link(quad_vertex_shader, depth_copy_fragment_shader, m_log);
  if (m_depth_copy_program) {
    gl::UseProgram(m_depth_copy_program);
    gl::Uniform1i(gl::GetUniformLocation(m_depth_copy_program, "u_depth"), 0);
  } else {
    m_still_broken = true;
  }
  m_reshade_program = link(quad_vertex_shader, reshade_fragment_shader, m_log);
  if (m_reshade_program) {
    const GLuint p = m_reshade_program;
    const auto u = [p](const char* name) { return gl::GetUniformLocation(p, name); };
    gl::UseProgram(p);
    gl::Uniform1i(u("u_depth"), 0);
    gl::Uniform1i(u("u_shade"), 1);
    gl::Uniform1i(u("u_shadow_all"), 2);
    gl::Uniform1i(u("u_shadow_still"), 3);
    m_reshade.to_world = u("u_to_world");
    m_reshade.viewport = u("u_viewport");
    m_reshade.shadow_matrix = u("u_shadow_matrix");
    m_reshade.normal_offset = u("u_normal_offset");
    m_reshade.shadow_texel = u("u_shadow_texel");
    m_reshade.eye = u("u_eye");
  } else {
    m_still_broken = true;
  }
  m_blob_program = link(quad_vertex_shader, blob_fragment_shader, m_log);
  if (m_blob_program) {
    const GLuint p = m_blob_program;
    const auto u = [p](const char* name) { return gl::GetUniformLocation(p, name); };
    gl::UseProgram(p);
    gl::Uniform1i(u("u_depth"), 0);
    gl::Uniform1i(u("u_shade"), 1);
    m_blob.to_world = u("u_to_world");
    m_blob.viewport = u("u_viewport");
    m_blob.blobs = u("u_blobs");
    m_blob.count = u("u_count");
  }
  gl::UseProgram(m_quad_program);
  gl::Uniform1i(gl::GetUniformLocation(m_quad_program, "u_picture"), 0);
  gl::GenVertexArrays(1, &m_quad_vao);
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

bool world_renderer::build_shadow_map(int size) {
  // The map with every caster, and the still casters' own, kept for the still picture.
  for (GLuint* texture : {&m_shadow_texture, &m_still_shadow}) {
    gl::GenTextures(1, texture);
    gl::BindTexture(GL_TEXTURE_2D, *texture);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT,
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
  gl::GenFramebuffers(1, &m_shadow_fbo);
  gl::BindFramebuffer(GL_FRAMEBUFFER, m_shadow_fbo);
  gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_shadow_texture, 0);
  const GLenum none = GL_NONE;
  gl::DrawBuffers(1, &none);
  gl::ReadBuffer(GL_NONE);
  const GLenum status = gl::CheckFramebufferStatus(GL_FRAMEBUFFER);
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    m_log("The shadow map couldn't be made (framebuffer status " + std::to_string(status) + ")");
    return false;
  }
  m_shadow_size = size;
  return true;
}

void world_renderer::invalidate() {
  m_invalidated = true;
  m_kept_movers.clear();
  m_shadow_valid = false;
  m_still_valid = false;
  m_still_last = {};
}

const world_renderer::gpu_mesh* world_renderer::upload(const std::shared_ptr<const mesh_data>& m) {
  auto [it, fresh] = m_meshes.try_emplace(m.get());
  gpu_mesh& g = it->second;
  if (!fresh && g.source.lock() == m) return &g;
  // A new mesh, or a new one at the address of one that died since the last sweep.
  if (!g.vao) {
    gl::GenVertexArrays(1, &g.vao);
    gl::GenBuffers(1, &g.vbo);
    gl::GenBuffers(1, &g.ibo);
  }
  g.source = m;
  g.generation = ++m_uploads;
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
  // As the mesh holds them: its maker shares the vertices of a flat face between its
  // triangles (mesh_data::merge_identical_vertices), so the card shades each corner once.
  gl::BufferData(GL_ARRAY_BUFFER, m->vertices.size() * sizeof(mesh_vertex), m->vertices.data(),
                 GL_STATIC_DRAW);
  gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, m->indices.size() * sizeof(std::uint32_t),
                 m->indices.data(), GL_STATIC_DRAW);
  gl::VertexAttribPointer(a_position, 3, GL_FLOAT, GL_FALSE, sizeof(mesh_vertex),
                          at(offsetof(mesh_vertex, position)));
  gl::VertexAttribPointer(a_normal, 3, GL_FLOAT, GL_FALSE, sizeof(mesh_vertex),
                          at(offsetof(mesh_vertex, normal)));
  gl::VertexAttribPointer(a_color, 4, GL_FLOAT, GL_FALSE, sizeof(mesh_vertex),
                          at(offsetof(mesh_vertex, color)));
  gl::VertexAttribPointer(a_uv, 2, GL_FLOAT, GL_FALSE, sizeof(mesh_vertex),
                          at(offsetof(mesh_vertex, uv)));
  for (GLuint a : {a_position, a_normal, a_color, a_uv}) gl::EnableVertexAttribArray(a);
  gl::BindVertexArray(0);
  return &g;
}

void world_renderer::evict_dead_meshes() {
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

void world_renderer::gather(const object& o, const glm::mat4& parent, bool& light_found,
                            const void* blob_owner) {
  if (!o.active_self() || o.destroy_pending()) return;
  for (const auto& c : o.components())
    if (c->enabled && dynamic_cast<const blob_shadow*>(c.get())) blob_owner = &o;
  // The same product as object::world_matrix, built once down the tree instead of once
  // per object up its chain of parents.
  const glm::mat4 world = parent * o.local_matrix();
  for (const auto& c : o.components()) {
    if (!c->enabled) continue;
    if (const auto* d = dynamic_cast<const mesh_display*>(c.get())) {
      if (!d->mesh || d->mesh->indices.empty()) continue;
      const gpu_mesh* g = upload(small_on_screen(*d->mesh, world) ? d->mesh->far_copy : d->mesh);
      const auto& proxy = d->mesh->shadow_proxy;
      const gpu_mesh* caster =
          proxy && !proxy->indices.empty() && d->mat.casts_shadow ? upload(proxy) : g;
      GLuint texture = 0;
      if (!d->mat.texture.empty())
        if (const gl_texture* t = m_sprites.get(d->mat.texture)) texture = t->id;
      m_frame.items.push_back({g, g->generation, caster, world, d->mat.tint, texture,
                               d->mat.emission, d->mat.lit, d->mat.casts_shadow,
                               d->mat.transparent});
      m_frame.items.back().source = d;
      m_frame.items.back().rim = d->mat.rim;
      m_frame.items.back().blob = blob_owner;
    } else if (const auto* p = dynamic_cast<const particle_emitter*>(c.get())) {
      for (const auto& q : p->particles()) {
        const glm::vec4 col = particle_emitter::color_of(q);
        if (col.a <= 0.0f || q.size <= 0.0f) continue;
        const glm::vec3 r = m_camera_right * q.size, u = m_camera_up * q.size;
        const auto corner = [&](float x, float y) {
          const glm::vec3 v = q.position + r * x + u * y;
          m_particles.push_back({v.x, v.y, v.z, col.r, col.g, col.b, col.a, x, y});
        };
        corner(-1, -1);
        corner(1, -1);
        corner(1, 1);
        corner(-1, -1);
        corner(1, 1);
        corner(-1, 1);
      }
    } else if (const auto* l = dynamic_cast<const directional_light*>(c.get()); l && !light_found) {
      light_found = true;
      light_state& s = m_frame.look.light;
      s.direction = safe_normalise(l->direction, {0.0f, -1.0f, 0.0f});
      s.color = l->color * l->intensity;
      s.sky = l->sky_ambient;
      s.ground = l->ground_ambient;
      s.shadows = l->shadows && l->shadow_extent > 0.0f;
      s.shadow_extent = l->shadow_extent;
      s.shadow_centre = l->shadow_centre;
    }
  }
  for (const object* child : o.children()) gather(*child, world, light_found, blob_owner);
}

bool world_renderer::small_on_screen(const mesh_data& m, const glm::mat4& world) const {
  if (!m.far_copy) return false;
  // The box's diagonal, placed, as pixels of the viewport's height at its centre's distance.
  const glm::vec3 half = (m.bounds_max - m.bounds_min) * 0.5f;
  const glm::vec3 centre = glm::vec3(world * glm::vec4((m.bounds_min + m.bounds_max) * 0.5f, 1.0f));
  const float reach = glm::length(glm::vec3(world[0]) * half.x + glm::vec3(world[1]) * half.y +
                                  glm::vec3(world[2]) * half.z);
  const glm::mat4& proj = m_frame.look.projection;
  const bool perspective = proj[2][3] != 0.0f;
  const float distance = perspective ? glm::length(centre - m_eye) : 1.0f;
  if (distance <= 1e-4f) return false;
  const float pixels = 2.0f * reach * std::abs(proj[1][1]) / distance * 0.5f *
                       static_cast<float>(m_frame.look.viewport.w);
  return pixels < far_copy_pixels;
}

void world_renderer::cull() {
  const light_state& l = m_frame.look.light;
  if (l.shadows) {
    // An orthographic box around the shadow centre, seen from the light.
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
  // What lies wholly outside the view, and outside the shadow map's box, is left out before
  // the frames are compared: it changes nothing on screen, so its moving (the waiting
  // characters of the winner stage, say) neither costs its triangles nor forces a redraw.
  const clip_planes view = planes_of(m_frame.look.projection * m_frame.look.view);
  const clip_planes light = planes_of(m_light_view_proj);
  // The map's box may hold a piece of something in view and still not be in view itself
  // (the table under the board, from the winner stage): then nothing seen takes a shadow.
  bool box_seen = l.shadows;
  if (box_seen) {
    const glm::mat4 to_world = glm::inverse(m_light_view_proj);
    glm::vec3 corners[8];
    for (int i = 0; i < 8; ++i) {
      const glm::vec4 c = to_world * glm::vec4(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f,
                                               i & 4 ? 1.0f : -1.0f, 1.0f);
      corners[i] = glm::vec3(c) / c.w;
    }
    for (const glm::vec4& p : view.plane)
      if (std::all_of(std::begin(corners), std::end(corners),
                      [&](const glm::vec3& c) { return glm::dot(glm::vec3(p), c) + p.w < 0.0f; }))
        box_seen = false;
  }
  m_frame.look.shadow_seen = false;
  std::erase_if(m_frame.items, [&](draw_item& it) {
    const gpu_mesh& g = *it.mesh;
    it.in_view = !outside(view, it.model, g.centre, g.half_extent);
    const bool in_box = l.shadows && !outside(light, it.model, g.centre, g.half_extent);
    it.in_shadow = in_box && it.casts_shadow && !it.transparent;
    // A surface wholly outside the box looks the shadow up only where the map says "sun",
    // so it is drawn without the lookups; unlit ones take no shadow at all.
    it.receives_shadow = box_seen && in_box && it.in_view && it.lit;
    m_frame.look.shadow_seen = m_frame.look.shadow_seen || it.receives_shadow;
    return !it.in_view && !it.in_shadow;
  });
}

bool world_renderer::prepare(engine& e, const letterbox& box, int drawable_height) {
  std::swap(m_previous, m_frame);
  m_frame.items.clear();
  m_particles.clear();
  m_frame.has_camera = false;
  m_frame.look.light = {};
  evict_dead_meshes();

  const camera* cam = ready() ? camera::main_camera(e) : nullptr;
  if (cam) {
    m_frame.has_camera = true;
    // GL counts y upward from the bottom; the letterbox offset is from the top.
    const glm::vec2 origin{box.offset.x, drawable_height - box.offset.y - box.extent.y};
    m_frame.canvas = {static_cast<int>(origin.x), static_cast<int>(origin.y),
                      static_cast<int>(box.extent.x), static_cast<int>(box.extent.y)};
    const glm::vec4 v = glm::clamp(cam->viewport, 0.0f, 1.0f);
    const glm::vec2 lo = glm::round(origin + glm::vec2(v.x, v.y) * box.extent);
    const glm::vec2 hi =
        glm::round(origin + glm::min(glm::vec2(v.x + v.z, v.y + v.w), 1.0f) * box.extent);
    m_frame.look.viewport = {static_cast<int>(lo.x), static_cast<int>(lo.y),
                             static_cast<int>(hi.x - lo.x), static_cast<int>(hi.y - lo.y)};
    m_frame.look.clear_color = cam->clear_color;
    m_frame.look.view = cam->view_matrix();
    m_frame.look.projection = cam->projection_matrix();
    const glm::mat4 to_world = glm::inverse(m_frame.look.view);
    m_camera_right = glm::vec3(to_world[0]);
    m_camera_up = glm::vec3(to_world[1]);
    m_eye = glm::vec3(to_world[3]);

    bool light_found = false;
    for (const object* root : e.current_scene().roots())
      gather(*root, glm::mat4(1.0f), light_found);
    for (const object* root : e.persistent_scene().roots())
      gather(*root, glm::mat4(1.0f), light_found);
    if (!light_found) {
      // A soft light from above and a little behind the camera, without shadows.
      m_frame.look.light.direction = glm::normalize(glm::vec3(0.3f, -1.0f, 0.2f));
      m_frame.look.light.color = glm::vec3(0.8f);
      m_frame.look.light.shadows = false;
    }
    cull();
    track_still();
  }
  // Live particles move every frame, so a frame with any is always new.
  const bool changed = m_invalidated || !m_particles.empty() || !(m_frame == m_previous);
  m_invalidated = false;
  if (m_frame.has_camera && !m_frame.look.light.shadows) m_shadow_valid = false;
  return changed;
}

void world_renderer::track_still() {
  ++m_frame_number;
  for (draw_item& it : m_frame.items) {
    auto [entry, fresh] = m_still_entries.try_emplace(it.source);
    still_entry& e = entry->second;
    if (fresh || !(e.item == it)) {
      e.item = it;
      e.frames = 0;
    } else if (e.frames < still_frames) {
      ++e.frames;
    }
    e.seen = m_frame_number;
    // Transparent meshes blend over what lies behind them, movers included: never kept.
    it.still = e.frames >= still_frames && !it.transparent;
  }
  std::erase_if(m_still_entries, [&](const auto& kv) { return kv.second.seen != m_frame_number; });
}

world_renderer::still_layer world_renderer::current_still_layer() const {
  still_layer s{m_frame.look, {}};
  for (const draw_item& it : m_frame.items)
    if (it.still) s.items.push_back(it);
  return s;
}

glm::ivec4 world_renderer::light_rect(const draw_item& it) const {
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
  const float size = static_cast<float>(m_shadow_size);
  const auto texel = [&](float t, float round) {
    return static_cast<int>(std::clamp(round + t * size, 0.0f, size));
  };
  return {texel(lo.x, -2.0f), texel(lo.y, -2.0f), texel(hi.x, 3.0f), texel(hi.y, 3.0f)};
}

void world_renderer::draw_shadow_map(const glm::mat4& light_view_proj, bool still_only,
                                     const glm::ivec4* region) {
  gl::BindFramebuffer(GL_FRAMEBUFFER, m_shadow_fbo);
  gl::Viewport(0, 0, m_shadow_size, m_shadow_size);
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
  ++m_shadow_redraws;
  m_shadow_triangles = 0;
  for (const draw_item& it : m_frame.items) {
    if (!it.in_shadow || (still_only && !it.still)) continue;
    if (region && !overlaps(light_rect(it), *region)) continue;
    m_shadow_triangles += static_cast<std::size_t>(it.caster->index_count) / 3;
    const glm::mat4 mvp = light_view_proj * it.model;
    gl::UniformMatrix4fv(m_depth_mvp, 1, GL_FALSE, glm::value_ptr(mvp));
    gl::BindVertexArray(it.caster->vao);
    gl::DrawElements(GL_TRIANGLES, it.caster->index_count, GL_UNSIGNED_INT, nullptr);
  }
  gl::Disable(GL_POLYGON_OFFSET_FILL);
  gl::Disable(GL_SCISSOR_TEST);
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
}

void world_renderer::draw_items(bool transparent, part which, const glm::mat4& view_proj,
                                const glm::mat4& shadow_matrix, const glm::vec3& eye, bool shadowed,
                                const glm::ivec4* within) {
  std::vector<std::size_t> order;
  std::vector<float> depth(m_frame.items.size());
  for (std::size_t i = 0; i < m_frame.items.size(); ++i) {
    const draw_item& it = m_frame.items[i];
    if (it.transparent != transparent || !it.in_view) continue;
    if ((which == part::still && !it.still) || (which == part::moving && it.still)) continue;
    if (within && !overlaps(item_rect(it, view_proj), *within)) continue;
    order.push_back(i);
    depth[i] = (m_frame.look.view * it.model[3]).z;
  }
  if (order.empty()) return;
  // Opaque meshes go near to far, so the depth test spares the shading of what is hidden;
  // transparent ones far to near, so each blends over what lies behind it.
  // The wide surfaces (board, frame, table) go after everything that stands on them, so
  // the depth test spares their shading under the characters and the dice.
  const auto wide = [&](std::size_t i) {
    const glm::vec3& h = m_frame.items[i].mesh->half_extent;
    return !transparent && std::max(h.x, h.z) > 8.0f;
  };
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (wide(a) != wide(b)) return wide(b);
    return transparent ? depth[a] > depth[b] : depth[a] < depth[b];
  });
  draw_list(order, transparent, view_proj, shadow_matrix, eye, shadowed);
}

void world_renderer::draw_list(const std::vector<std::size_t>& order, bool transparent,
                               const glm::mat4& view_proj, const glm::mat4& shadow_matrix,
                               const glm::vec3& eye, bool shadowed) {
  const light_state& l = m_frame.look.light;
  const float texel = 1.0f / static_cast<float>(std::max(m_shadow_size, 1));
  // What is the same for every mesh of the pass, set once in each program the pass uses.
  bool prepared[4] = {false, false, false, false};
  const auto use = [&](int variant) -> const program& {
    const program& p = m_lit[variant];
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
    gl::Uniform1i(p.transparent, transparent ? 1 : 0);
    gl::Uniform2f(p.shadow_texel, texel, texel);
    // Two texels of the map, in world units, along the normal.
    gl::Uniform1f(p.normal_offset, shadowed ? l.shadow_extent * 4.0f * texel : 0.0f);
    return p;
  };
  gl::ActiveTexture(GL_TEXTURE1);
  gl::BindTexture(GL_TEXTURE_2D, m_shadow_texture);
  gl::ActiveTexture(GL_TEXTURE0);

  int current = -1;
  const program* p = nullptr;
  GLuint bound_texture = ~0u;
  for (std::size_t i : order) {
    const draw_item& it = m_frame.items[i];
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
    gl::BindVertexArray(it.mesh->vao);
    gl::DrawElements(GL_TRIANGLES, it.mesh->index_count, GL_UNSIGNED_INT, nullptr);
    ++m_drawn_meshes;
    m_drawn_triangles += static_cast<std::size_t>(it.mesh->index_count) / 3;
  }
}

void world_renderer::draw_particles(const glm::mat4& view_proj) {
  if (m_particles.empty()) return;
  gl::UseProgram(m_particle_program);
  gl::UniformMatrix4fv(m_particle_view_proj, 1, GL_FALSE, glm::value_ptr(view_proj));
  gl::BindVertexArray(m_particle_vao);
  gl::BindBuffer(GL_ARRAY_BUFFER, m_particle_vbo);
  // A fresh store every frame, so the driver never waits for the previous frame's draws.
  gl::BufferData(GL_ARRAY_BUFFER, m_particles.size() * sizeof(particle_vertex), m_particles.data(),
                 GL_STREAM_DRAW);
  gl::Enable(GL_BLEND);
  gl::BlendFunc(GL_ONE, GL_ONE);
  gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(m_particles.size()));
}

void world_renderer::begin_view(GLuint target, bool clear) {
  const glm::ivec4& v = m_frame.look.viewport;
  gl::BindFramebuffer(GL_FRAMEBUFFER, target);
  gl::Viewport(v.x, v.y, v.z, v.w);
  gl::Enable(GL_SCISSOR_TEST);
  gl::Scissor(v.x, v.y, v.z, v.w);
  gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl::DepthMask(GL_TRUE);
  if (clear) {
    const glm::vec4& cc = m_frame.look.clear_color;
    gl::ClearColor(cc.r, cc.g, cc.b, 1.0f);
    gl::ClearDepthf(1.0f);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LEQUAL);
  // The view is left-handed and the meshes' winding is not promised, so both sides of
  // every triangle are drawn; closed meshes hide their far sides by depth anyway.
  gl::Disable(GL_CULL_FACE);
  gl::Disable(GL_BLEND);
}

bool world_renderer::make_targets() {
  const glm::ivec4& v = m_frame.look.viewport;
  const glm::ivec2 size{v.x + v.z, v.y + v.w};
  if (m_still_fbo && size == m_target_size) return true;
  const bool multisampled = !m_no_multisampling;
  if (!m_still_fbo) {
    gl::GenFramebuffers(1, &m_still_fbo);
    gl::GenTextures(1, &m_still_texture);
    gl::GenTextures(1, &m_still_depth);
    gl::GenFramebuffers(1, &m_shade_fbo);
    gl::GenTextures(1, &m_shade_texture);
  }
  if (multisampled && !m_ms_fbo) {
    gl::GenFramebuffers(1, &m_ms_fbo);
    gl::GenRenderbuffers(1, &m_ms_colour);
    gl::GenRenderbuffers(1, &m_ms_depth);
    gl::GenFramebuffers(1, &m_mover_fbo);
    gl::GenTextures(1, &m_mover_texture);
    gl::GenTextures(1, &m_mover_depth);
  }
  bool complete = true;
  if (multisampled) {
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
  // The still world's picture and its depth, what the movers and everything transparent are
  // drawn against without drawing the still meshes again; and its shade. Multisampled, they
  // are resolved into these, and the movers into a picture of their own with its depth, for
  // what is transparent round them; with one sample they are drawn into them straight, the
  // shade over the picture's own depth.
  struct target {
    GLuint fbo, colour, depth;
  };
  std::vector<target> targets{{m_still_fbo, m_still_texture, m_still_depth},
                              {m_shade_fbo, m_shade_texture, multisampled ? 0u : m_still_depth}};
  if (multisampled) targets.push_back({m_mover_fbo, m_mover_texture, m_mover_depth});
  for (const target& t : targets) {
    make_texture(t.colour, false);
    gl::BindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.colour, 0);
    if (t.depth) {
      if (t.fbo != m_shade_fbo) make_texture(t.depth, true);
      gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, t.depth, 0);
    }
    complete = complete && gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  m_still_valid = false;
  if (!complete) {
    release_targets();
    if (multisampled) {
      m_log("The 3D world can't be drawn multisampled here; its edges will be rough");
      m_no_multisampling = true;
      return make_targets();
    }
    m_log("The 3D world's still picture can't be kept here; every frame is drawn in full");
    m_still_broken = true;
    return false;
  }
  m_target_size = size;
  return true;
}

void world_renderer::release_targets() {
  for (GLuint* f : {&m_ms_fbo, &m_mover_fbo, &m_still_fbo, &m_shade_fbo})
    if (*f) gl::DeleteFramebuffers(1, f);
  for (GLuint* r : {&m_ms_colour, &m_ms_depth})
    if (*r) gl::DeleteRenderbuffers(1, r);
  for (GLuint* t :
       {&m_mover_texture, &m_mover_depth, &m_still_texture, &m_still_depth, &m_shade_texture})
    if (*t) gl::DeleteTextures(1, t);
  m_ms_fbo = m_mover_fbo = m_still_fbo = m_shade_fbo = m_ms_colour = m_ms_depth = 0;
  m_mover_texture = m_mover_depth = m_still_texture = m_still_depth = m_shade_texture = 0;
  m_target_size = {0, 0};
  m_still_valid = false;
  m_kept_movers.clear();
}

void world_renderer::resolve(GLuint into, const glm::ivec4& r, GLbitfield what) {
  // A resolve copies into the same rectangle of a target of the same format.
  gl::BindFramebuffer(GL_READ_FRAMEBUFFER, m_ms_fbo);
  gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, into);
  gl::Scissor(r.x, r.y, r.z - r.x, r.w - r.y);
  gl::BlitFramebuffer(r.x, r.y, r.z, r.w, r.x, r.y, r.z, r.w, what, GL_NEAREST);
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
}

void world_renderer::lay_over(GLuint texture, const glm::ivec4& r, bool blend) {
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
  gl::UseProgram(m_quad_program);
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindTexture(GL_TEXTURE_2D, texture);
  gl::BindVertexArray(m_quad_vao);
  gl::DrawArrays(GL_TRIANGLES, 0, 3);
  gl::Disable(GL_BLEND);
  gl::DepthMask(GL_TRUE);
  gl::Enable(GL_DEPTH_TEST);
}

void world_renderer::build_still_picture() {
  const light_state& l = m_frame.look.light;
  const bool shadowed = l.shadows && m_frame.look.shadow_seen;
  // The still world's own shadows only (a mover's would stay behind in the picture), drawn
  // into a map of their own: the picture is drawn with it, the movers' shadows are later
  // taken off the picture by comparing it with the map of every caster, which stays as it is.
  const auto swap_maps = [&] {
    std::swap(m_shadow_texture, m_still_shadow);
    gl::BindFramebuffer(GL_FRAMEBUFFER, m_shadow_fbo);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_shadow_texture,
                             0);
  };
  if (shadowed) {
    swap_maps();
    draw_shadow_map(m_light_view_proj, true);
  }
  m_kept_movers.clear();
  const bool multisampled = !m_no_multisampling;
  begin_view(multisampled ? m_ms_fbo : m_still_fbo, true);
  const glm::mat4 view_proj = m_frame.look.projection * m_frame.look.view;
  const glm::mat4 shadow_matrix = l.shadows ? m_shadow_matrix : glm::mat4(1.0f);
  draw_items(false, part::still, view_proj, shadow_matrix, m_eye, l.shadows);
  const glm::ivec4& v = m_frame.look.viewport;
  const glm::ivec4 whole{v.x, v.y, v.x + v.z, v.y + v.w};
  if (multisampled) resolve(m_still_fbo, whole, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (shadowed) {
    // Then, in the same target over the same depth, what the surfaces that take shadows show
    // in full shadow; the rest stays clear, as taking none.
    begin_view(multisampled ? m_ms_fbo : m_shade_fbo, false);
    gl::ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gl::Clear(GL_COLOR_BUFFER_BIT);
    gl::DepthMask(GL_FALSE);
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < m_frame.items.size(); ++i) {
      const draw_item& it = m_frame.items[i];
      if (it.still && it.in_view && it.receives_shadow && !it.transparent) order.push_back(i);
    }
    std::swap(m_lit, m_lit_shade);
    draw_list(order, false, view_proj, shadow_matrix, m_eye, true);
    std::swap(m_lit, m_lit_shade);
    gl::DepthMask(GL_TRUE);
    if (multisampled) resolve(m_shade_fbo, whole);
    swap_maps();
  }
  ++m_still_builds;
}

void world_renderer::restore_still_picture() {
  const glm::ivec4& v = m_frame.look.viewport;
  gl::BindFramebuffer(GL_READ_FRAMEBUFFER, m_still_fbo);
  gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  gl::Scissor(v.x, v.y, v.z, v.w);
  gl::BlitFramebuffer(v.x, v.y, v.x + v.z, v.y + v.w, v.x, v.y, v.x + v.z, v.y + v.w,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
}

void world_renderer::lay_depth(GLuint texture, const glm::ivec4& r) {
  gl::Scissor(r.x, r.y, r.z - r.x, r.w - r.y);
  gl::ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  // Depth is only written where the test runs; it passes everywhere here.
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_ALWAYS);
  gl::DepthMask(GL_TRUE);
  gl::UseProgram(m_depth_copy_program);
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindTexture(GL_TEXTURE_2D, texture);
  gl::BindVertexArray(m_quad_vao);
  gl::DrawArrays(GL_TRIANGLES, 0, 3);
  gl::DepthFunc(GL_LEQUAL);
  gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

glm::ivec4 world_renderer::screen_rect(const glm::mat4& view_proj, const glm::vec3* points,
                                       int count) const {
  const glm::ivec4& v = m_frame.look.viewport;
  const glm::ivec4 whole{v.x, v.y, v.x + v.z, v.y + v.w};
  glm::vec2 lo(1e9f), hi(-1e9f);
  for (int i = 0; i < count; ++i) {
    const glm::vec4 c = view_proj * glm::vec4(points[i], 1.0f);
    if (c.w <= 1e-4f) return whole;
    const glm::vec2 ndc = glm::vec2(c) / c.w;
    lo = glm::min(lo, ndc);
    hi = glm::max(hi, ndc);
  }
  // Two pixels more each way for the edge samples.
  const auto to_x = [&](float n) { return v.x + (n * 0.5f + 0.5f) * static_cast<float>(v.z); };
  const auto to_y = [&](float n) { return v.y + (n * 0.5f + 0.5f) * static_cast<float>(v.w); };
  const glm::ivec4 r{
      static_cast<int>(std::floor(to_x(lo.x))) - 2, static_cast<int>(std::floor(to_y(lo.y))) - 2,
      static_cast<int>(std::ceil(to_x(hi.x))) + 2, static_cast<int>(std::ceil(to_y(hi.y))) + 2};
  return {std::max(r.x, whole.x), std::max(r.y, whole.y), std::min(r.z, whole.z),
          std::min(r.w, whole.w)};
}

world_renderer::shadow_rects world_renderer::mover_shadow_reach(const glm::mat4& view_proj) const {
  // The lowest of the still surfaces that take a shadow: a mover's shadow falls no further
  // down than that.
  float ground = std::numeric_limits<float>::max();
  glm::vec3 corners[16];
  for (const draw_item& it : m_frame.items) {
    if (!it.still || !it.in_view || !it.receives_shadow) continue;
    box_corners(it.model, it.mesh->centre, it.mesh->half_extent, 0.0f, corners);
    for (int c = 0; c < 8; ++c) ground = std::min(ground, corners[c].y);
  }
  // Each mover's box, swept along the light down to the ground.
  const glm::vec3 d = m_frame.look.light.direction;
  const float reach = 4.0f * m_frame.look.light.shadow_extent;
  shadow_rects out;
  for (const draw_item& it : m_frame.items) {
    if (it.still || !it.in_shadow) continue;
    box_corners(it.model, it.mesh->centre, it.mesh->half_extent, shadow_margin, corners);
    for (int c = 0; c < 8; ++c) {
      const float t =
          d.y < -0.05f ? std::clamp((corners[c].y - ground) / -d.y, 0.0f, reach) : reach;
      corners[8 + c] = corners[c] + d * t;
    }
    out[it.source] = screen_rect(view_proj, corners, 16);
  }
  return out;
}

void world_renderer::reshade_under_movers(const glm::mat4& view_proj,
                                          const glm::mat4& shadow_matrix, const shadow_rects& reach,
                                          const std::vector<glm::ivec4>* within) {
  // The still surfaces that take a shadow.
  struct receiver {
    std::size_t index;
    glm::ivec4 rect;
  };
  std::vector<receiver> receivers;
  glm::vec3 corners[8];
  for (std::size_t i = 0; i < m_frame.items.size(); ++i) {
    const draw_item& it = m_frame.items[i];
    if (!it.still || !it.in_view || !it.receives_shadow) continue;
    box_corners(it.model, it.mesh->centre, it.mesh->half_extent, 0.0f, corners);
    const glm::ivec4 r = screen_rect(view_proj, corners, 8);
    if (r.z > r.x && r.w > r.y) receivers.push_back({i, r});
  }
  if (receivers.empty()) return;

  std::vector<glm::ivec4> rects;
  for (const auto& [source, r] : reach)
    if (r.z > r.x && r.w > r.y) rects.push_back(r);
  join_overlapping(rects);
  if (within) {
    // Each piece of a shadow's rectangle that lies in one of those: they overlap neither
    // each other nor among themselves, so no pixel is shaded twice.
    std::vector<glm::ivec4> pieces;
    for (const glm::ivec4& r : rects)
      for (const glm::ivec4& w : *within)
        if (overlaps(r, w))
          pieces.push_back(
              {std::max(r.x, w.x), std::max(r.y, w.y), std::min(r.z, w.z), std::min(r.w, w.w)});
    rects = std::move(pieces);
  }
  const light_state& l = m_frame.look.light;
  const float texel = 1.0f / static_cast<float>(std::max(m_shadow_size, 1));
  const glm::ivec4& v = m_frame.look.viewport;
  const glm::mat4 to_world = glm::inverse(view_proj);
  gl::UseProgram(m_reshade_program);
  gl::UniformMatrix4fv(m_reshade.to_world, 1, GL_FALSE, glm::value_ptr(to_world));
  gl::Uniform4f(m_reshade.viewport, static_cast<float>(v.x), static_cast<float>(v.y),
                static_cast<float>(v.z), static_cast<float>(v.w));
  gl::UniformMatrix4fv(m_reshade.shadow_matrix, 1, GL_FALSE, glm::value_ptr(shadow_matrix));
  // As the lit shader looks the map up: two texels of it, in world units, along the normal.
  gl::Uniform1f(m_reshade.normal_offset, l.shadow_extent * 4.0f * texel);
  gl::Uniform2f(m_reshade.shadow_texel, texel, texel);
  gl::Uniform3f(m_reshade.eye, m_eye.x, m_eye.y, m_eye.z);
  const GLuint textures[4] = {m_still_depth, m_shade_texture, m_shadow_texture, m_still_shadow};
  for (GLuint unit = 0; unit < 4; ++unit) {
    gl::ActiveTexture(GL_TEXTURE0 + unit);
    gl::BindTexture(GL_TEXTURE_2D, textures[unit]);
  }
  gl::ActiveTexture(GL_TEXTURE0);
  gl::Disable(GL_DEPTH_TEST);
  gl::Enable(GL_BLEND);
  gl::BlendFunc(GL_ONE, GL_SRC_ALPHA);
  gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  gl::BindVertexArray(m_quad_vao);
  for (const glm::ivec4& r : rects) {
    if (std::none_of(receivers.begin(), receivers.end(),
                     [&](const receiver& c) { return overlaps(r, c.rect); }))
      continue;
    gl::Scissor(r.x, r.y, r.z - r.x, r.w - r.y);
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
  }
  gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl::Disable(GL_BLEND);
  gl::Enable(GL_DEPTH_TEST);
  gl::Scissor(v.x, v.y, v.z, v.w);
}

void world_renderer::draw_movers_smoothed(const glm::mat4& view_proj,
                                          const glm::mat4& shadow_matrix,
                                          const shadow_rects& reach) {
  // Each mover's rectangle on screen.
  struct placed {
    std::size_t index;
    glm::ivec4 rect;
  };
  std::vector<placed> movers;
  std::vector<glm::ivec4> rects;
  glm::vec3 corners[8];
  for (std::size_t i = 0; i < m_frame.items.size(); ++i) {
    const draw_item& it = m_frame.items[i];
    if (it.still || it.transparent || !it.in_view) continue;
    box_corners(it.model, it.mesh->centre, it.mesh->half_extent, 0.0f, corners);
    const glm::ivec4 r = screen_rect(view_proj, corners, 8);
    if (r.z <= r.x || r.w <= r.y) continue;
    movers.push_back({i, r});
    rects.push_back(r);
  }
  join_overlapping(rects);
  if (rects.empty()) {
    m_kept_movers.clear();
    return;
  }
  const light_state& l = m_frame.look.light;

  // A rectangle drawn in an earlier frame with the same movers in it, still as they were,
  // shows the same now, unless a mover that changed elsewhere casts its shadow into it
  // (where it falls now, or fell then): it is kept as the target holds it. The breathing
  // characters of a seat take a new pose a few frames apart, while one walks every frame.
  std::unordered_map<const void*, const draw_item*> kept_items;
  for (const kept_movers& k : m_kept_movers)
    for (const draw_item& it : k.items) kept_items[it.source] = &it;
  std::vector<glm::ivec4> changed_shadows;
  if (l.shadows) {
    // Every mover that casts, in view or not: one out of view may shadow one in it.
    for (const draw_item& it : m_frame.items) {
      const auto now = reach.find(it.source);
      if (now == reach.end()) continue;
      const auto kept = kept_items.find(it.source);
      if (kept != kept_items.end() && *kept->second == it) continue;
      changed_shadows.push_back(now->second);
      if (const auto before = m_mover_shadow_rects.find(it.source);
          before != m_mover_shadow_rects.end())
        changed_shadows.push_back(before->second);
    }
    // A mover gone since casts no shadow now, but did then.
    for (const auto& [source, r] : m_mover_shadow_rects)
      if (!reach.count(source)) changed_shadows.push_back(r);
  }
  std::vector<kept_movers> kept_now;
  std::vector<std::size_t> order;
  begin_view(m_ms_fbo, false);
  // What is drawn again this frame; the kept rectangles' resolved pixels are still right.
  std::optional<glm::ivec4> drawn_box;
  for (const glm::ivec4& r : rects) {
    // Each mover's rectangle lies in exactly one of the joined ones.
    order.clear();
    kept_movers drawn{r, {}};
    for (const placed& m : movers)
      if (overlaps(r, m.rect)) {
        order.push_back(m.index);
        drawn.items.push_back(m_frame.items[m.index]);
      }
    const bool unchanged =
        std::any_of(m_kept_movers.begin(), m_kept_movers.end(),
                    [&](const kept_movers& k) { return k.rect == r && k.items == drawn.items; }) &&
        std::none_of(changed_shadows.begin(), changed_shadows.end(),
                     [&](const glm::ivec4& c) { return overlaps(c, r); });
    kept_now.push_back(std::move(drawn));
    if (unchanged) {
      ++m_kept_rects;
      continue;
    }
    drawn_box = drawn_box ? glm::ivec4{std::min(drawn_box->x, r.x), std::min(drawn_box->y, r.y),
                                       std::max(drawn_box->z, r.z), std::max(drawn_box->w, r.w)}
                          : r;
    gl::Scissor(r.x, r.y, r.z - r.x, r.w - r.y);
    gl::ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gl::Clear(GL_COLOR_BUFFER_BIT);
    // The still world's depth, so that what of it stands in front of a mover (the board's
    // rim, say) hides it.
    lay_depth(m_still_depth, r);
    draw_list(order, false, view_proj, shadow_matrix, m_eye, l.shadows);
  }
  // One resolve for them all: each copy out of a target waits for the drawing into it, so
  // it is done before the window's own drawing, which the rasteriser then does meanwhile.
  if (drawn_box) resolve(m_mover_fbo, *drawn_box, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  m_kept_movers = std::move(kept_now);
  m_mover_shadow_rects = l.shadows ? reach : shadow_rects{};
}

bool world_renderer::caster_close(const draw_item& n, const draw_item& d) const {
  if (n.mesh != d.mesh || n.generation != d.generation || n.source != d.source) return false;
  if (n.model == d.model) return true;
  // Half a texel of the map in world units: a caster that has moved less than that (a
  // character breathing) would move its shadow by less than the filter's soft edge shows.
  const float texel =
      2.0f * m_frame.look.light.shadow_extent / static_cast<float>(std::max(m_shadow_size, 1));
  const float reach = 0.5f * texel;
  glm::vec3 a[8], b[8];
  box_corners(n.model, n.mesh->centre, n.mesh->half_extent, 0.0f, a);
  box_corners(d.model, d.mesh->centre, d.mesh->half_extent, 0.0f, b);
  for (int c = 0; c < 8; ++c)
    if (glm::length(a[c] - b[c]) > reach) return false;
  return true;
}

std::optional<glm::ivec4> world_renderer::moved_casters_region(
    const std::vector<draw_item>& now, std::vector<draw_item>& drawn) const {
  if (now.size() != drawn.size()) return std::nullopt;
  glm::ivec4 region{m_shadow_size, m_shadow_size, 0, 0};
  std::vector<std::size_t> moved;
  for (std::size_t i = 0; i < now.size(); ++i) {
    const draw_item& n = now[i];
    const draw_item& d = drawn[i];
    if (n.mesh != d.mesh || n.caster != d.caster || n.generation != d.generation ||
        n.source != d.source)
      return std::nullopt;
    if (caster_close(n, d)) continue;
    for (const glm::ivec4& r : {light_rect(n), light_rect(d)})
      region = {std::min(region.x, r.x), std::min(region.y, r.y), std::max(region.z, r.z),
                std::max(region.w, r.w)};
    moved.push_back(i);
  }
  // Past a quarter of the map, drawing it all costs about the same.
  const long long area =
      static_cast<long long>(std::max(region.z - region.x, 0)) * std::max(region.w - region.y, 0);
  if (moved.empty() || area * 4 > static_cast<long long>(m_shadow_size) * m_shadow_size)
    return std::nullopt;
  // The map now holds these casters where they are; the others as they were drawn.
  for (std::size_t i : moved) drawn[i] = now[i];
  return region;
}

bool world_renderer::casters_close(const std::vector<draw_item>& now,
                                   const std::vector<draw_item>& drawn) const {
  if (now.size() != drawn.size()) return false;
  for (std::size_t i = 0; i < now.size(); ++i)
    if (!caster_close(now[i], drawn[i])) return false;
  return true;
}

void world_renderer::submit(const std::vector<glm::ivec4>* repair) {
  m_drawn_meshes = 0;
  m_drawn_triangles = 0;
  if (!m_frame.has_camera) {
    // A screen without a world keeps no pictures of one, and the window shows none.
    release_targets();
    m_shown = {};
    return;
  }
  const light_state& l = m_frame.look.light;
  const glm::mat4 shadow_matrix = l.shadows ? m_shadow_matrix : glm::mat4(1.0f);
  const glm::mat4 view_proj = m_frame.look.projection * m_frame.look.view;
  const bool kept_picture = make_targets();
  const bool smoothed = kept_picture && !m_no_multisampling;

  // A still world that looks as it did in the previous frame is kept as a picture; while it
  // changes (the camera flying to the stage, a die coming to rest) frames are drawn in full.
  enum class way { full, build, over_picture } how = way::full;
  still_layer layer = current_still_layer();
  if (kept_picture && !m_still_broken && !layer.items.empty() && layer == m_still_last)
    how = m_still_valid && layer == m_still_kept ? way::over_picture : way::build;
  if (how == way::build) {
    build_still_picture();
    m_still_kept = layer;
    m_still_valid = true;
  }
  m_still_last = std::move(layer);

  // The map is only drawn for a view that shows some of its box (the winner stage, far from
  // the board, does not); its casters are compared all the same when it comes back into view.
  // Drawn straight into the window over the kept picture, movers throw soft discs instead:
  // the map of every caster is only wanted by a frame drawn in full.
  if (l.shadows && m_frame.look.shadow_seen && (smoothed || how == way::full)) {
    std::vector<draw_item> casters;
    for (const draw_item& it : m_frame.items)
      if (it.in_shadow) casters.push_back(it);
    if (!m_shadow_valid || !(l == m_shadow_light) || !casters_close(casters, m_shadow_casters)) {
      // A character walking moves its own shadow only: the map is drawn again round where
      // it was and where it is, when that is a small part of it.
      const std::optional<glm::ivec4> region = m_shadow_valid && l == m_shadow_light
                                                   ? moved_casters_region(casters, m_shadow_casters)
                                                   : std::nullopt;
      if (region) {
        draw_shadow_map(m_light_view_proj, false, &*region);
        ++m_shadow_partial_redraws;
      } else {
        draw_shadow_map(m_light_view_proj, false);
        m_shadow_casters = std::move(casters);
      }
      m_shadow_light = l;
      m_shadow_valid = true;
    }
  }

  if (!smoothed && how != way::full) {
    // With one sample a pixel everything goes straight into the window: the rectangles that
    // changed, over what it holds from the frame before, or all of the view.
    const glm::ivec4& v = m_frame.look.viewport;
    const std::vector<glm::ivec4> whole{{v.x, v.y, v.x + v.z, v.y + v.w}};
    const bool repairing = repair && how == way::over_picture && m_shown.picture == m_still_builds;
    repair_rects(repairing ? *repair : whole, view_proj, shadow_matrix);
    if (repairing) ++m_repaired_frames;
    ++m_still_frames;
    remember_shown(view_proj, true);
    end_frame();
    return;
  }
  remember_shown(view_proj, false);
  const bool transparent_seen =
      !m_particles.empty() ||
      std::any_of(m_frame.items.begin(), m_frame.items.end(),
                  [](const draw_item& it) { return it.transparent && it.in_view; });
  if (how == way::full) {
    // All of it multisampled, then laid over the window whole.
    m_kept_movers.clear();
    begin_view(smoothed ? m_ms_fbo : 0, true);
    draw_items(false, part::all, view_proj, shadow_matrix, m_eye, l.shadows);
  } else {
    // Where each mover's shadow can fall, for the movers' rectangles and the reshading.
    const shadow_rects reach = l.shadows ? mover_shadow_reach(view_proj) : shadow_rects{};
    draw_movers_smoothed(view_proj, shadow_matrix, reach);
    begin_view(0, false);
    restore_still_picture();
    ++m_still_frames;
    if (l.shadows && m_frame.look.shadow_seen)
      reshade_under_movers(view_proj, shadow_matrix, reach);
    for (const kept_movers& k : m_kept_movers) lay_over(m_mover_texture, k.rect, true);
    const glm::ivec4& v = m_frame.look.viewport;
    gl::Scissor(v.x, v.y, v.z, v.w);
    if (transparent_seen) {
      // The depth, so that what is transparent behind the still world or the movers stays
      // behind them; only where something transparent shows.
      std::vector<glm::ivec4> glass;
      glm::vec3 corners[8];
      const glm::ivec4& v = m_frame.look.viewport;
      if (!m_particles.empty()) {
        std::vector<glm::vec3> sparks;
        sparks.reserve(m_particles.size());
        for (const particle_vertex& p : m_particles) sparks.emplace_back(p.x, p.y, p.z);
        glass.push_back(screen_rect(view_proj, sparks.data(), static_cast<int>(sparks.size())));
      }
      for (const draw_item& it : m_frame.items) {
        if (!it.transparent || !it.in_view) continue;
        box_corners(it.model, it.mesh->centre, it.mesh->half_extent, 0.0f, corners);
        glass.push_back(screen_rect(view_proj, corners, 8));
      }
      join_overlapping(glass);
      // The window's depth is only what is laid here: the still world's, and in the
      // movers' rectangles theirs over it.
      for (const glm::ivec4& g : glass) {
        if (g.z <= g.x || g.w <= g.y) continue;
        lay_depth(m_still_depth, g);
        for (const kept_movers& k : m_kept_movers)
          if (const glm::ivec4& r = k.rect; overlaps(g, r))
            lay_depth(m_mover_depth, {std::max(g.x, r.x), std::max(g.y, r.y), std::min(g.z, r.z),
                                      std::min(g.w, r.w)});
      }
      gl::Scissor(v.x, v.y, v.z, v.w);
    }
  }
  if (transparent_seen) {
    gl::DepthMask(GL_FALSE);
    gl::Enable(GL_BLEND);
    gl::BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    draw_items(true, part::all, view_proj, shadow_matrix, m_eye, l.shadows);
    draw_particles(view_proj);
  }
  if (how == way::full && smoothed) {
    const glm::ivec4& v = m_frame.look.viewport;
    const glm::ivec4 whole{v.x, v.y, v.x + v.z, v.y + v.w};
    resolve(m_mover_fbo, whole);
    lay_over(m_mover_texture, whole, false);
  }

  end_frame();
}

void world_renderer::end_frame() {
  // Back to what the UI expects: the window, the canvas rectangle, no depth, depth writes on
  // for the next frame's clear.
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl::BindVertexArray(0);
  gl::DepthMask(GL_TRUE);
  gl::Disable(GL_DEPTH_TEST);
  gl::Disable(GL_BLEND);
  const glm::ivec4& c = m_frame.canvas;
  gl::Viewport(c.x, c.y, c.z, c.w);
  gl::Scissor(c.x, c.y, c.z, c.w);
}

glm::ivec4 world_renderer::item_rect(const draw_item& it, const glm::mat4& view_proj) const {
  glm::vec3 corners[8];
  box_corners(it.model, it.mesh->centre, it.mesh->half_extent, 0.0f, corners);
  return screen_rect(view_proj, corners, 8);
}

glm::ivec4 world_renderer::particles_rect(const glm::mat4& view_proj) const {
  if (m_particles.empty()) return {0, 0, 0, 0};
  std::vector<glm::vec3> sparks;
  sparks.reserve(m_particles.size());
  for (const particle_vertex& p : m_particles) sparks.emplace_back(p.x, p.y, p.z);
  return screen_rect(view_proj, sparks.data(), static_cast<int>(sparks.size()));
}

void world_renderer::remember_shown(const glm::mat4& view_proj, bool from_picture) {
  m_shown.picture = from_picture ? m_still_builds : -1;
  m_shown.viewport = m_frame.look.viewport;
  m_shown.movers.clear();
  if (!from_picture) return;
  for (const draw_item& it : m_frame.items)
    if (!it.still)
      m_shown.movers[it.source] = {it, it.in_view ? item_rect(it, view_proj) : glm::ivec4(0)};
  m_shown.particles = particles_rect(view_proj);
  m_shown.blobs = mover_blobs(view_proj);
}

std::optional<std::vector<glm::ivec4>> world_renderer::damage(
    const std::vector<glm::ivec4>& also) const {
  // Only a frame drawn over the kept picture, as the one before it was, can be repaired.
  if (!m_frame.has_camera || !m_no_multisampling || m_still_broken || !m_still_valid ||
      m_shown.picture != m_still_builds || m_shown.viewport != m_frame.look.viewport)
    return std::nullopt;
  const still_layer layer = current_still_layer();
  if (layer.items.empty() || !(layer == m_still_last) || !(layer == m_still_kept))
    return std::nullopt;
  const glm::mat4 view_proj = m_frame.look.projection * m_frame.look.view;
  std::vector<glm::ivec4> rects = also;
  // Where a mover that changed was and is; one that stayed as it was is drawn again only
  // where another's rectangle reaches it. The still world's light is the kept picture's, so
  // a mover changes nothing else but where its disc falls.
  std::unordered_map<const void*, bool> present;
  for (const draw_item& it : m_frame.items) {
    if (it.still) continue;
    present[it.source] = true;
    const auto was = m_shown.movers.find(it.source);
    if (was != m_shown.movers.end() && was->second.item == it) continue;
    if (it.in_view) rects.push_back(item_rect(it, view_proj));
    if (was != m_shown.movers.end()) rects.push_back(was->second.rect);
  }
  for (const auto& [source, was] : m_shown.movers)
    if (!present.count(source)) rects.push_back(was.rect);
  // A disc that moved takes its object's meshes with it, as they were and are.
  const blob_map blobs = mover_blobs(view_proj);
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
    for (const draw_item& it : m_frame.items)
      if (!it.still && it.in_view && it.blob && moved_blobs.count(it.blob))
        rects.push_back(item_rect(it, view_proj));
    for (const auto& [source, was] : m_shown.movers)
      if (was.item.blob && moved_blobs.count(was.item.blob)) rects.push_back(was.rect);
  }
  rects.push_back(m_shown.particles);
  rects.push_back(particles_rect(view_proj));
  std::erase_if(rects, [](const glm::ivec4& r) { return r.z <= r.x || r.w <= r.y; });
  // The maps above are keyed by address, so their order changes from run to run; sorted, the
  // same frame is repaired in the same rectangles every time.
  std::sort(rects.begin(), rects.end(), [](const glm::ivec4& p, const glm::ivec4& q) {
    return std::tie(p.x, p.y, p.z, p.w) < std::tie(q.x, q.y, q.z, q.w);
  });
  join_overlapping(rects);
  // Every rectangle is one more pass of each mover in it: past a few, those that cost the
  // least area to join are joined.
  const auto area = [](const glm::ivec4& r) {
    return static_cast<long long>(r.z - r.x) * (r.w - r.y);
  };
  while (rects.size() > most_repair_rects) {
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

void world_renderer::repair_rects(const std::vector<glm::ivec4>& wanted, const glm::mat4& view_proj,
                                  const glm::mat4& shadow_matrix) {
  const glm::ivec4& v = m_frame.look.viewport;
  std::vector<glm::ivec4> rects;
  for (const glm::ivec4& r : wanted) {
    const glm::ivec4 c{std::max(r.x, v.x), std::max(r.y, v.y), std::min(r.z, v.x + v.z),
                       std::min(r.w, v.y + v.w)};
    if (c.z > c.x && c.w > c.y) rects.push_back(c);
  }
  begin_view(0, false);
  // The still world back, its colours copied and its depth laid, so that what moves meets it
  // as if it had been drawn again.
  gl::BindFramebuffer(GL_READ_FRAMEBUFFER, m_still_fbo);
  for (const glm::ivec4& r : rects) {
    gl::Scissor(r.x, r.y, r.z - r.x, r.w - r.y);
    gl::BlitFramebuffer(r.x, r.y, r.z, r.w, r.x, r.y, r.z, r.w, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  gl::BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  for (const glm::ivec4& r : rects) lay_depth(m_still_depth, r);
  const light_state& l = m_frame.look.light;
  draw_blobs(mover_blobs(view_proj), rects, view_proj);
  // The movers take the still world's shadows only, from its own map.
  std::swap(m_shadow_texture, m_still_shadow);
  for (const glm::ivec4& r : rects) {
    gl::Scissor(r.x, r.y, r.z - r.x, r.w - r.y);
    draw_items(false, part::moving, view_proj, shadow_matrix, m_eye, l.shadows, &r);
  }
  const glm::ivec4 sparks = particles_rect(view_proj);
  gl::DepthMask(GL_FALSE);
  for (const glm::ivec4& r : rects) {
    gl::Scissor(r.x, r.y, r.z - r.x, r.w - r.y);
    gl::Enable(GL_BLEND);
    gl::BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    draw_items(true, part::all, view_proj, shadow_matrix, m_eye, l.shadows, &r);
    if (overlaps(sparks, r)) draw_particles(view_proj);
  }
  std::swap(m_shadow_texture, m_still_shadow);
  gl::DepthMask(GL_TRUE);
  gl::Disable(GL_BLEND);
}

world_renderer::blob_map world_renderer::mover_blobs(const glm::mat4& view_proj) const {
  blob_map out;
  const light_state& l = m_frame.look.light;
  if (!l.shadows || !m_frame.look.shadow_seen || !m_blob_program) return out;
  // The lowest of the still surfaces that take a shadow: no disc falls further down.
  float ground = std::numeric_limits<float>::max();
  glm::vec3 corners[8];
  for (const draw_item& it : m_frame.items) {
    if (!it.still || !it.in_view || !it.receives_shadow) continue;
    box_corners(it.model, it.mesh->centre, it.mesh->half_extent, 0.0f, corners);
    for (const glm::vec3& c : corners) ground = std::min(ground, c.y);
  }
  if (ground == std::numeric_limits<float>::max()) return out;
  // Each object's moving meshes' boxes together.
  std::unordered_map<const void*, std::pair<glm::vec3, glm::vec3>> boxes;
  for (const draw_item& it : m_frame.items) {
    if (it.still || !it.blob || it.transparent || !it.casts_shadow) continue;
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
    b.rect = screen_rect(view_proj, column, 8);
    if (b.rect.z > b.rect.x && b.rect.w > b.rect.y) out[owner] = b;
  }
  return out;
}

void world_renderer::draw_blobs(const blob_map& blobs, const std::vector<glm::ivec4>& rects,
                                const glm::mat4& view_proj) {
  if (blobs.empty()) return;
  const glm::ivec4& v = m_frame.look.viewport;
  const glm::mat4 to_world = glm::inverse(view_proj);
  gl::UseProgram(m_blob_program);
  gl::UniformMatrix4fv(m_blob.to_world, 1, GL_FALSE, glm::value_ptr(to_world));
  gl::Uniform4f(m_blob.viewport, static_cast<float>(v.x), static_cast<float>(v.y),
                static_cast<float>(v.z), static_cast<float>(v.w));
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindTexture(GL_TEXTURE_2D, m_still_depth);
  gl::ActiveTexture(GL_TEXTURE1);
  gl::BindTexture(GL_TEXTURE_2D, m_shade_texture);
  gl::ActiveTexture(GL_TEXTURE0);
  gl::Disable(GL_DEPTH_TEST);
  gl::Enable(GL_BLEND);
  gl::BlendFunc(GL_ONE, GL_SRC_ALPHA);
  gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  gl::BindVertexArray(m_quad_vao);
  constexpr std::size_t most = 32;
  for (const glm::ivec4& r : rects) {
    // The discs reaching this rectangle, as many at a time as the shader takes (a match's
    // 16 characters and 4 dice in one): a pixel under two groups is darkened by each in
    // turn, rounded in between, so a rectangle drawn again must take them as the whole
    // view does.
    std::vector<glm::vec4> reaching;
    for (const auto& [owner, b] : blobs)
      if (overlaps(b.rect, r)) reaching.emplace_back(b.foot, b.radius);
    // The map's order follows addresses, which change from run to run; the shader's sum of
    // the discs rounds by its order, so they go in sorted, the same way in every frame.
    std::sort(reaching.begin(), reaching.end(), [](const glm::vec4& p, const glm::vec4& q) {
      return std::tie(p.x, p.y, p.z, p.w) < std::tie(q.x, q.y, q.z, q.w);
    });
    gl::Scissor(r.x, r.y, r.z - r.x, r.w - r.y);
    for (std::size_t first = 0; first < reaching.size(); first += most) {
      const auto count = static_cast<GLsizei>(std::min(most, reaching.size() - first));
      gl::Uniform4fv(m_blob.blobs, count, glm::value_ptr(reaching[first]));
      gl::Uniform1i(m_blob.count, count);
      gl::DrawArrays(GL_TRIANGLES, 0, 3);
    }
  }
  gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl::Disable(GL_BLEND);
  gl::Enable(GL_DEPTH_TEST);
}

}  // namespace platform
