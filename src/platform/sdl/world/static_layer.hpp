#pragma once

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/sdl/gl_api.hpp"
#include "platform/sdl/world/draw_list.hpp"

namespace platform::world {

class mesh_pass;
class shadow_pass;

// The static layer: the meshes that have looked the same for a while (the board, the table,
// the stage, a die at rest). While the camera stays put they are drawn once, with their own
// shadows, into a cached picture, with its depth and what its shadow receivers show in full
// shadow; each frame then copies that picture, lays the shadows of the dynamic objects (every
// other mesh: the characters, a rolling die) on it, and draws only the dynamic objects over
// it.
//
// Where multisampling is cheap (phones), edges are smoothed by it, but only where it is
// drawn: the cached picture is made multisampled once, and each frame only the rectangles
// round the dynamic objects are drawn multisampled and laid over the window, which itself
// has one sample a pixel.
//
// Without multisampling (a software rasteriser, where every sample is paid for), everything
// is drawn straight into the window. Where its back buffer keeps the previous frame across
// the swap, a frame only draws its dirty rectangles again: the window rectangles where
// dynamic objects were and are, the static layer copied back into them from the cached
// picture, colour and depth, and the dynamic objects drawn there.
class static_layer {
 public:
  using log_fn = std::function<void(const std::string&)>;
  // How a frame is drawn: whole, without the cached picture (while the static layer
  // changes); making the picture first; or over the picture.
  enum class way { full, build, over_picture };

  static_layer(const draw_list& list, shadow_pass& shadows, mesh_pass& meshes, log_fn log);
  static_layer(const static_layer&) = delete;
  static_layer& operator=(const static_layer&) = delete;
  ~static_layer();

  // Makes the programs; false (logged) when the picture of the world cannot be shown at all.
  // Without those that keep the picture, every frame is drawn in full.
  bool build(bool has_full_shadow_look);
  // Whether edges are smoothed by multisampling; chosen once, before the first frame.
  void set_multisampling(bool on) { m_no_multisampling = !on; }
  // Marks the draw list's meshes that belong to the static layer.
  void track(frame_state& frame);
  // The picture is made again before it is next used.
  void invalidate();
  // A screen without a world keeps no pictures of one, and the window shows none.
  void release();

  // Decides how this frame is drawn, making the targets and, where its time has come, the
  // cached picture.
  way begin_frame();
  // Whether the frame is drawn multisampled (and its pictures are laid over the window).
  bool smoothed() const { return m_smoothed; }
  // The multisampled target a whole frame is drawn into before it is laid over the window.
  GLuint multisampled_target() const { return m_ms_fbo; }
  // With one sample a pixel, over the cached picture: draws the rectangles `repair` gives
  // (what damage said) over what the window holds, or the whole view.
  void draw_straight(way how, const std::vector<glm::ivec4>* repair);
  // Multisampled, over the cached picture: the dynamic objects drawn round themselves, the
  // picture copied into the window, their shadows laid on it, then they laid over it, and
  // the depth laid where something transparent will be drawn.
  void draw_over_picture(bool transparent_seen);
  // A frame drawn whole: nothing of the window is kept for a repair.
  void begin_whole_frame();
  // The window was presented: `depth_kept` says whether its depth buffer still holds what
  // the frame left there (a partial present copies the back buffer out and leaves it as it
  // was; a swap may not).
  void window_presented(bool depth_kept) {
    if (!depth_kept) m_depth_matches = false;
  }
  // Lays the window's depth again as the last frame left it, where that frame was drawn
  // over the cached picture and its depth matched it: the picture's, the dynamic objects'
  // over it. Otherwise the window's depth is taken as lost.
  void lay_window_depth();
  // Lays the multisampled whole frame over the window.
  void lay_whole_frame();

  // For a window whose back buffer still holds the previous frame drawn: the dirty
  // rectangles of the window (x0, y0, x1, y1, none overlapping) this frame must draw again,
  // those in `also` (the UI's changes) among them; nullopt when the whole view must be drawn.
  std::optional<std::vector<glm::ivec4>> damage(const std::vector<glm::ivec4>& also) const;

  long long builds() const { return m_builds; }
  long long frames() const { return m_frames; }
  long long cached_dynamic_rects() const { return m_cached_rects; }
  long long repaired_frames() const { return m_repaired_frames; }
  // Pixels of the view drawn again, summed over the frames drawn: what a repaired frame
  // costs follows its rectangles' area far more than its triangles.
  long long redrawn_pixels() const { return m_redrawn_pixels; }

 private:
  // Screen rectangles (x0, y0, x1, y1) by the display they belong to.
  using shadow_rects = std::unordered_map<const void*, glm::ivec4>;
  // What the cached picture depends on.
  struct snapshot {
    view_state look;
    std::vector<draw_item> items;
    bool operator==(const snapshot&) const = default;
  };
  // How long a display has looked the same.
  struct static_entry {
    draw_item item{};
    int frames = 0;
    std::uint64_t seen = 0;
  };
  // The soft disc under a dynamic object with a blob_shadow: the middle of its meshes'
  // boxes at their bottom, its radius, and the window rectangle it may darken.
  struct blob {
    glm::vec3 foot{0.0f};
    float radius = 0.0f;
    glm::ivec4 rect{0};
    bool operator==(const blob&) const = default;
  };
  using blob_map = std::unordered_map<const void*, blob>;
  // A rectangle round dynamic objects, drawn multisampled this frame or kept as drawn
  // before: the target still holds them drawn into it, as they were, over the cached
  // picture.
  struct cached_rect {
    glm::ivec4 rect;
    std::vector<draw_item> items;
  };
  // What the window shows of the world, as the last frame drew it straight into it.
  struct shown_item {
    draw_item item;
    glm::ivec4 rect;
    // The frame that drew it (its entry is kept from frame to frame while it is drawn).
    std::uint64_t frame = 0;
  };
  struct shown_frame {
    // The cached picture it was drawn over (its build count), or -1 when none.
    long long picture = -1;
    glm::ivec4 viewport{0};
    // The view the rectangles were worked out in.
    glm::mat4 view_proj{0.0f};
    std::unordered_map<const void*, shown_item> dynamic;
    glm::ivec4 particles{0};
    blob_map blobs;
  };

  // This frame's static layer, and whether it is the previous frame's and the cached
  // picture's: worked out once a frame, for damage and begin_frame alike.
  struct current_layer {
    snapshot layer;
    bool as_last = false, as_kept = false;
  };
  const current_layer& current() const;
  // Makes the program only a multisampled frame uses, unless made before; false (logged)
  // when it cannot be made.
  bool build_smoothing();
  // The same for the program that lays a depth texture into the bound target: a frame drawn
  // straight into the window puts the depth back with the colours, so only a multisampled
  // frame, and the window's depth laid again after a bare frame, use it.
  bool build_depth_copy();
  // Makes the multisampled target and the single-sample pictures as large as the window
  // part the viewport reaches; false where the driver has no multisampled target.
  bool make_targets();
  void release_targets();
  // Draws the static meshes (multisampled where that is on) and keeps the resolved
  // picture, its depth and what its shadow receivers show in full shadow.
  void build_picture();
  // Resolves a rectangle (x0, y0, x1, y1) of the multisampled target into a texture's.
  void resolve(GLuint into, const glm::ivec4& rect, GLbitfield what = GL_COLOR_BUFFER_BIT);
  // Lays a rectangle of a picture over the window (blended: its alpha is coverage).
  void lay_over(GLuint texture, const glm::ivec4& rect, bool blend);
  // Copies the cached picture's colours into the window, texel for pixel.
  void restore_picture();
  // Lays a depth texture of the window's size (the cached picture's, the dynamic objects')
  // into a rectangle (x0, y0, x1, y1) of the bound target.
  void lay_depth(GLuint texture, const glm::ivec4& rect);
  // The screen rectangle where each dynamic object that casts a shadow (by its display) can
  // darken the static layer: its box swept along the light down to the lowest receiver.
  shadow_rects dynamic_shadow_reach() const;
  // Lays the shadows of the dynamic objects on the cached picture where those can fall.
  void lay_dynamic_shadows(const shadow_rects& reach);
  // Draws the dynamic objects multisampled in the rectangles round them and resolves those,
  // to be laid over the window.
  void draw_dynamic_smoothed(const shadow_rects& reach);
  // Draws the frame into those rectangles of the window over what it holds: the static
  // layer copied back from the cached picture, then the dynamic objects, as a whole frame
  // would.
  // `repairing`: the window holds the previous frame, drawn over the same picture.
  void repair_rects(const std::vector<glm::ivec4>& rects, bool repairing);
  // Notes what the window now shows, for the next frame's damage; `from_picture` says it
  // was drawn over the cached picture, which a repair builds on.
  void remember_shown(bool from_picture);
  // The discs of this frame's dynamic objects, by their object; none where the static
  // layer takes no shadows.
  // Worked out once a frame: damage, the repair and the note of what was shown all want them.
  const blob_map& dynamic_blobs() const;
  // Darkens the cached picture under the discs, in those window rectangles (none
  // overlapping).
  void draw_blobs(const blob_map& blobs, const std::vector<glm::ivec4>& rects);

  const draw_list& m_list;
  shadow_pass& m_shadows;
  mesh_pass& m_meshes;
  log_fn m_log;

  GLuint m_copy_program = 0;
  GLuint m_depth_copy_program = 0;
  // Puts the cached picture's colours and depth back into the window's rectangles at once.
  GLuint m_restore_program = 0;
  GLuint m_full_view_vao = 0;
  GLuint m_dynamic_shadows_program = 0;
  struct {
    GLint to_world = -1, viewport = -1, shadow_matrix = -1, normal_offset = -1;
    GLint shadow_texel = -1, eye = -1;
  } m_dynamic_shadows;
  GLuint m_blob_program = 0;
  struct {
    GLint to_world = -1, viewport = -1, blob = -1;
  } m_blob;

  // The cached picture and its depth; what its shadow receivers show in full shadow.
  GLuint m_picture_fbo = 0, m_picture_texture = 0, m_picture_depth = 0;
  GLuint m_in_shadow_fbo = 0, m_in_shadow_texture = 0;
  // The multisampled target and the single-sample picture of the dynamic objects its
  // rectangles resolve into.
  GLuint m_ms_fbo = 0, m_ms_colour = 0, m_ms_depth = 0;
  GLuint m_dynamic_fbo = 0, m_dynamic_texture = 0, m_dynamic_depth = 0;
  glm::ivec2 m_target_size{0};
  bool m_no_multisampling = false;
  bool m_smoothed = false;
  // A program the cached picture needs could not be built: each frame is drawn in full.
  bool m_broken = false;
  bool m_valid = false;
  // Whether the window's depth is the cached picture's everywhere in the view but where the
  // dynamic objects of the last frame were drawn (the only ones that write depth over it):
  // then a repair need not put the depth back elsewhere.
  bool m_depth_matches = false;
  std::vector<cached_rect> m_cached;
  // Where each dynamic object's shadow could fall when the target's rectangles were last
  // drawn.
  shadow_rects m_dynamic_shadow_rects;
  // The static layer as the previous frame had it, and as the cached picture shows it.
  snapshot m_last;
  snapshot m_kept;
  std::unordered_map<const void*, static_entry> m_entries;
  std::uint64_t m_frame_number = 0;
  // The frame (m_frame_number) current() and dynamic_blobs() last worked for, and what they
  // found; `none` before either has.
  static constexpr std::uint64_t none = ~std::uint64_t{0};
  mutable std::uint64_t m_current_frame = none, m_blobs_frame = none;
  mutable current_layer m_current;
  mutable blob_map m_blobs;
  shown_frame m_shown;
  long long m_builds = 0;
  long long m_frames = 0;
  long long m_cached_rects = 0;
  long long m_repaired_frames = 0;
  long long m_redrawn_pixels = 0;
  void count_whole_view() {
    const glm::ivec4& v = m_list.frame().look.viewport;
    m_redrawn_pixels += static_cast<long long>(v.z) * v.w;
  }
};

}  // namespace platform::world
