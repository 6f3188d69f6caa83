// The yardstick of scripts/measure-render: a window like the game's (OpenGL ES 3.0, 720 x
// 1280, 8 bits a colour, one sample a pixel, a depth buffer) that only clears and presents,
// 60 times a second, until it is closed or killed. What it costs to start and what memory it
// holds are what any program of this kind pays before it draws anything of its own.
//
//   bare_window [--seconds S] [--frames N] [--picture] [--pictures LIST [--layer]]
//               [--triangles N [--draws D]]
//
// The other options give the floor of what drawing anything costs on this GL:
//   --picture      one window-sized picture, drawn by the least shader there is, every frame
//                  (a screen of the game shows at least that much)
//   --pictures LIST  pictures of these sizes (WxH, comma-separated, the first one stretched
//                  over the window) uploaded and drawn every frame, each at its own size
//                  from the window's bottom left: what a 2D screen of the game holds of
//                  pictures, without the game
//   --layer        with --pictures, all but the last picture drawn once into a window-sized
//                  picture of its own, which every frame copies into the window before the
//                  last picture is drawn over it, as the game's UI layer does
//   --triangles N  N small lit triangles every frame, in D draw calls (default 1), over a
//                  square of 360 x 360 pixels: about what the 3D match's characters are on
//                  the board, without their shadows, the board or anything else
//   --frames N     N frames as fast as they go, then `frame cost: X ms` on stdout
//
// With LUDO_REPORT_FIRST_FRAME=1 it prints `first frame presented at N ns` on stderr, as the
// game does.

#include <SDL.h>
#define GL_GLES_PROTOTYPES 0
#include <GLES3/gl3.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "yardstick_window.hpp"

namespace {

#define BARE_GL(X)                                                                        \
  X(PFNGLCLEARCOLORPROC, ClearColor)                                                      \
  X(PFNGLCLEARPROC, Clear) X(PFNGLCREATESHADERPROC, CreateShader)                         \
  X(PFNGLSHADERSOURCEPROC, ShaderSource) X(PFNGLCOMPILESHADERPROC, CompileShader)         \
  X(PFNGLGETSHADERIVPROC, GetShaderiv) X(PFNGLCREATEPROGRAMPROC, CreateProgram)           \
  X(PFNGLATTACHSHADERPROC, AttachShader) X(PFNGLLINKPROGRAMPROC, LinkProgram)             \
  X(PFNGLGETPROGRAMIVPROC, GetProgramiv) X(PFNGLUSEPROGRAMPROC, UseProgram)               \
  X(PFNGLGENTEXTURESPROC, GenTextures) X(PFNGLBINDTEXTUREPROC, BindTexture)               \
  X(PFNGLTEXPARAMETERIPROC, TexParameteri) X(PFNGLTEXIMAGE2DPROC, TexImage2D)             \
  X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays) X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray) \
  X(PFNGLGENBUFFERSPROC, GenBuffers) X(PFNGLBINDBUFFERPROC, BindBuffer)                   \
  X(PFNGLBUFFERDATAPROC, BufferData) X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer) \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                            \
  X(PFNGLDRAWARRAYSPROC, DrawArrays) X(PFNGLENABLEPROC, Enable)                           \
  X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation) X(PFNGLUNIFORM1FPROC, Uniform1f)     \
  X(PFNGLUNIFORM4FPROC, Uniform4f) X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)           \
  X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                            \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                                  \
  X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer) X(PFNGLVIEWPORTPROC, Viewport)             \
  X(PFNGLFINISHPROC, Finish)

#define BARE_GL_DECLARE(type, name) type gl##name = nullptr;
BARE_GL(BARE_GL_DECLARE)

bool load_gl() {
  bool ok = true;
#define BARE_GL_LOAD(type, name)                                           \
  gl##name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name)); \
  ok = ok && gl##name != nullptr;
  BARE_GL(BARE_GL_LOAD)
  return ok;
}

GLuint program(const char* vertex, const char* fragment) {
  const GLuint p = glCreateProgram();
  for (const auto& [kind, text] : {std::pair{GL_VERTEX_SHADER, vertex}, {GL_FRAGMENT_SHADER, fragment}}) {
    const GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) return 0;
    glAttachShader(p, s);
  }
  glLinkProgram(p);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  return ok ? p : 0;
}

// One triangle over the whole window, showing a picture texel for texel.
const char* picture_vertex = R"(#version 300 es
out vec2 v_uv;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  v_uv = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
})";
// A picture over the rectangle u_rect (x0, y0, x1, y1 in clip space), two triangles.
const char* placed_vertex = R"(#version 300 es
uniform vec4 u_rect;
out vec2 v_uv;
void main() {
  int k = gl_VertexID % 6;
  v_uv = vec2(k == 1 || k == 2 || k == 4 ? 1.0 : 0.0, k == 2 || k == 4 || k == 5 ? 1.0 : 0.0);
  gl_Position = vec4(mix(u_rect.xy, u_rect.zw, v_uv), 0.0, 1.0);
})";
const char* picture_fragment = R"(#version 300 es
precision mediump float;
uniform sampler2D u_picture;
in vec2 v_uv;
out vec4 o_color;
void main() { o_color = texture(u_picture, v_uv); })";

// Lit per vertex, as the game's world is, turning a little every frame so that nothing of
// it can be kept.
const char* lit_vertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
uniform float u_turn;
out vec3 v_color;
void main() {
  float c = cos(u_turn), s = sin(u_turn);
  vec3 n = vec3(c * a_normal.x - s * a_normal.z, a_normal.y, s * a_normal.x + c * a_normal.z);
  v_color = vec3(0.8, 0.3, 0.2) * (0.4 + 0.6 * max(dot(n, normalize(vec3(0.3, 0.8, 0.5))), 0.0));
  gl_Position = vec4(a_position, 1.0);
})";
const char* lit_fragment = R"(#version 300 es
precision mediump float;
in vec3 v_color;
out vec4 o_color;
void main() { o_color = vec4(v_color, 1.0); })";

// A grid of small quads, two triangles each, over a square of 360 x 360 pixels in the
// middle of a 720 x 1280 window; every quad leans its own way.
std::vector<float> triangles(int count) {
  const int quads = std::max(1, count / 2);
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(quads))));
  const float w = 0.5f / static_cast<float>(side), h = 0.28125f / static_cast<float>(side);
  std::vector<float> out;
  for (int q = 0; q < quads; ++q) {
    const float x = -0.25f + static_cast<float>(q % side) * 2.0f * w;
    const float y = -0.140625f + static_cast<float>(q / side) * 2.0f * h;
    const float nx = std::sin(static_cast<float>(q)), nz = std::cos(static_cast<float>(q) * 1.7f);
    const float corners[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
    for (const auto& c : corners)
      for (const float v : {x + c[0] * 2.0f * w, y + c[1] * 2.0f * h, 0.5f * c[0], nx, 0.5f, nz})
        out.push_back(v);
  }
  return out;
}

// Texels that do not repeat, so that nothing about them can be kept in less.
GLuint upload(int w, int h, unsigned seed) {
  std::vector<unsigned char> texels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u);
  for (std::size_t i = 0; i < texels.size(); ++i)
    texels[i] = static_cast<unsigned char>(i * 7 / 5 + seed);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  return texture;
}

struct placed_picture {
  GLuint texture;
  float rect[4];
};

// "720x1280,720x720" as sizes; false when the list does not read so.
bool read_sizes(std::string_view list, std::vector<std::pair<int, int>>& out) {
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::string item(list.substr(0, comma));
    int w = 0, h = 0;
    if (std::sscanf(item.c_str(), "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0 || w > 4096 || h > 4096)
      return false;
    out.emplace_back(w, h);
    list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
  }
  return !out.empty();
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 0;
  int frames = 0;
  bool picture = false;
  bool layer = false;
  std::vector<std::pair<int, int>> sizes;
  int triangle_count = 0;
  int draws = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--seconds" && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else if (a == "--frames" && i + 1 < argc) {
      frames = std::atoi(argv[++i]);
    } else if (a == "--picture") {
      picture = true;
    } else if (a == "--pictures" && i + 1 < argc && read_sizes(argv[i + 1], sizes)) {
      ++i;
    } else if (a == "--layer") {
      layer = true;
    } else if (a == "--triangles" && i + 1 < argc) {
      triangle_count = std::atoi(argv[++i]);
    } else if (a == "--draws" && i + 1 < argc) {
      draws = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fputs("usage: bare_window [--seconds S] [--frames N] [--picture] "
                 "[--pictures WxH,... [--layer]] [--triangles N [--draws D]]\n",
                 stderr);
      return 2;
    }
  }
  yardstick::window win;
  if (!yardstick::open(win, "bare_window", "bare", 720, 1280)) return 1;
  SDL_Window* const window = win.sdl;
  SDL_GL_SetSwapInterval(frames > 0 ? 0 : 1);
  if (!load_gl()) {
    std::fputs("bare_window: the GL entry points are missing\n", stderr);
    return 1;
  }
  GLuint picture_program = 0, lit_program = 0;
  GLint turn = -1;
  GLsizei vertices = 0;
  if (picture && sizes.empty()) {
    picture_program = program(picture_vertex, picture_fragment);
    upload(720, 1280, 0);
  }
  // The pictures at their own sizes, the first over the whole window.
  GLuint placed_program = 0, layer_fbo = 0;
  GLint rect_uniform = -1;
  std::vector<placed_picture> pictures;
  std::size_t first_over_layer = 0;
  const auto draw_pictures = [&](std::size_t from, std::size_t to) {
    glUseProgram(placed_program);
    for (std::size_t k = from; k < to; ++k) {
      glBindTexture(GL_TEXTURE_2D, pictures[k].texture);
      const float* r = pictures[k].rect;
      glUniform4f(rect_uniform, r[0], r[1], r[2], r[3]);
      glDrawArrays(GL_TRIANGLES, 0, 6);
    }
  };
  if (!sizes.empty()) {
    placed_program = program(placed_vertex, picture_fragment);
    if (!placed_program) {
      std::fputs("bare_window: a shader could not be built\n", stderr);
      return 1;
    }
    rect_uniform = glGetUniformLocation(placed_program, "u_rect");
    for (std::size_t k = 0; k < sizes.size(); ++k) {
      const auto [w, h] = sizes[k];
      const float x1 = k == 0 ? 1.0f : -1.0f + 2.0f * static_cast<float>(w) / 720.0f;
      const float y1 = k == 0 ? 1.0f : -1.0f + 2.0f * static_cast<float>(h) / 1280.0f;
      pictures.push_back({upload(w, h, static_cast<unsigned>(k)), {-1.0f, -1.0f, x1, y1}});
    }
    if (layer && pictures.size() > 1) {
      GLuint layer_texture = upload(720, 1280, 0);
      glGenFramebuffers(1, &layer_fbo);
      glBindFramebuffer(GL_FRAMEBUFFER, layer_fbo);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, layer_texture, 0);
      glViewport(0, 0, 720, 1280);
      draw_pictures(0, pictures.size() - 1);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      first_over_layer = pictures.size() - 1;
    }
  }
  if (triangle_count > 0) {
    lit_program = program(lit_vertex, lit_fragment);
    turn = lit_program ? glGetUniformLocation(lit_program, "u_turn") : -1;
    const std::vector<float> v = triangles(triangle_count);
    vertices = static_cast<GLsizei>(v.size() / 6);
    GLuint vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                 GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnable(GL_DEPTH_TEST);
  }
  if ((picture && !picture_program) || (triangle_count > 0 && !lit_program)) {
    std::fputs("bare_window: a shader could not be built\n", stderr);
    return 1;
  }
  const bool report = std::getenv("LUDO_REPORT_FIRST_FRAME") != nullptr;
  const Uint64 start = SDL_GetTicks64();
  bool first = true;
  bool open = true;
  int drawn = 0;
  const auto timed_from = std::chrono::steady_clock::now();
  while (open) {
    const Uint64 frame_start = SDL_GetTicks64();
    SDL_Event ev;
    while (SDL_PollEvent(&ev))
      if (ev.type == SDL_QUIT) open = false;
    glClearColor(0.06f, 0.08f, 0.10f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (picture_program) {
      glUseProgram(picture_program);
      glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    if (layer_fbo) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, layer_fbo);
      glBlitFramebuffer(0, 0, 720, 1280, 0, 0, 720, 1280, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    }
    if (placed_program) draw_pictures(first_over_layer, pictures.size());
    if (lit_program) {
      glUseProgram(lit_program);
      glUniform1f(turn, 0.05f * static_cast<float>(drawn));
      // Whole quads in each call, as many calls as asked for.
      const GLsizei per = (vertices / 6 + draws - 1) / draws * 6;
      for (GLsizei at = 0; at < vertices; at += per)
        glDrawArrays(GL_TRIANGLES, at, std::min(per, vertices - at));
    }
    SDL_GL_SwapWindow(window);
    ++drawn;
    if (first && report) {
      const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
      std::fprintf(stderr, "first frame presented at %lld ns\n", static_cast<long long>(ns));
    }
    first = false;
    if (seconds > 0 && (SDL_GetTicks64() - start) / 1000.0 >= seconds) open = false;
    if (frames > 0) {
      if (drawn >= frames) open = false;
      continue;
    }
    const Uint64 spent = SDL_GetTicks64() - frame_start;
    if (spent < 16) SDL_Delay(static_cast<Uint32>(16 - spent));
  }
  if (frames > 0) {
    glFinish();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - timed_from)
            .count();
    std::printf("frame cost: %.3f ms\n", ms / drawn);
  }
  return 0;
}
