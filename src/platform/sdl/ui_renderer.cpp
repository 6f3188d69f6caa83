#include "platform/sdl/ui_renderer.hpp"

#include <cmath>
#include <cstddef>

#include "platform/engine.hpp"
#include "platform/sdl/gl_program.hpp"
#include "platform/ui.hpp"

namespace platform {

namespace {

const char* vertex_shader = R"(#version 300 es
uniform vec2 u_canvas;
in vec2 a_position;
in vec2 a_uv;
in vec4 a_color;
in float a_grey;
out vec2 v_uv;
out vec4 v_color;
out float v_grey;
void main() {
  v_uv = a_uv;
  // The tint is premultiplied here, like the textures, so blending needs one rule.
  v_color = vec4(a_color.rgb * a_color.a, a_color.a);
  v_grey = a_grey;
  gl_Position = vec4(a_position / u_canvas * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* fragment_shader = R"(#version 300 es
precision mediump float;
uniform sampler2D u_texture;
in vec2 v_uv;
in vec4 v_color;
in float v_grey;
out vec4 o_color;
void main() {
  vec4 t = texture(u_texture, v_uv);
  // A disabled control: its own lightness, darkened, instead of its colours.
  float l = dot(t.rgb, vec3(0.299, 0.587, 0.114));
  t.rgb = mix(t.rgb, vec3(l * 0.55), v_grey);
  o_color = t * v_color;
}
)";

enum attribute : GLuint { a_position, a_uv, a_color, a_grey };

// Below this scale of the canvas to the window, pictures are drawn with mipmaps.
constexpr float minified_below = 0.8f;

}  // namespace

ui_renderer::ui_renderer(const std::filesystem::path& asset_dir, log_fn log)
    : m_sprites(asset_dir, log), m_texts(asset_dir, log) {
  const GLuint p =
      make_program(vertex_shader, fragment_shader, "The UI shader", log, [](GLuint program) {
        gl::BindAttribLocation(program, a_position, "a_position");
        gl::BindAttribLocation(program, a_uv, "a_uv");
        gl::BindAttribLocation(program, a_color, "a_color");
        gl::BindAttribLocation(program, a_grey, "a_grey");
      });
  if (!p) return;
  m_program = p;
  m_canvas_uniform = gl::GetUniformLocation(p, "u_canvas");
  gl::UseProgram(p);
  gl::Uniform1i(gl::GetUniformLocation(p, "u_texture"), 0);

  gl::GenVertexArrays(1, &m_vao);
  gl::BindVertexArray(m_vao);
  gl::GenBuffers(1, &m_vbo);
  gl::BindBuffer(GL_ARRAY_BUFFER, m_vbo);
  const auto at = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
  gl::VertexAttribPointer(a_position, 2, GL_FLOAT, GL_FALSE, sizeof(vertex),
                          at(offsetof(vertex, x)));
  gl::VertexAttribPointer(a_uv, 2, GL_FLOAT, GL_FALSE, sizeof(vertex), at(offsetof(vertex, u)));
  gl::VertexAttribPointer(a_color, 4, GL_FLOAT, GL_FALSE, sizeof(vertex), at(offsetof(vertex, r)));
  gl::VertexAttribPointer(a_grey, 1, GL_FLOAT, GL_FALSE, sizeof(vertex),
                          at(offsetof(vertex, grey)));
  for (GLuint a : {a_position, a_uv, a_color, a_grey}) gl::EnableVertexAttribArray(a);
  gl::BindVertexArray(0);
}

ui_renderer::~ui_renderer() {
  if (m_vbo) gl::DeleteBuffers(1, &m_vbo);
  if (m_vao) gl::DeleteVertexArrays(1, &m_vao);
  if (m_program) gl::DeleteProgram(m_program);
}

bool ui_renderer::prepare(engine& e, const letterbox& box) {
  m_box = box;
  m_sprites.set_minified(box.scale < minified_below);
  m_previous_vertices.swap(m_vertices);
  m_previous_batches.swap(m_batches);
  m_vertices.clear();
  m_batches.clear();
  draw_tree(e.current_scene());
  draw_tree(e.persistent_scene());
  m_texts.end_frame();
  return m_vertices != m_previous_vertices || m_batches != m_previous_batches;
}

void ui_renderer::submit() {
  if (!m_program || m_batches.empty()) return;
  gl::UseProgram(m_program);
  gl::Uniform2f(m_canvas_uniform, canvas_width, canvas_height);
  gl::BindVertexArray(m_vao);
  gl::BindBuffer(GL_ARRAY_BUFFER, m_vbo);
  // A fresh store every frame, so the driver never waits for the previous frame's draws.
  gl::BufferData(GL_ARRAY_BUFFER, m_vertices.size() * sizeof(vertex), m_vertices.data(),
                 GL_STREAM_DRAW);
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl::Disable(GL_DEPTH_TEST);
  gl::Disable(GL_CULL_FACE);
  // Opaque pictures (the backgrounds) skip blending: on a software rasteriser reading back
  // every pixel of a full-screen layer is a good part of the frame.
  bool blending = false;
  gl::Disable(GL_BLEND);
  for (const batch& b : m_batches) {
    if (b.blend != blending) {
      blending = b.blend;
      if (blending)
        gl::Enable(GL_BLEND);
      else
        gl::Disable(GL_BLEND);
    }
    gl::BindTexture(GL_TEXTURE_2D, b.texture);
    gl::DrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
  }
  gl::BindVertexArray(0);
}

void ui_renderer::draw_tree(const scene& s) {
  for (const object* root : s.roots()) draw_object(*root);
}

void ui_renderer::draw_object(const object& o) {
  if (!o.active_self()) return;
  const glm::vec3 wp = o.world_position();
  const glm::vec2 centre{wp.x, wp.y};
  const glm::vec3 ws = o.world_scale();
  const float degrees = o.world_rotation().z;
  const glm::vec2 half = o.size * glm::vec2(ws.x, ws.y) * 0.5f;

  if (const auto* im = o.get<image>(); im && im->enabled) {
    const gl_texture* t = im->sprite.empty() ? &m_sprites.white() : m_sprites.get(im->sprite);
    if (t) {
      const float fill = std::clamp(im->fill, 0.0f, 1.0f);
      const auto* b = o.get<button>();
      const float grey = b && !b->is_enabled() ? 1.0f : 0.0f;
      quad(*t, centre, degrees, -half, {-half.x + 2 * half.x * fill, half.y}, {0, 1}, {fill, 0},
           im->color, grey);
    }
  }

  if (const auto* bar = o.get<progress_bar>(); bar && bar->enabled) {
    if (const gl_texture* t = m_sprites.get(bar->track_sprite))
      quad(*t, centre, degrees, -half, half, {0, 1}, {1, 0}, glm::vec4(1.0f), 0.0f);
    const float f = std::clamp(bar->fraction(), 0.0f, 1.0f);
    if (const gl_texture* t = m_sprites.get(bar->fill_sprite); t && f > 0.0f)
      quad(*t, centre, degrees, -half, {-half.x + 2 * half.x * f, half.y}, {0, 1}, {f, 0},
           glm::vec4(1.0f), 0.0f);
  }

  if (const auto* label = o.get<text_label>(); label && label->enabled && !label->text.empty()) {
    // Text is drawn at its own pixel size, so one texture pixel lands on one window pixel.
    const int px = static_cast<int>(std::lround(label->font_size * m_box.scale));
    const int outline =
        label->outline > 0
            ? std::max(1, static_cast<int>(std::lround(label->outline * m_box.scale)))
            : 0;
    if (const gl_texture* t = m_texts.get(label->text, px, label->bold, outline, label->align)) {
      const glm::vec2 per_unit{m_box.extent.x / canvas_width, m_box.extent.y / canvas_height};
      const glm::vec2 extent = glm::vec2(t->width, t->height) / per_unit * glm::vec2(ws.x, ws.y);
      float left = -extent.x / 2;
      if (label->align == text_align::left) left = -half.x;
      if (label->align == text_align::right) left = half.x - extent.x;
      glm::vec2 lo{left, -extent.y / 2};
      glm::vec2 at = centre;
      if (degrees == 0.0f && ws.x == 1.0f && ws.y == 1.0f) {
        // Snap the corner to a whole pixel; half a pixel off would blur every glyph.
        const glm::vec2 corner = glm::round((centre + lo) * per_unit) / per_unit;
        at = corner - lo;
      }
      quad(*t, at, degrees, lo, lo + extent, {0, 1}, {1, 0}, label->color, 0.0f);
    }
  }

  for (const object* child : o.children()) draw_object(*child);
}

void ui_renderer::quad(const gl_texture& t, glm::vec2 centre, float degrees, glm::vec2 lo,
                       glm::vec2 hi, glm::vec2 uv_lo, glm::vec2 uv_hi, glm::vec4 color,
                       float grey) {
  if (color.a <= 0.0f || hi.x <= lo.x || hi.y <= lo.y) return;
  // A greyed control changes its colours but not its alpha, so it may skip blending too.
  const bool blend = !t.opaque || color.a < 1.0f;
  if (m_batches.empty() || m_batches.back().texture != t.id || m_batches.back().blend != blend)
    m_batches.push_back({t.id, m_vertices.size(), 0, blend});
  m_batches.back().count += 6;
  const float r = glm::radians(degrees);
  const float c = std::cos(r), s = std::sin(r);
  const auto corner = [&](float x, float y, float u, float v) {
    m_vertices.push_back({centre.x + c * x - s * y, centre.y + s * x + c * y, u, v, color.r,
                          color.g, color.b, color.a, grey});
  };
  // Texture v runs down the picture; canvas y runs up, so the top edge takes uv_hi.y.
  corner(lo.x, lo.y, uv_lo.x, uv_lo.y);
  corner(hi.x, lo.y, uv_hi.x, uv_lo.y);
  corner(hi.x, hi.y, uv_hi.x, uv_hi.y);
  corner(lo.x, lo.y, uv_lo.x, uv_lo.y);
  corner(hi.x, hi.y, uv_hi.x, uv_hi.y);
  corner(lo.x, hi.y, uv_lo.x, uv_hi.y);
}

}  // namespace platform
