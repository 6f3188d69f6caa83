#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/mesh.hpp"
#include "platform/sdl/gl_api.hpp"
#include "platform/sdl/letterbox.hpp"
#include "platform/sdl/sprite_cache.hpp"

namespace platform {

class camera;
class directional_light;
class engine;
class object;
class scene;
struct mesh_data;

// Draws the 3D world of the current scene through its main camera: a shadow map from the
// scene's directional light, the opaque meshes lit by that light and a sky/ground ambient,
// the transparent ones back to front over them, then the particles as glowing billboards.
//
// Like the UI renderer, a frame is first gathered on the CPU (what is drawn where) and
// then submitted, so that the caller can skip a frame that would show the same picture.
//
// What stands still (the board, the table, the stage) is drawn once, with its own shadows,
// and kept as a picture, with its depth and what it shows in shadow, while the camera stays
// put; each frame then copies that picture, lays the movers' shadows on it from those, and
// draws over it only what moves.
//
// Where multisampling is cheap (phones), edges are smoothed by it, but only where it is
// drawn: the kept picture is made multisampled once, and each frame only the rectangles
// round the movers are drawn multisampled and laid over the window, which itself has one
// sample a pixel.
//
// Without multisampling (a software rasteriser, where every sample is paid for), everything
// is drawn straight into the window. Where its back buffer keeps the previous frame across
// the swap, a frame only repairs the rectangles where movers were and are: their still
// world copied back from the kept picture, colour and depth, and the movers drawn there.
class world_renderer {
 public:
  using log_fn = std::function<void(const std::string&)>;

  world_renderer(const std::filesystem::path& asset_dir, log_fn log);
  world_renderer(const world_renderer&) = delete;
  world_renderer& operator=(const world_renderer&) = delete;
  ~world_renderer();

  // Whether the shaders and the shadow map were made (false means nothing can be drawn).
  bool ready() const { return m_lit[0].id != 0; }
  // Gathers the frame of the current scene for a drawable of this height with the canvas
  // at `box`. Returns whether the picture differs from the previous frame's.
  bool prepare(engine& e, const letterbox& box, int drawable_height);
  // The gathered frame's viewport in the window (x, y from the bottom left, width, height).
  glm::ivec4 viewport() const { return m_frame.look.viewport; }
  // Whether the gathered frame has a camera, i.e. whether submit draws anything.
  bool has_world() const { return m_frame.has_camera; }
  // Whether the world's picture fills the whole canvas: every pixel of it is then drawn,
  // and what was there before needs no clearing.
  bool fills_canvas() const {
    return m_frame.has_camera && m_frame.look.viewport == m_frame.canvas;
  }
  // Whether edges are smoothed by multisampling; chosen once, before the first frame.
  void set_multisampling(bool on) { m_no_multisampling = !on; }
  // For a window whose back buffer still holds the previous frame drawn: the rectangles of
  // the window (x0, y0, x1, y1, none overlapping) this frame must draw again, those in
  // `also` (the UI's changes) among them; nullopt when the whole view must be drawn.
  std::optional<std::vector<glm::ivec4>> damage(const std::vector<glm::ivec4>& also) const;
  // Draws the gathered frame into the camera's viewport inside the canvas: all of it, or,
  // with `repair` (what damage gave), only those rectangles over what the window holds.
  // Leaves the viewport and scissor on the canvas rectangle, as the UI expects them.
  void submit(const std::vector<glm::ivec4>* repair = nullptr);
  // The next frame is drawn in full, the shadow map included, whatever it shows, and the
  // picture of the still world is made again.
  void invalidate();

  // Figures of the last gathered frame, for measurements.
  std::size_t drawn_meshes() const { return m_drawn_meshes; }
  std::size_t drawn_triangles() const { return m_drawn_triangles; }
  // Triangles of the last redraw of the shadow map, and how many redraws there were.
  std::size_t shadow_triangles() const { return m_shadow_triangles; }
  long long shadow_redraws() const { return m_shadow_redraws; }
  // Of those, how many drew only the region round casters that moved.
  long long shadow_partial_redraws() const { return m_shadow_partial_redraws; }
  // How many times the picture of the still world was made, and how many frames were drawn
  // over it.
  long long still_layer_builds() const { return m_still_builds; }
  long long still_layer_frames() const { return m_still_frames; }
  // How many of the movers' rectangles were shown as drawn in an earlier frame.
  long long kept_mover_rects() const { return m_kept_rects; }
  std::size_t drawn_particles() const { return m_particles.size(); }
  // How many frames repaired rectangles of the window rather than drawing the whole view.
  long long repaired_frames() const { return m_repaired_frames; }

 private:
  // Screen rectangles (x0, y0, x1, y1) by the display they belong to.
  using shadow_rects = std::unordered_map<const void*, glm::ivec4>;
  struct program {
    GLuint id = 0;
    GLint model = -1, normal_matrix = -1, view_proj = -1, shadow_matrix = -1;
    GLint normal_offset = -1, tint = -1, emission = -1, rim = -1, lit = -1;
    GLint transparent = -1, light_dir = -1, light_color = -1;
    GLint sky = -1, ground = -1, eye = -1, shadow_texel = -1;
  };
  // One mesh on the card.
  struct gpu_mesh {
    std::weak_ptr<const mesh_data> source;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei index_count = 0;
    // The box round the vertices, in the mesh's space, for culling.
    glm::vec3 centre{0.0f};
    glm::vec3 half_extent{0.0f};
    // Counts uploads at this address, so a new mesh where a dead one was is told apart.
    std::uint32_t generation = 0;
  };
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
    // Whether any of it lies in the camera's view, in the shadow map's box as a caster, and
    // in that box as a surface in view that takes the shadow.
    bool in_view = true, in_shadow = false, receives_shadow = false;
    // The display it comes from, to follow it from frame to frame.
    const void* source = nullptr;
    // Whether it has looked the same for a while, and so belongs to the still world's
    // picture. Not part of the comparison: becoming still changes nothing on screen.
    bool still = false;
    // The object whose soft disc stands for its shadow while it moves (blob_shadow), if any.
    const void* blob = nullptr;
    bool operator==(const draw_item& o) const {
      return mesh == o.mesh && generation == o.generation && model == o.model && tint == o.tint &&
             texture == o.texture && emission == o.emission && rim == o.rim && lit == o.lit &&
             casts_shadow == o.casts_shadow && transparent == o.transparent &&
             in_view == o.in_view && in_shadow == o.in_shadow &&
             receives_shadow == o.receives_shadow && source == o.source;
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
  // How the world is looked at and lit: what the kept picture of the still world depends
  // on besides the still meshes themselves.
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
  // What the picture of the still world depends on.
  struct still_layer {
    view_state look;
    std::vector<draw_item> items;
    bool operator==(const still_layer&) const = default;
  };
  // How long a display has looked the same.
  struct still_entry {
    draw_item item{};
    int frames = 0;
    std::uint64_t seen = 0;
  };
  // Which of the opaque meshes a pass draws.
  enum class part { all, still, moving };
  struct particle_vertex {
    float x, y, z;
    float r, g, b, a;
    float u, v;
  };

  void gather(const object& o, const glm::mat4& parent, bool& light_found,
              const void* blob_owner = nullptr);
  // Whether a mesh placed by `world` is so small in this frame's view that its coarser copy
  // is drawn instead (false for one without).
  bool small_on_screen(const mesh_data& m, const glm::mat4& world) const;
  // Keeps the gathered meshes that show in the view or cast into the shadow map.
  void cull();
  const gpu_mesh* upload(const std::shared_ptr<const mesh_data>& m);
  void evict_dead_meshes();
  bool build_programs();
  bool build_shadow_map(int size);
  // Draws the casters into the shadow map: all of it, or only the region (x0, y0, x1, y1 in
  // texels) given.
  void draw_shadow_map(const glm::mat4& light_view_proj, bool still_only,
                       const glm::ivec4* region = nullptr);
  // The texels of the map a caster's box covers, with the filter's reach.
  glm::ivec4 light_rect(const draw_item& it) const;
  // Where the casters that moved further than the map shows have been and are, when the
  // rest are the ones the map was drawn for and that region is a small part of the map;
  // `drawn` then takes those casters as they are now.
  std::optional<glm::ivec4> moved_casters_region(const std::vector<draw_item>& now,
                                                 std::vector<draw_item>& drawn) const;
  // Whether the casters are those the shadow map was drawn for, none of them moved by more
  // than the map can show.
  bool casters_close(const std::vector<draw_item>& now, const std::vector<draw_item>& drawn) const;
  // Whether a caster is the one drawn, moved by no more than the map can show.
  bool caster_close(const draw_item& now, const draw_item& drawn) const;
  // Marks the displays that have looked the same for a while.
  void track_still();
  still_layer current_still_layer() const;
  // Binds a target (0 is the window) and sets the camera's viewport and depth state on it.
  void begin_view(GLuint target, bool clear);
  // Makes the multisampled target and the single-sample pictures as large as the window
  // part the viewport reaches; false where the driver has no multisampled target.
  bool make_targets();
  void release_targets();
  // Resolves a rectangle (x0, y0, x1, y1) of the multisampled target into a texture's.
  void resolve(GLuint into, const glm::ivec4& rect, GLbitfield what = GL_COLOR_BUFFER_BIT);
  // Lays a rectangle of a picture over the window (blended: its alpha is coverage).
  void lay_over(GLuint texture, const glm::ivec4& rect, bool blend);
  // Draws the movers multisampled in the rectangles round them and resolves those, to be
  // laid over the window.
  void draw_movers_smoothed(const glm::mat4& view_proj, const glm::mat4& shadow_matrix,
                            const shadow_rects& reach);
  // Draws the still meshes multisampled and keeps the resolved picture, its depth and its
  // shade (what it shows in full shadow), with the still casters' own shadow map.
  void build_still_picture();
  // Copies the kept picture's colours into the window, texel for pixel.
  void restore_still_picture();
  // Lays a depth texture of the window's size (the kept picture's, the movers') into a
  // rectangle (x0, y0, x1, y1) of the bound target.
  void lay_depth(GLuint texture, const glm::ivec4& rect);
  // Lays the movers' shadows on the kept picture where those can fall.
  // `within`, when given, keeps it to those window rectangles (none overlapping).
  void reshade_under_movers(const glm::mat4& view_proj, const glm::mat4& shadow_matrix,
                            const shadow_rects& reach,
                            const std::vector<glm::ivec4>* within = nullptr);
  // The screen rectangle where each mover that casts a shadow (by its display) can darken
  // the still world: its box swept along the light down to the lowest surface taking it.
  shadow_rects mover_shadow_reach(const glm::mat4& view_proj) const;
  // `within`, when given, keeps to the meshes whose window rectangle overlaps it.
  void draw_items(bool transparent, part which, const glm::mat4& view_proj,
                  const glm::mat4& shadow_matrix, const glm::vec3& eye, bool shadowed,
                  const glm::ivec4* within = nullptr);
  void draw_list(const std::vector<std::size_t>& order, bool transparent,
                 const glm::mat4& view_proj, const glm::mat4& shadow_matrix, const glm::vec3& eye,
                 bool shadowed);
  // The window rectangle (x0, y0, x1, y1) round these world points, the viewport's where
  // some lie behind the camera; empty (x1 <= x0) when wholly off the viewport.
  glm::ivec4 screen_rect(const glm::mat4& view_proj, const glm::vec3* points, int count) const;
  void draw_particles(const glm::mat4& view_proj);
  // The window rectangle round a mesh display's box, empty when it is off the viewport.
  glm::ivec4 item_rect(const draw_item& it, const glm::mat4& view_proj) const;
  // The window rectangle round the live particles (empty without any).
  glm::ivec4 particles_rect(const glm::mat4& view_proj) const;
  // Draws the frame into those rectangles of the window over what it holds: the still
  // world copied back from the kept picture, then what moves, as a whole frame would.
  void repair_rects(const std::vector<glm::ivec4>& rects, const glm::mat4& view_proj,
                    const glm::mat4& shadow_matrix);
  // Notes what the window now shows, for the next frame's damage; `from_picture` says it
  // was drawn over the kept picture, which a repair builds on.
  void remember_shown(const glm::mat4& view_proj, bool from_picture);
  // Leaves the GL as the UI expects it after the world.
  void end_frame();
  // The soft disc under a moving object with a blob_shadow: the middle of its meshes' boxes
  // at their bottom, its radius, and the window rectangle it may darken.
  struct blob {
    glm::vec3 foot{0.0f};
    float radius = 0.0f;
    glm::ivec4 rect{0};
    bool operator==(const blob&) const = default;
  };
  using blob_map = std::unordered_map<const void*, blob>;
  // The discs of this frame's moving objects, by their object; none where the still world
  // takes no shadows.
  blob_map mover_blobs(const glm::mat4& view_proj) const;
  // Darkens the kept picture under the discs, in those window rectangles (none overlapping).
  void draw_blobs(const blob_map& blobs, const std::vector<glm::ivec4>& rects,
                  const glm::mat4& view_proj);

  log_fn m_log;
  sprite_cache m_sprites;
  // Indexed by variant: with a texture (1), with the shadow (2).
  program m_lit[4];
  GLuint m_depth_program = 0;
  GLint m_depth_mvp = -1;
  GLuint m_particle_program = 0;
  GLint m_particle_view_proj = -1;
  GLuint m_particle_vao = 0, m_particle_vbo = 0;
  GLuint m_shadow_fbo = 0, m_shadow_texture = 0;
  int m_shadow_size = 0;
  std::unordered_map<const mesh_data*, gpu_mesh> m_meshes;
  std::uint32_t m_uploads = 0;

  frame_state m_frame;
  frame_state m_previous;
  std::vector<particle_vertex> m_particles;
  glm::vec3 m_camera_right{1.0f, 0.0f, 0.0f};
  glm::vec3 m_camera_up{0.0f, 1.0f, 0.0f};
  glm::vec3 m_eye{0.0f};
  // The light's view of the shadow map's box, and the same to the map's texture space.
  glm::mat4 m_light_view_proj{1.0f};
  glm::mat4 m_shadow_matrix{1.0f};
  // The shadow casters and light the shadow map was drawn for; a frame where only the
  // camera moved keeps the map.
  std::vector<draw_item> m_shadow_casters;
  light_state m_shadow_light;
  bool m_shadow_valid = false;
  std::size_t m_drawn_meshes = 0;
  std::size_t m_drawn_triangles = 0;
  std::size_t m_shadow_triangles = 0;
  long long m_shadow_redraws = 0;
  long long m_shadow_partial_redraws = 0;
  bool m_invalidated = true;

  GLuint m_still_fbo = 0, m_still_texture = 0, m_still_depth = 0;
  GLuint m_depth_copy_program = 0;
  // The lit programs that also write what each pixel shows in shadow, for the still picture.
  program m_lit_shade[4];
  // The still casters' own shadow map, and the kept picture's shade.
  GLuint m_still_shadow = 0;
  GLuint m_shade_fbo = 0, m_shade_texture = 0;
  GLuint m_reshade_program = 0;
  struct {
    GLint to_world = -1, viewport = -1, shadow_matrix = -1, normal_offset = -1;
    GLint shadow_texel = -1, eye = -1;
  } m_reshade;
  // The multisampled target and the single-sample picture its rectangles resolve into.
  GLuint m_ms_fbo = 0, m_ms_colour = 0, m_ms_depth = 0;
  GLuint m_mover_fbo = 0, m_mover_texture = 0, m_mover_depth = 0;
  glm::ivec2 m_target_size{0};
  bool m_no_multisampling = false;
  // A rectangle round movers, drawn multisampled this frame or kept as drawn before: the
  // target still holds the movers drawn into it, as they were, over the still world of the
  // kept picture.
  struct kept_movers {
    glm::ivec4 rect;
    std::vector<draw_item> items;
  };
  std::vector<kept_movers> m_kept_movers;
  // Where each mover's shadow could fall when the target's rectangles were last drawn.
  shadow_rects m_mover_shadow_rects;
  GLuint m_quad_program = 0;
  GLuint m_quad_vao = 0;
  // A program the kept picture needs could not be built: each frame is drawn in full.
  bool m_still_broken = false;
  bool m_still_valid = false;
  // The still world as the previous frame had it, and as the kept picture shows it.
  still_layer m_still_last;
  still_layer m_still_kept;
  std::unordered_map<const void*, still_entry> m_still_entries;
  std::uint64_t m_frame_number = 0;
  long long m_still_builds = 0;
  long long m_still_frames = 0;
  long long m_kept_rects = 0;

  // What the window shows of the world, as the last frame drew it straight into it.
  struct shown_mover {
    draw_item item;
    glm::ivec4 rect;
  };
  struct shown_frame {
    // The kept picture it was drawn over (its build count), or -1 when none.
    long long picture = -1;
    glm::ivec4 viewport{0};
    std::unordered_map<const void*, shown_mover> movers;
    glm::ivec4 particles{0};
    blob_map blobs;
  } m_shown;
  GLuint m_blob_program = 0;
  struct {
    GLint to_world = -1, viewport = -1, blobs = -1, count = -1;
  } m_blob;
  long long m_repaired_frames = 0;
};

}  // namespace platform
