#include "platform/sdl/ui_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "platform/engine.hpp"
#include "platform/sdl/gl_program.hpp"
#include "platform/sdl/text_prefetch.hpp"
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
// A quad goes into the layer once it has stood still for this many frames, so that a thing
// that moves now and then does not draw the layer again each time it moves.
constexpr std::size_t still_frames = 8;
// The layer is drawn again to take in more of the quads above it at most this often: a
// layer that is still right is worth keeping over one that would save a few quads.
constexpr long long regrow_frames = 30;
// A layer of fewer quads than this saves less than the copy of it costs.
constexpr std::size_t min_layer_quads = 2;
// A layer is drawn only for a frame that comes within this many frames of the one drawn
// before, while something moves: a screen that changes once after standing still (a
// banner coming in, a tap on a button) is drawn whole once, which costs less than drawing a
// layer too, and holds no window-sized picture for it.
constexpr long long moving_frames = 60;

// At most this many dirty rectangles a frame: each is one more pass of the quads in it and
// one more copy to the screen.
constexpr std::size_t most_dirty_rects = 6;
// Past this share of the canvas, a frame is drawn whole: the rectangles would cost about as
// much, and one pass is simpler for the driver.
constexpr float most_dirty_share = 0.6f;

long long area(const glm::ivec4& r) { return static_cast<long long>(r.z - r.x) * (r.w - r.y); }

bool overlaps(const glm::ivec4& a, const glm::ivec4& b) {
  return a.x < b.z && b.x < a.z && a.y < b.w && b.y < a.w;
}

glm::ivec4 bounding(const glm::ivec4& a, const glm::ivec4& b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.z, b.z), std::max(a.w, b.w)};
}

// Joins overlapping rectangles until none overlap, then the pairs that cost the least area
// to join until at most `most` are left.
void join_rects(std::vector<glm::ivec4>& rects, std::size_t most) {
  const auto join_overlapping = [&] {
    for (bool joined = true; joined;) {
      joined = false;
      for (std::size_t a = 0; a < rects.size(); ++a)
        for (std::size_t b = a + 1; b < rects.size();) {
          if (overlaps(rects[a], rects[b])) {
            rects[a] = bounding(rects[a], rects[b]);
            rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(b));
            joined = true;
          } else {
            ++b;
          }
        }
    }
  };
  join_overlapping();
  while (rects.size() > most) {
    std::size_t best_a = 0, best_b = 1;
    long long best = -1;
    for (std::size_t a = 0; a < rects.size(); ++a)
      for (std::size_t b = a + 1; b < rects.size(); ++b) {
        const long long extra =
            area(bounding(rects[a], rects[b])) - area(rects[a]) - area(rects[b]);
        if (best < 0 || extra < best) {
          best = extra;
          best_a = a;
          best_b = b;
        }
      }
    rects[best_a] = bounding(rects[best_a], rects[best_b]);
    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(best_b));
    join_overlapping();
  }
}

// How a label's text is drawn at a scale of the canvas: at its own pixel size, so that one
// texture pixel lands on one window pixel.
text_request label_text(const text_label& label, float scale) {
  const int px = static_cast<int>(std::lround(label.font_size * scale));
  const int outline =
      label.outline > 0 ? std::max(1, static_cast<int>(std::lround(label.outline * scale))) : 0;
  return {label.text, px, label.bold, outline, label.align};
}

bool draws_text(const text_label* label) { return label && label->enabled && !label->text.empty(); }

void collect_texts(const object& o, float scale, std::vector<text_request>& out) {
  if (!o.active_self()) return;
  if (const auto* label = o.get<text_label>(); draws_text(label))
    out.push_back(label_text(*label, scale));
  for (const object* child : o.children()) collect_texts(*child, scale, out);
}

}  // namespace

std::vector<text_request> ui_renderer::texts_to_draw(const engine& e, const letterbox& box) {
  std::vector<text_request> texts;
  for (const scene* s : {&e.current_scene(), &e.persistent_scene()})
    for (const object* root : s->roots()) collect_texts(*root, box.scale, texts);
  return texts;
}

void ui_renderer::read_texts_ahead(std::unique_ptr<text_prefetch> texts) {
  m_texts.read_ahead(std::move(texts));
}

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
  m_unchanged.assign(still_frames, 0);
}

ui_renderer::~ui_renderer() {
  release_layer();
  if (m_vbo) gl::DeleteBuffers(1, &m_vbo);
  if (m_vao) gl::DeleteVertexArrays(1, &m_vao);
  if (m_program) gl::DeleteProgram(m_program);
}

bool ui_renderer::prepare(engine& e, const letterbox& box) {
  m_previous_box = m_box;
  m_box = box;
  m_previous_releases = m_releases;
  m_sprites.set_minified(box.scale < minified_below);
  // A scene's pictures come and go with it: those of the scene before are let go before
  // the new one's load, so that the two screens' pictures are never held at once.
  if (&e.current_scene() != m_scene) {
    if (m_scene) m_sprites.clear();
    m_scene = &e.current_scene();
  }
  m_previous_vertices.swap(m_vertices);
  m_previous_batches.swap(m_batches);
  m_previous_kinds.swap(m_kinds);
  m_vertices.clear();
  m_batches.clear();
  m_kinds.clear();
  m_cover.reset();
  // Everything the first frame draws was taken from what was read ahead; the rest (a
  // panel this start does not show) goes. Not in the first frame itself: a worker may
  // still be reading such a picture, and the first frame would wait for it.
  if (m_frames == 1) {
    m_sprites.drop_read_ahead();
    m_texts.drop_read_ahead();
  }
  draw_tree(e.current_scene());
  draw_tree(e.persistent_scene());
  m_texts.end_frame();
  m_releases = m_sprites.releases() + m_texts.releases();
  // How many quads at the bottom are the same as in the frame before.
  const std::size_t common = std::min(m_kinds.size(), m_previous_kinds.size());
  std::size_t same = 0;
  while (same < common && m_kinds[same] == m_previous_kinds[same] &&
         std::equal(m_vertices.begin() + 6 * same, m_vertices.begin() + 6 * (same + 1),
                    m_previous_vertices.begin() + 6 * same))
    ++same;
  m_unchanged[m_unchanged_next] = same;
  m_unchanged_next = (m_unchanged_next + 1) % m_unchanged.size();
  ++m_frames;
  return m_vertices != m_previous_vertices || m_batches != m_previous_batches;
}

glm::ivec4 ui_renderer::quad_rect(const std::vector<vertex>& v, std::size_t quad,
                                  int drawable_height, const letterbox& box) const {
  // Canvas units (y up from the canvas's bottom) to window pixels (y up from its bottom).
  const float sx = box.extent.x / canvas_width, sy = box.extent.y / canvas_height;
  const float bottom = static_cast<float>(drawable_height) - box.offset.y - box.extent.y;
  glm::vec2 lo(1e9f), hi(-1e9f);
  for (std::size_t i = 6 * quad; i < 6 * quad + 6; ++i) {
    lo = glm::min(lo, glm::vec2(v[i].x, v[i].y));
    hi = glm::max(hi, glm::vec2(v[i].x, v[i].y));
  }
  // A pixel more each way for the edges' blends.
  return {static_cast<int>(std::floor(box.offset.x + lo.x * sx)) - 1,
          static_cast<int>(std::floor(bottom + lo.y * sy)) - 1,
          static_cast<int>(std::ceil(box.offset.x + hi.x * sx)) + 1,
          static_cast<int>(std::ceil(bottom + hi.y * sy)) + 1};
}

void ui_renderer::for_each_changed_quad(
    const std::function<void(const std::vector<vertex>&, std::size_t)>& add) const {
  const std::size_t now = m_kinds.size(), before = m_previous_kinds.size();
  for (std::size_t q = 0; q < std::max(now, before); ++q) {
    const bool same = q < now && q < before && m_kinds[q] == m_previous_kinds[q] &&
                      std::equal(m_vertices.begin() + 6 * q, m_vertices.begin() + 6 * (q + 1),
                                 m_previous_vertices.begin() + 6 * q);
    if (same) continue;
    if (q < now) add(m_vertices, q);
    if (q < before) add(m_previous_vertices, q);
  }
}

std::vector<glm::ivec4> ui_renderer::changed_rects(int drawable_height) const {
  std::vector<glm::ivec4> out;
  const float bottom = static_cast<float>(drawable_height) - m_box.offset.y - m_box.extent.y;
  const auto add = [&](const std::vector<vertex>& v, std::size_t quad) {
    out.push_back(quad_rect(v, quad, drawable_height, m_box));
  };
  for_each_changed_quad(add);
  // The rectangles round the changed quads alone have let a caption be drawn over itself
  // in the 3D match; until that is understood, any change redraws the whole canvas, which
  // over the match happens about once a turn.
  if (!out.empty())
    return {{static_cast<int>(m_box.offset.x), static_cast<int>(bottom),
             static_cast<int>(m_box.offset.x + m_box.extent.x),
             static_cast<int>(bottom + m_box.extent.y)}};
  return out;
}

std::optional<std::vector<glm::ivec4>> ui_renderer::dirty_rects(int drawable_height) const {
  if (m_releases != m_previous_releases || m_box.offset != m_previous_box.offset ||
      m_box.extent != m_previous_box.extent || !m_program)
    return std::nullopt;
  // The canvas in window pixels: nothing is drawn outside it.
  const glm::ivec4 canvas{static_cast<int>(m_box.offset.x),
                          drawable_height - static_cast<int>(m_box.offset.y + m_box.extent.y),
                          static_cast<int>(m_box.offset.x + m_box.extent.x),
                          drawable_height - static_cast<int>(m_box.offset.y)};
  std::vector<glm::ivec4> rects;
  const auto add = [&](const std::vector<vertex>& v, std::size_t quad) {
    const glm::ivec4 r = quad_rect(v, quad, drawable_height, m_box);
    const glm::ivec4 in{std::max(r.x, canvas.x), std::max(r.y, canvas.y), std::min(r.z, canvas.z),
                        std::min(r.w, canvas.w)};
    if (in.z > in.x && in.w > in.y) rects.push_back(in);
  };
  for_each_changed_quad(add);
  join_rects(rects, most_dirty_rects);
  long long dirty = 0;
  for (const glm::ivec4& r : rects) dirty += area(r);
  if (static_cast<float>(dirty) > most_dirty_share * static_cast<float>(area(canvas)))
    return std::nullopt;
  return rects;
}

void ui_renderer::set_layer_allowed(bool allowed) {
  m_layer_allowed = allowed;
  if (!allowed) release_layer();
}

void ui_renderer::begin_quads() {
  gl::UseProgram(m_program);
  gl::Uniform2f(m_canvas_uniform, canvas_width, canvas_height);
  gl::BindVertexArray(m_vao);
  gl::BindBuffer(GL_ARRAY_BUFFER, m_vbo);
  // The frame's quads, then the one that copies the layer over the whole canvas (its rows
  // start at the bottom, like the canvas's).
  const std::size_t layer_vertex = m_vertices.size();
  for (const auto& [x, y] : {std::pair{0.0f, 0.0f},
                             {1.0f, 0.0f},
                             {1.0f, 1.0f},
                             {0.0f, 0.0f},
                             {1.0f, 1.0f},
                             {0.0f, 1.0f}})
    m_vertices.push_back({x * canvas_width, y * canvas_height, x, y, 1, 1, 1, 1, 0});
  // A fresh store every frame, so the driver never waits for the previous frame's draws.
  gl::BufferData(GL_ARRAY_BUFFER, m_vertices.size() * sizeof(vertex), m_vertices.data(),
                 GL_STREAM_DRAW);
  m_vertices.resize(layer_vertex);
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl::Disable(GL_DEPTH_TEST);
  gl::Disable(GL_CULL_FACE);
}

void ui_renderer::submit_dirty(const glm::vec3& clear, const std::vector<glm::ivec4>& rects,
                               int drawable_height) {
  m_layer_used = false;
  if (m_batches.empty()) {
    // The quads that went left only the canvas colour behind.
    if (!rects.empty()) {
      gl::ClearColor(clear.r, clear.g, clear.b, 1.0f);
      gl::Clear(GL_COLOR_BUFFER_BIT);
    }
    return;
  }
  GLint canvas[4];
  gl::GetIntegerv(GL_SCISSOR_BOX, canvas);
  begin_quads();
  // These frames never draw the layer: the back buffer already holds the picture it would,
  // and a window-sized copy costs memory for as long as it is kept. A layer that a whole
  // frame drew serves while it still shows the quads beneath its top, and goes when not.
  const std::size_t first = m_cover.value_or(0);
  const bool layered = m_layer.first == first && layer_matches(clear);
  if (!layered) release_layer();
  m_layer_used = layered;
  m_drawn_at = m_frames;
  m_whole_before = false;
  const std::size_t from = layered ? m_layer.first + m_layer.count : first;
  const std::size_t quads = m_kinds.size();
  std::vector<glm::ivec4> quad_rects(rects.empty() ? 0 : quads);
  for (std::size_t q = 0; q < quad_rects.size(); ++q)
    quad_rects[q] = quad_rect(m_vertices, q, drawable_height, m_box);
  gl::ClearColor(clear.r, clear.g, clear.b, 1.0f);
  for (const glm::ivec4& r : rects) {
    gl::Scissor(r.x, r.y, r.z - r.x, r.w - r.y);
    // Each rectangle starts from something opaque, as a whole frame does: the layer, the
    // canvas colour, or the picture that covers the canvas, which is the first quad drawn.
    if (layered)
      copy_layer(&r);
    else if (!m_cover)
      gl::Clear(GL_COLOR_BUFFER_BIT);
    draw_quads(from, quads, &r, &quad_rects);
  }
  gl::Scissor(canvas[0], canvas[1], canvas[2], canvas[3]);
  gl::BindVertexArray(0);
}

bool ui_renderer::layer_due(const glm::vec3& clear, bool& usable, std::size_t& still) const {
  const std::size_t first = m_cover.value_or(0);
  still = std::min(m_kinds.size(), *std::min_element(m_unchanged.begin(), m_unchanged.end()));
  usable = m_layer.first == first && layer_matches(clear);
  const bool grown = usable && still > m_layer.first + m_layer.count &&
                     m_frames - m_layer_drawn_at >= regrow_frames;
  const bool moving = m_frames - m_drawn_at <= moving_frames;
  return m_layer_allowed && (!usable || grown) && moving && still >= first + min_layer_quads;
}

bool ui_renderer::use_layer(const glm::vec3& clear) {
  bool usable = false;
  std::size_t still = 0;
  // A whole frame after one of dirty rectangles stands alone (a screen change, textures let
  // go, one large change): a layer drawn for it would cost that frame more than it saves and
  // be held for nothing. Whole frames one after another (a panel opening) draw one.
  if (layer_due(clear, usable, still) && m_whole_before) {
    const std::size_t first = m_cover.value_or(0);
    usable = draw_layer(first, still - first, clear);
  }
  if (!usable) release_layer();
  m_layer_used = usable;
  m_drawn_at = m_frames;
  m_whole_before = true;
  return usable;
}

void ui_renderer::copy_layer(const glm::ivec4* within) {
  // The layer is opaque: it stands for the canvas colour and everything beneath its top.
  gl::Disable(GL_BLEND);
  GLint viewport[4];
  gl::GetIntegerv(GL_VIEWPORT, viewport);
  if (viewport[2] == m_layer.width && viewport[3] == m_layer.height) {
    // Texel for pixel: a copy of the layer's buffer, which the driver does without shading
    // a pixel; of the rectangle alone when one is given.
    glm::ivec4 to{viewport[0], viewport[1], viewport[0] + m_layer.width,
                  viewport[1] + m_layer.height};
    if (within)
      to = {std::max(to.x, within->x), std::max(to.y, within->y), std::min(to.z, within->z),
            std::min(to.w, within->w)};
    if (to.z <= to.x || to.w <= to.y) return;
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, m_layer.framebuffer);
    gl::BlitFramebuffer(to.x - viewport[0], to.y - viewport[1], to.z - viewport[0],
                        to.w - viewport[1], to.x, to.y, to.z, to.w, GL_COLOR_BUFFER_BIT,
                        GL_NEAREST);
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  } else {
    // The quad after the frame's own (begin_quads), scissored to the rectangle if any.
    gl::BindTexture(GL_TEXTURE_2D, m_layer.texture);
    gl::DrawArrays(GL_TRIANGLES, static_cast<GLint>(m_vertices.size()), 6);
  }
}

void ui_renderer::submit(bool over_world, const glm::vec3& clear,
                         const std::vector<glm::ivec4>* within) {
  m_layer_used = false;
  if (!m_program || m_batches.empty()) {
    if (!over_world) {
      gl::ClearColor(clear.r, clear.g, clear.b, 1.0f);
      gl::Clear(GL_COLOR_BUFFER_BIT);
    }
    return;
  }
  const std::size_t quads = m_kinds.size();
  const std::size_t first = m_cover.value_or(0);
  begin_quads();
  std::size_t from = first;
  if (over_world) {
    // Over a 3D world the UI is a few controls, which cost little to draw; the layer's
    // memory is better given back.
    release_layer();
  } else if (use_layer(clear)) {
    copy_layer(nullptr);
    from = m_layer.first + m_layer.count;
  } else if (!m_cover) {
    gl::ClearColor(clear.r, clear.g, clear.b, 1.0f);
    gl::Clear(GL_COLOR_BUFFER_BIT);
  }
  if (within) {
    GLint canvas[4];
    gl::GetIntegerv(GL_SCISSOR_BOX, canvas);
    for (const glm::ivec4& r : *within) {
      const int x0 = std::max(r.x, canvas[0]), y0 = std::max(r.y, canvas[1]);
      const int x1 = std::min(r.z, canvas[0] + canvas[2]),
                y1 = std::min(r.w, canvas[1] + canvas[3]);
      if (x1 <= x0 || y1 <= y0) continue;
      gl::Scissor(x0, y0, x1 - x0, y1 - y0);
      draw_quads(from, quads);
    }
    gl::Scissor(canvas[0], canvas[1], canvas[2], canvas[3]);
  } else {
    draw_quads(from, quads);
  }
  gl::BindVertexArray(0);
}

void ui_renderer::draw_quads(std::size_t from, std::size_t to, const glm::ivec4* within,
                             const std::vector<glm::ivec4>* rects) {
  // Opaque pictures (the backgrounds) skip blending: on a software rasteriser reading back
  // every pixel of a full-screen layer is a good part of the frame.
  bool blending = false;
  gl::Disable(GL_BLEND);
  for (const batch& b : m_batches) {
    std::size_t lo = std::max(b.first, 6 * from);
    std::size_t hi = std::min(b.first + b.count, 6 * to);
    if (within) {
      // The quads of the batch outside the rectangle would only be thrown away by the
      // scissor, after the driver had set each of them up.
      while (lo < hi && !overlaps((*rects)[lo / 6], *within)) lo += 6;
      while (hi > lo && !overlaps((*rects)[hi / 6 - 1], *within)) hi -= 6;
    }
    if (lo >= hi) continue;
    if (b.blend != blending) {
      blending = b.blend;
      if (blending)
        gl::Enable(GL_BLEND);
      else
        gl::Disable(GL_BLEND);
    }
    gl::BindTexture(GL_TEXTURE_2D, b.texture);
    gl::DrawArrays(GL_TRIANGLES, static_cast<GLint>(lo), static_cast<GLsizei>(hi - lo));
  }
}

bool ui_renderer::layer_matches(const glm::vec3& clear) const {
  const layer& l = m_layer;
  if (!l.texture || l.count == 0 || l.first + l.count > m_kinds.size()) return false;
  if (l.width != static_cast<int>(std::lround(m_box.extent.x)) ||
      l.height != static_cast<int>(std::lround(m_box.extent.y)) || l.clear != clear)
    return false;
  if (l.textures_released != m_sprites.releases() + m_texts.releases()) return false;
  return std::equal(l.kinds.begin(), l.kinds.end(), m_kinds.begin() + l.first) &&
         std::equal(l.vertices.begin(), l.vertices.end(), m_vertices.begin() + 6 * l.first);
}

bool ui_renderer::draw_layer(std::size_t first, std::size_t count, const glm::vec3& clear) {
  layer& l = m_layer;
  const int w = static_cast<int>(std::lround(m_box.extent.x));
  const int h = static_cast<int>(std::lround(m_box.extent.y));
  if (!l.texture || l.width != w || l.height != h) {
    release_layer();
    gl::GenTextures(1, &l.texture);
    gl::BindTexture(GL_TEXTURE_2D, l.texture);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // One layer texel lands on one window pixel.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl::GenFramebuffers(1, &l.framebuffer);
    gl::BindFramebuffer(GL_FRAMEBUFFER, l.framebuffer);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, l.texture, 0);
    const bool complete = gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
      release_layer();
      return false;
    }
    l.width = w;
    l.height = h;
  }
  GLint viewport[4], scissor[4];
  gl::GetIntegerv(GL_VIEWPORT, viewport);
  gl::GetIntegerv(GL_SCISSOR_BOX, scissor);
  gl::BindFramebuffer(GL_FRAMEBUFFER, l.framebuffer);
  gl::Viewport(0, 0, w, h);
  gl::Scissor(0, 0, w, h);
  gl::ClearColor(clear.r, clear.g, clear.b, 1.0f);
  gl::Clear(GL_COLOR_BUFFER_BIT);
  draw_quads(first, first + count);
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl::Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  gl::Scissor(scissor[0], scissor[1], scissor[2], scissor[3]);
  l.first = first;
  l.count = count;
  l.kinds.assign(m_kinds.begin() + first, m_kinds.begin() + first + count);
  l.vertices.assign(m_vertices.begin() + 6 * first, m_vertices.begin() + 6 * (first + count));
  l.clear = clear;
  l.textures_released = m_sprites.releases() + m_texts.releases();
  m_layer_drawn_at = m_frames;
  return true;
}

void ui_renderer::release_layer() {
  if (m_layer.framebuffer) gl::DeleteFramebuffers(1, &m_layer.framebuffer);
  if (m_layer.texture) gl::DeleteTextures(1, &m_layer.texture);
  m_layer = {};
}

void ui_renderer::draw_tree(const scene& s) {
  for (const object* root : s.roots()) draw_object(*root);
}

void ui_renderer::draw_object(const object& o) {
  namespace kind = component_kind;
  if (!o.active_self() || !o.subtree_holds_any(kind::image | kind::progress_bar | kind::text_label))
    return;
  const auto* im = o.get<image>();
  const auto* bar = o.get<progress_bar>();
  const auto* label = o.get<text_label>();
  const bool drawn = (im && im->enabled) || (bar && bar->enabled) || draws_text(label);
  // Most objects under a 3D match are meshes with nothing for the canvas; their place on it,
  // worked out up the chain of parents, is left alone.
  if (!drawn) {
    for (const object* child : o.children()) draw_object(*child);
    return;
  }
  const glm::vec3 wp = o.world_position();
  const glm::vec2 centre{wp.x, wp.y};
  const glm::vec3 ws = o.world_scale();
  const float degrees = o.world_rotation().z;
  const glm::vec2 half = o.size * glm::vec2(ws.x, ws.y) * 0.5f;

  if (im && im->enabled) {
    const gl_texture* t = im->sprite.empty() ? &m_sprites.white() : m_sprites.get(im->sprite);
    if (t) {
      const float fill = std::clamp(im->fill, 0.0f, 1.0f);
      const auto* b = o.get<button>();
      const float grey = b && !b->is_enabled() ? 1.0f : 0.0f;
      quad(*t, centre, degrees, -half, {-half.x + 2 * half.x * fill, half.y}, {0, 1}, {fill, 0},
           im->color, grey);
    }
  }

  if (bar && bar->enabled) {
    if (const gl_texture* t = m_sprites.get(bar->track_sprite))
      quad(*t, centre, degrees, -half, half, {0, 1}, {1, 0}, glm::vec4(1.0f), 0.0f);
    const float f = std::clamp(bar->fraction(), 0.0f, 1.0f);
    if (const gl_texture* t = m_sprites.get(bar->fill_sprite); t && f > 0.0f)
      quad(*t, centre, degrees, -half, {-half.x + 2 * half.x * f, half.y}, {0, 1}, {f, 0},
           glm::vec4(1.0f), 0.0f);
  }

  if (draws_text(label)) {
    const text_request r = label_text(*label, m_box.scale);
    if (const gl_texture* t = m_texts.get(r.text, r.pixel_size, r.bold, r.outline_px, r.align)) {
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
  if (!blend && degrees == 0.0f && centre.x + lo.x <= 0.0f && centre.y + lo.y <= 0.0f &&
      centre.x + hi.x >= canvas_width && centre.y + hi.y >= canvas_height)
    m_cover = m_kinds.size();
  const float r = glm::radians(degrees);
  const float c = std::cos(r), s = std::sin(r);
  const auto corner = [&](float x, float y, float u, float v) {
    m_vertices.push_back({centre.x + c * x - s * y, centre.y + s * x + c * y, u, v, color.r,
                          color.g, color.b, color.a, grey});
  };
  spans_across_cut(lo.x, hi.x, uv_lo.x, uv_hi.x, t.picture_width(), t.cut_x, m_spans_x);
  spans_across_cut(lo.y, hi.y, uv_lo.y, uv_hi.y, t.picture_height(), t.cut_y, m_spans_y);
  for (const texture_span& y : m_spans_y)
    for (const texture_span& x : m_spans_x) {
      m_batches.back().count += 6;
      m_kinds.push_back({t.id, blend});
      // Texture v runs down the picture; canvas y runs up, so the top edge takes uv_hi.y.
      corner(x.lo, y.lo, x.t_lo, y.t_lo);
      corner(x.hi, y.lo, x.t_hi, y.t_lo);
      corner(x.hi, y.hi, x.t_hi, y.t_hi);
      corner(x.lo, y.lo, x.t_lo, y.t_lo);
      corner(x.hi, y.hi, x.t_hi, y.t_hi);
      corner(x.lo, y.hi, x.t_lo, y.t_hi);
    }
}

}  // namespace platform
