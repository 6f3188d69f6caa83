#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdl/gl_api.hpp"
#include "platform/sdl/letterbox.hpp"
#include "platform/sdl/sprite_cache.hpp"
#include "platform/sdl/text_cache.hpp"

namespace platform {

class engine;
class object;
class scene;

// Draws the UI canvas: the current scene's objects, then the persistent ones, depth first
// in sibling order (later siblings over earlier ones), skipping inactive objects. Quads
// that share a texture go to the card in one draw call.
//
// A frame is first laid out (every quad, on the CPU, which is cheap), then submitted. When
// the layout equals the previous frame's, the picture on screen is still right and the
// caller may skip the drawing: a screen where nothing moves then costs almost nothing.
//
// When something does move, most of a screen still stands still beneath it. The quads at
// the bottom of the drawing order that have not changed for a few frames are drawn once
// into a picture of the canvas, the layer; a frame is then that one opaque copy plus the
// quads above it. The layer is checked against the frame's quads every frame, so that any
// change beneath its top (a moved, shown, hidden, recoloured or retexted element) draws it
// again. Only whole frames that follow a whole frame draw a layer: over a back buffer that
// keeps its picture, frames of dirty rectangles need none (the window holds that picture
// already), and a lone whole frame among them would pay for one and hold it for nothing.
// Any frame uses the layer while it matches and lets it go when it stops. What a
// full-canvas opaque picture covers is not drawn at all.
class ui_renderer {
 public:
  using log_fn = std::function<void(const std::string&)>;
  ui_renderer(const std::filesystem::path& asset_dir, log_fn log);
  ui_renderer(const ui_renderer&) = delete;
  ui_renderer& operator=(const ui_renderer&) = delete;
  ~ui_renderer();

  // Whether the shaders and buffers were made (false means nothing can be drawn).
  bool ready() const { return m_program != 0; }
  // Lays out the frame; returns whether it differs from the previous layout.
  bool prepare(engine& e, const letterbox& box);
  // Draws the laid-out frame into the current viewport (the canvas rectangle of `box`).
  // `over_world` says that a 3D world is under the UI: the canvas is then not the UI's own,
  // so no layer is used. `clear` is the canvas colour under everything.
  // With `within`, over a world, the quads are drawn only in those rectangles of the window
  // (x0, y0, x1, y1 from its bottom left, none overlapping): what else the window holds is
  // the previous frame's, still right.
  void submit(bool over_world, const glm::vec3& clear,
              const std::vector<glm::ivec4>* within = nullptr);
  // The window rectangles (as above) where the laid-out frame differs from the previous
  // one, for a window `drawable_height` pixels high: round every quad that changed, as it
  // was and as it is.
  std::vector<glm::ivec4> changed_rects(int drawable_height) const;
  // Over a back buffer that still holds the previous frame, the dirty rectangles of the
  // canvas alone (window pixels as above, none overlapping, a few at most): round every quad
  // that changed, as it was and as it is. Nothing when the whole canvas must be drawn
  // again: the canvas moved or changed size, textures were let go (a texture name may since
  // stand for another picture), or so much changed that one whole frame costs less.
  std::optional<std::vector<glm::ivec4>> dirty_rects(int drawable_height) const;
  // Draws the laid-out frame inside `rects` alone, each from the layer if it still matches
  // (or the canvas colour, or the opaque picture that covers the canvas) up; the
  // rest of the canvas is left as the back buffer holds it. The viewport and scissor are the canvas
  // rectangle, as for `submit`.
  void submit_dirty(const glm::vec3& clear, const std::vector<glm::ivec4>& rects,
                    int drawable_height);
  // Whether frames may start from the layer. Where the back buffer keeps its picture and
  // frames draw only their dirty rectangles, the back buffer itself is the picture kept: a
  // layer would hold a second copy of it, and the driver more memory again to draw it.
  void set_layer_allowed(bool allowed);
  // Pictures of the first screen, read while the window opened; what its first frame does
  // not draw is freed at the next.
  void read_ahead(std::unique_ptr<picture_prefetch> pictures) {
    m_sprites.read_ahead(std::move(pictures));
  }
  // The same for the first screen's texts, drawn while the window opened.
  void read_texts_ahead(std::unique_ptr<text_prefetch> texts);
  // The texts a frame of the scenes as they stand would draw on a canvas of `box`, in
  // drawing order: what can be drawn ahead of a first frame.
  static std::vector<text_request> texts_to_draw(const engine& e, const letterbox& box);

 private:
  struct vertex {
    float x, y, u, v;
    float r, g, b, a;
    float grey;
    bool operator==(const vertex&) const = default;
  };

  void draw_tree(const scene& s);
  void draw_object(const object& o);
  // A quad of the object's rectangle: `lo` and `hi` are corners relative to its centre in
  // canvas units before rotation; `uv_lo`/`uv_hi` the matching corners of the picture (0 to 1
  // across it). A texture that leaves out a run of the picture's columns or rows is drawn as
  // several quads a side, the run tiled with the part of it the texture keeps.
  void quad(const gl_texture& t, glm::vec2 centre, float degrees, glm::vec2 lo, glm::vec2 hi,
            glm::vec2 uv_lo, glm::vec2 uv_hi, glm::vec4 color, float grey);
  struct batch {
    GLuint texture;
    std::size_t first;
    std::size_t count;
    bool blend;
    bool operator==(const batch&) const = default;
  };
  // Which texture a quad takes and whether it blends, one a quad in drawing order.
  struct quad_kind {
    GLuint texture;
    bool blend;
    bool operator==(const quad_kind&) const = default;
  };
  // The picture of the quads [first, first + count) over the canvas colour, at the size of
  // the canvas on screen, and the quads it was drawn from.
  struct layer {
    GLuint texture = 0;
    GLuint framebuffer = 0;
    int width = 0;
    int height = 0;
    std::size_t first = 0;
    std::size_t count = 0;
    std::vector<vertex> vertices;
    std::vector<quad_kind> kinds;
    glm::vec3 clear{0.0f};
    std::uint64_t textures_released = 0;
  };

  // Draws the quads [from, to) of the frame, the vertex buffer already bound and filled;
  // with `within`, only the quads of each batch from the first to the last one that reaches
  // into that window rectangle (`rects` holding every quad's, as quad_rect gives it).
  void draw_quads(std::size_t from, std::size_t to, const glm::ivec4* within = nullptr,
                  const std::vector<glm::ivec4>* rects = nullptr);
  // Puts the frame's quads and the layer's copy quad into the vertex buffer and sets the
  // drawing state the quads share.
  void begin_quads();
  // The window rectangle round a quad of `v`, a pixel more each way for its edges' blends.
  glm::ivec4 quad_rect(const std::vector<vertex>& v, std::size_t quad, int drawable_height,
                       const letterbox& box) const;
  // Whether the frame's layer is to be drawn again first: it no longer matches the quads
  // beneath its top, or it may take in more of them. `usable` says whether the one there
  // matches; `still` is how many quads at the bottom have stood still.
  bool layer_due(const glm::vec3& clear, bool& usable, std::size_t& still) const;
  // Calls `add` with each quad of this frame and of the last that is not the same in both
  // (as `add(vertices, quad)`, once for each frame's side of a change).
  void for_each_changed_quad(
      const std::function<void(const std::vector<vertex>&, std::size_t)>& add) const;
  // Whether the frame starts from the layer, drawing it again first when it is due.
  bool use_layer(const glm::vec3& clear);
  // Copies the layer over the canvas, or over the part of it in `within`.
  void copy_layer(const glm::ivec4* within);
  // Whether the layer still shows the frame's quads beneath its top.
  bool layer_matches(const glm::vec3& clear) const;
  // Draws the quads [first, first + count) into the layer; false when the driver cannot.
  bool draw_layer(std::size_t first, std::size_t count, const glm::vec3& clear);
  void release_layer();

  sprite_cache m_sprites;
  text_cache m_texts;
  letterbox m_box;
  letterbox m_previous_box;
  // The textures let go up to the end of this frame's layout and of the one before.
  std::uint64_t m_releases = 0;
  std::uint64_t m_previous_releases = 0;
  GLuint m_program = 0;
  GLuint m_vao = 0;
  GLuint m_vbo = 0;
  GLint m_canvas_uniform = -1;
  std::vector<vertex> m_vertices;
  std::vector<batch> m_batches;
  std::vector<vertex> m_previous_vertices;
  std::vector<batch> m_previous_batches;
  std::vector<quad_kind> m_kinds;
  std::vector<quad_kind> m_previous_kinds;
  // The last full-canvas opaque quad of the frame: what is beneath it is not drawn.
  std::optional<std::size_t> m_cover;
  // For the last few frames, how many quads at the bottom equalled the frame before's; the
  // least of them is how far the quads have stood still.
  std::vector<std::size_t> m_unchanged;
  std::size_t m_unchanged_next = 0;
  layer m_layer;
  // The scene of the last laid-out frame (only compared, never followed).
  const scene* m_scene = nullptr;
  bool m_layer_used = false;
  long long m_frames = 0;
  // The spans of the quad being laid out, kept to spare an allocation a quad.
  std::vector<texture_span> m_spans_x, m_spans_y;
  long long m_layer_drawn_at = 0;
  bool m_layer_allowed = true;
  // The last frame drawn from the layer's point of view (whole or in dirty rectangles).
  long long m_drawn_at = -1000;
  // Whether that frame was drawn whole.
  bool m_whole_before = false;
};

}  // namespace platform
