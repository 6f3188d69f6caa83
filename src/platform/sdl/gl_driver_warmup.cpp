#include "platform/sdl/gl_driver_warmup.hpp"

#include <cstdlib>
#include <cstring>
#include <utility>

#if defined(__linux__) && !defined(__ANDROID__)
#include <dlfcn.h>
#endif

namespace platform {

#if defined(__linux__) && !defined(__ANDROID__)
namespace {

// The window goes through SDL's X11 driver and its default GL library only when nothing
// asks for another.
bool window_on_x11() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return false;
  const char* video = std::getenv("SDL_VIDEODRIVER");
  if (video && *video && std::strcmp(video, "x11") != 0) return false;
  const char* library = std::getenv("SDL_VIDEO_GL_DRIVER");
  return !(library && *library);
}

// The few names of Xlib and GLX the helper uses, looked up in the libraries SDL opens for
// the window, so that the game links neither.
constexpr int glx_drawable_type = 0x8010;
constexpr int glx_pbuffer_bit = 0x0004;
constexpr int glx_render_type = 0x8011;
constexpr int glx_rgba_bit = 0x0001;
constexpr int glx_pbuffer_width = 0x8041;
constexpr int glx_pbuffer_height = 0x8040;
constexpr int glx_context_major_version = 0x2091;
constexpr int glx_context_minor_version = 0x2092;
constexpr int glx_context_profile_mask = 0x9126;
constexpr int glx_context_es_profile_bit = 0x0004;
constexpr unsigned gl_vertex_shader = 0x8B31;
constexpr unsigned gl_fragment_shader = 0x8B30;

struct x_display {
  using open_fn = void* (*)(const char*);
  using close_fn = int (*)(void*);
  using screen_fn = int (*)(void*);
  open_fn open = nullptr;
  close_fn close = nullptr;
  screen_fn default_screen = nullptr;
};

struct glx {
  using query_fn = const char* (*)(void*, int);
  using proc_fn = void* (*)(const unsigned char*);
  using choose_fn = void** (*)(void*, int, const int*, int*);
  using create_context_fn = void* (*)(void*, void*, void*, int, const int*);
  using destroy_context_fn = void (*)(void*, void*);
  using create_pbuffer_fn = unsigned long (*)(void*, void*, const int*);
  using destroy_pbuffer_fn = void (*)(void*, unsigned long);
  using make_current_fn = int (*)(void*, unsigned long, unsigned long, void*);
  using free_fn = int (*)(void*);
  query_fn query_extensions = nullptr;
  proc_fn proc = nullptr;
  choose_fn choose_config = nullptr;
  create_context_fn create_context = nullptr;
  destroy_context_fn destroy_context = nullptr;
  create_pbuffer_fn create_pbuffer = nullptr;
  destroy_pbuffer_fn destroy_pbuffer = nullptr;
  make_current_fn make_current = nullptr;
  free_fn free = nullptr;

  void* get(const char* name) const { return proc(reinterpret_cast<const unsigned char*>(name)); }
};

// What the helper made on its connection, taken down in reverse.
struct warm_context {
  void* context = nullptr;
  unsigned long pbuffer = 0;
};

// An OpenGL ES 3.0 context like the window's, current on a 1 x 1 off-screen surface, with
// one shader of each kind compiled in it.
warm_context compile_in_own_context(const glx& g, void* display, int screen) {
  warm_context made;
  const int config_wanted[] = {glx_drawable_type, glx_pbuffer_bit, glx_render_type, glx_rgba_bit,
                               0};
  int count = 0;
  void** configs = g.choose_config(display, screen, config_wanted, &count);
  if (!configs) return made;
  if (count > 0) {
    const int context_wanted[] = {glx_context_major_version, 3, glx_context_minor_version, 0,
                                  glx_context_profile_mask, glx_context_es_profile_bit, 0};
    made.context = g.create_context(display, configs[0], nullptr, 1, context_wanted);
    const int size[] = {glx_pbuffer_width, 1, glx_pbuffer_height, 1, 0};
    if (made.context) made.pbuffer = g.create_pbuffer(display, configs[0], size);
  }
  g.free(configs);
  if (!made.context || !made.pbuffer ||
      !g.make_current(display, made.pbuffer, made.pbuffer, made.context))
    return made;
  using create_shader_fn = unsigned (*)(unsigned);
  using shader_source_fn = void (*)(unsigned, int, const char* const*, const int*);
  using shader_fn = void (*)(unsigned);
  const auto create_shader = reinterpret_cast<create_shader_fn>(g.get("glCreateShader"));
  const auto shader_source = reinterpret_cast<shader_source_fn>(g.get("glShaderSource"));
  const auto compile_shader = reinterpret_cast<shader_fn>(g.get("glCompileShader"));
  const auto delete_shader = reinterpret_cast<shader_fn>(g.get("glDeleteShader"));
  if (!create_shader || !shader_source || !compile_shader || !delete_shader) return made;
  const char* vertex = "#version 300 es\nin vec2 a_position;\n"
                       "void main() { gl_Position = vec4(a_position, 0.0, 1.0); }\n";
  const char* fragment = "#version 300 es\nprecision mediump float;\nuniform sampler2D u_texture;\n"
                         "out vec4 o_color;\n"
                         "void main() { o_color = texture(u_texture, vec2(0.5)); }\n";
  for (const auto& [kind, source] : {std::pair{gl_vertex_shader, vertex},
                                     std::pair{gl_fragment_shader, fragment}}) {
    const unsigned s = create_shader(kind);
    shader_source(s, 1, &source, nullptr);
    compile_shader(s);
    delete_shader(s);
  }
  return made;
}

}  // namespace
#endif

gl_driver_warmup::gl_driver_warmup() {
#if defined(__linux__) && !defined(__ANDROID__)
  if (window_on_x11()) m_thread = std::thread([this] { run(); });
#endif
}

gl_driver_warmup::~gl_driver_warmup() {
  release();
  if (m_thread.joinable()) m_thread.join();
}

void gl_driver_warmup::release() {
  std::lock_guard lock(m_mutex);
  m_released = true;
  m_released_cv.notify_all();
}

void gl_driver_warmup::run() {
#if defined(__linux__) && !defined(__ANDROID__)
  // The same libraries SDL opens for the window; each is loaded once for the process.
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
  void* gl = dlopen("libGL.so.1", RTLD_LAZY | RTLD_LOCAL);
  x_display x;
  glx g;
  if (x11) {
    x.open = reinterpret_cast<x_display::open_fn>(dlsym(x11, "XOpenDisplay"));
    x.close = reinterpret_cast<x_display::close_fn>(dlsym(x11, "XCloseDisplay"));
    x.default_screen = reinterpret_cast<x_display::screen_fn>(dlsym(x11, "XDefaultScreen"));
    g.free = reinterpret_cast<glx::free_fn>(dlsym(x11, "XFree"));
  }
  if (gl) {
    g.query_extensions = reinterpret_cast<glx::query_fn>(dlsym(gl, "glXQueryExtensionsString"));
    g.proc = reinterpret_cast<glx::proc_fn>(dlsym(gl, "glXGetProcAddressARB"));
  }
  void* display = x.open && x.close && x.default_screen && g.query_extensions && g.proc && g.free
                      ? x.open(nullptr)
                      : nullptr;
  warm_context made;
  if (display) {
    const int screen = x.default_screen(display);
    // The first GLX question on a connection sets GLX up for its screens, which loads the
    // driver.
    const char* extensions = g.query_extensions(display, screen);
    // A context the driver cannot make would be an X error, which ends the program unless
    // a handler is set, and the handler is the whole process's: only what it offers is
    // asked for.
    const auto offers = [&](const char* name) {
      return extensions && std::strstr(extensions, name) != nullptr;
    };
    g.choose_config = reinterpret_cast<glx::choose_fn>(g.get("glXChooseFBConfig"));
    g.create_context = reinterpret_cast<glx::create_context_fn>(g.get("glXCreateContextAttribsARB"));
    g.destroy_context = reinterpret_cast<glx::destroy_context_fn>(g.get("glXDestroyContext"));
    g.create_pbuffer = reinterpret_cast<glx::create_pbuffer_fn>(g.get("glXCreatePbuffer"));
    g.destroy_pbuffer = reinterpret_cast<glx::destroy_pbuffer_fn>(g.get("glXDestroyPbuffer"));
    g.make_current = reinterpret_cast<glx::make_current_fn>(g.get("glXMakeContextCurrent"));
    if (offers("GLX_ARB_create_context_profile") && offers("GLX_EXT_create_context_es") &&
        g.choose_config && g.create_context && g.destroy_context && g.create_pbuffer &&
        g.destroy_pbuffer && g.make_current)
      made = compile_in_own_context(g, display, screen);
  }
  {
    std::unique_lock lock(m_mutex);
    m_released_cv.wait(lock, [this] { return m_released; });
  }
  if (display) {
    if (made.context) g.make_current(display, 0, 0, nullptr);
    if (made.pbuffer) g.destroy_pbuffer(display, made.pbuffer);
    if (made.context) g.destroy_context(display, made.context);
    x.close(display);
  }
  if (gl) dlclose(gl);
  if (x11) dlclose(x11);
#endif
}

}  // namespace platform
