#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <glm/glm.hpp>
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
  void submit();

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
  // canvas units before rotation; `uv_lo`/`uv_hi` the matching texture corners.
  void quad(const gl_texture& t, glm::vec2 centre, float degrees, glm::vec2 lo, glm::vec2 hi,
            glm::vec2 uv_lo, glm::vec2 uv_hi, glm::vec4 color, float grey);
  struct batch {
    GLuint texture;
    std::size_t first;
    std::size_t count;
    bool blend;
    bool operator==(const batch&) const = default;
  };

  sprite_cache m_sprites;
  text_cache m_texts;
  letterbox m_box;
  GLuint m_program = 0;
  GLuint m_vao = 0;
  GLuint m_vbo = 0;
  GLint m_canvas_uniform = -1;
  std::vector<vertex> m_vertices;
  std::vector<batch> m_batches;
  std::vector<vertex> m_previous_vertices;
  std::vector<batch> m_previous_batches;
};

}  // namespace platform
