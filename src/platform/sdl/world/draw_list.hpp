#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "platform/sdl/gl_api.hpp"
#include "platform/sdl/letterbox.hpp"

namespace platform {
class camera;
class object;
struct mesh_data;
class sprite_cache;
}  // namespace platform

namespace platform::world {

struct gpu_mesh;
class gpu_meshes;

// One mesh display to draw, as the frame saw it.
struct draw_item {
  const gpu_mesh* mesh;
  std::uint32_t generation;
  // What it draws into the shadow map: its mesh's coarser stand-in, or the mesh itself.
  const gpu_mesh* caster;
  glm::mat4 model;
  glm::vec4 tint;
  GLuint texture;
  float emission;
  bool lit, casts_shadow, transparent;
  float rim = 0.0f;
  // The art's sort key (material::sort_key): opaque meshes are drawn by ascending key.
  int sort_key = 0;
  // Whether any of it lies in the camera's view, in the shadow map's box as a caster, and
  // in that box as a surface in view that takes the shadow (a shadow receiver).
  bool in_view = true, in_shadow = false, receives_shadow = false;
  // The display it comes from, to follow it from frame to frame.
  const void* source = nullptr;
  // Whether it belongs to the static layer (see static_layer.hpp). Not part of the
  // comparison: joining the static layer changes nothing on screen.
  bool is_static = false;
  // The object whose soft disc stands for its shadow while it moves (blob_shadow), if any.
  const void* blob = nullptr;
  // Drawn with its back faces (material::two_sided).
  bool two_sided = false;
  bool operator==(const draw_item& o) const {
    return mesh == o.mesh && generation == o.generation && model == o.model && tint == o.tint &&
           texture == o.texture && emission == o.emission && rim == o.rim && lit == o.lit &&
           two_sided == o.two_sided && casts_shadow == o.casts_shadow &&
           transparent == o.transparent && sort_key == o.sort_key && in_view == o.in_view &&
           in_shadow == o.in_shadow && receives_shadow == o.receives_shadow && source == o.source;
  }
};

struct light_state {
  glm::vec3 direction{0.3f, -1.0f, 0.2f};
  glm::vec3 color{1.0f};
  glm::vec3 sky{0.45f, 0.5f, 0.6f};
  glm::vec3 ground{0.25f, 0.22f, 0.2f};
  bool shadows = false;
  float shadow_extent = 30.0f;
  glm::vec3 shadow_centre{0.0f};
  bool operator==(const light_state&) const = default;
};

// How the world is looked at and lit: what the static layer's cached picture depends on
// besides the static meshes themselves.
struct view_state {
  glm::ivec4 viewport{0};
  glm::vec4 clear_color{0.0f};
  glm::mat4 view{1.0f};
  glm::mat4 projection{1.0f};
  light_state light;
  // Whether anything in view lies in the shadow map's box; without, the map is not drawn.
  bool shadow_seen = false;
  bool operator==(const view_state&) const = default;
};

// Everything that decides the picture, compared with the previous frame's.
struct frame_state {
  bool has_camera = false;
  glm::ivec4 canvas{0};
  view_state look;
  std::vector<draw_item> items;
  bool operator==(const frame_state&) const = default;
};

// Which of the opaque meshes a pass draws.
enum class part { all, static_only, dynamic_only };

struct particle_vertex {
  float x, y, z;
  float r, g, b, a;
  float u, v;
};

// The frame as gathered on the CPU: what is drawn where, before any GL drawing, so that a
// frame that would show the same picture as the previous one can be skipped.
//
// Level of detail: a mesh with a coarser copy (mesh_data::coarse_copy) is drawn with that copy
// where a unit of it spans few pixels (platform::draws_coarse_copy).
class draw_list {
 public:
  // Starts a new frame; the one before is kept for the comparison.
  void begin_frame();
  // Looks through `cam` into its viewport within the canvas at `box`.
  void set_view(const camera& cam, const letterbox& box, int drawable_height);
  // Adds the meshes, particles and light under `root`; the first light found is the one.
  void gather(const object& root, gpu_meshes& meshes, sprite_cache& sprites, bool& light_found);
  // The light for a scene without one: soft, from above and a little behind, no shadows.
  void use_default_light();
  // Keeps the gathered meshes that show in the view or cast into the shadow map, whose
  // light's view-projection this is, and marks the shadow receivers.
  void cull(const glm::mat4& light_view_proj);
  // Whether the picture differs from the previous frame's.
  bool changed() const { return !m_particles.empty() || !(m_frame == m_previous); }

  // The indices of the meshes to draw in a pass, in drawing order: opaque ones by the art's
  // sort key, then near to far, so that the depth test spares the shading of what is hidden;
  // transparent ones far to near, so that each blends over what lies behind it. `within`,
  // when given, keeps to the meshes whose window rectangle overlaps it.
  std::vector<std::size_t> order(bool transparent, part which,
                                 const glm::ivec4* within = nullptr) const;

  frame_state& frame() { return m_frame; }
  const frame_state& frame() const { return m_frame; }
  const std::vector<particle_vertex>& particles() const { return m_particles; }
  const glm::vec3& eye() const { return m_eye; }
  glm::mat4 view_proj() const { return m_frame.look.projection * m_frame.look.view; }
  // The viewport as a window rectangle (x0, y0, x1, y1).
  glm::ivec4 whole_view() const;

  // The window rectangle (x0, y0, x1, y1) round these world points, the viewport's where
  // some lie behind the camera; empty (x1 <= x0) when wholly off the viewport.
  glm::ivec4 screen_rect(const glm::vec3* points, int count) const;
  // The window rectangle round a mesh display's box, empty when it is off the viewport.
  glm::ivec4 item_rect(const draw_item& it) const;
  // The window rectangle round the live particles (empty without any).
  glm::ivec4 particles_rect() const;

 private:
  void gather_object(const object& o, const glm::mat4& parent, gpu_meshes& meshes,
                     sprite_cache& sprites, bool& light_found, const void* blob_owner);
  // Whether a mesh placed by `world` is so far off in this frame's view that its coarser
  // copy is drawn instead (false for one without; platform::draws_coarse_copy).
  bool use_coarser_copy(const mesh_data& m, const glm::mat4& world) const;

  frame_state m_frame;
  frame_state m_previous;
  std::vector<particle_vertex> m_particles;
  glm::vec3 m_camera_right{1.0f, 0.0f, 0.0f};
  glm::vec3 m_camera_up{0.0f, 1.0f, 0.0f};
  glm::vec3 m_eye{0.0f};
};

// Only the front of a mesh is drawn: its makers wind every triangle counter-clockwise seen
// from outside, by the right-hand rule, and the view, being left-handed, shows those fronts
// clockwise. A mirroring placement (negative determinant) turns them over once more; a
// two-sided item is drawn whole.
void cull_back_faces(const draw_item& it);
// Back to both sides, for the passes that draw screen quads and sparks.
void draw_both_faces();

// Window rectangles (x0, y0, x1, y1) and boxes.
bool overlaps(const glm::ivec4& a, const glm::ivec4& b);
glm::ivec4 bounding(const glm::ivec4& a, const glm::ivec4& b);
// Joins overlapping rectangles until none overlap, so that no pixel is drawn twice.
void join_overlapping(std::vector<glm::ivec4>& rects);
// The eight corners of a box (centre and half sizes in the mesh's space, grown by `margin`)
// placed by `model`.
void box_corners(const glm::mat4& model, const glm::vec3& centre, const glm::vec3& half,
                 float margin, glm::vec3 out[8]);

}  // namespace platform::world
