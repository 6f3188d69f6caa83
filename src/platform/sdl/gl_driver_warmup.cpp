/*
 * Loads EGL and compiles two tiny shaders on a helper thread, so that the driver's one-time work
 * is under way before the window needs it. The constructor starts the thread, which goes as far
 * through the EGL steps as they succeed and then sleeps until release sets the shared flag. Only
 * then does it take down what it made, in reverse order and on the same thread. Failures are
 * silent: each step is guarded by the results of those before it. On other platforms the class
 * compiles to an object that starts no thread.
 */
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

// The window's GL comes from the system's own library unless one is asked for.
bool default_gl_library() {
  // A variable that is set but empty counts as not set.
  for (const char* name : {"SDL_VIDEO_GL_DRIVER", "SDL_VIDEO_EGL_DRIVER"})
    if (const char* v = std::getenv(name); v && *v) return false;
  return true;
}

// The few EGL and GL names the helper uses, looked up at run time, so that the game links
// no GL library.
constexpr unsigned egl_platform_surfaceless = 0x31DD;
// Passed to query: with a null display it lists what EGL itself offers, with a display what that
// display offers.
constexpr int egl_extensions = 0x3055;
constexpr unsigned egl_opengl_es_api = 0x30A0;
constexpr int egl_context_major_version = 0x3098;
constexpr int egl_context_minor_version = 0x30FB;
// Closes the attribute list given to create_context.
constexpr int egl_none = 0x3038;
constexpr unsigned gl_vertex_shader = 0x8B31;
constexpr unsigned gl_fragment_shader = 0x8B30;

// A table of EGL functions, with handles as plain void pointers so that no EGL header is needed.
// Entries stay null until load finds them.
struct egl {
  using proc_fn = void* (*)(const char*);
  using platform_display_fn = void* (*)(unsigned, void*, const int*);
  using initialize_fn = unsigned (*)(void*, int*, int*);
  using terminate_fn = unsigned (*)(void*);
  using query_fn = const char* (*)(void*, int);
  using bind_api_fn = unsigned (*)(unsigned);
  using create_context_fn = void* (*)(void*, void*, void*, const int*);
  using destroy_context_fn = unsigned (*)(void*, void*);
  using make_current_fn = unsigned (*)(void*, void*, void*, void*);
  using release_thread_fn = unsigned (*)();
  proc_fn proc = nullptr;
  platform_display_fn platform_display = nullptr;
  initialize_fn initialize = nullptr;
  terminate_fn terminate = nullptr;
  query_fn query = nullptr;
  bind_api_fn bind_api = nullptr;
  create_context_fn create_context = nullptr;
  destroy_context_fn destroy_context = nullptr;
  make_current_fn make_current = nullptr;
  release_thread_fn release_thread = nullptr;

  bool load(void* library) {
    // The core functions by name in the library, the extension's through EGL itself.
    const auto core = [&](const char* name) { return dlsym(library, name); };
    proc = reinterpret_cast<proc_fn>(core("eglGetProcAddress"));
    // Without this one the extension function below cannot be looked up; the other entries stay
    // null.
    if (!proc) return false;
    platform_display = reinterpret_cast<platform_display_fn>(proc("eglGetPlatformDisplayEXT"));
    initialize = reinterpret_cast<initialize_fn>(core("eglInitialize"));
    terminate = reinterpret_cast<terminate_fn>(core("eglTerminate"));
    query = reinterpret_cast<query_fn>(core("eglQueryString"));
    bind_api = reinterpret_cast<bind_api_fn>(core("eglBindAPI"));
    create_context = reinterpret_cast<create_context_fn>(core("eglCreateContext"));
    destroy_context = reinterpret_cast<destroy_context_fn>(core("eglDestroyContext"));
    make_current = reinterpret_cast<make_current_fn>(core("eglMakeCurrent"));
    release_thread = reinterpret_cast<release_thread_fn>(core("eglReleaseThread"));
    // True only when the whole table is filled. After a false some entries may still be set, which
    // is why run tests release_thread before calling it.
    return platform_display && initialize && terminate && query && bind_api && create_context &&
           destroy_context && make_current && release_thread;
  }
};

// Finds a whole word in a space-separated list; a null list, as from a failed query, holds
// nothing.
bool has_word(const char* list, const char* word) {
  if (!list) return false;
  const std::size_t n = std::strlen(word);
  for (const char* p = std::strstr(list, word); p; p = std::strstr(p + n, word))
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  return false;
}

// Compiles one shader of each kind in the context current on this thread.
void compile_shaders(const egl& e) {
  using create_shader_fn = unsigned (*)(unsigned);
  using shader_source_fn = void (*)(unsigned, int, const char* const*, const int*);
  using shader_fn = void (*)(unsigned);
  const auto create_shader = reinterpret_cast<create_shader_fn>(e.proc("glCreateShader"));
  const auto shader_source = reinterpret_cast<shader_source_fn>(e.proc("glShaderSource"));
  const auto compile_shader = reinterpret_cast<shader_fn>(e.proc("glCompileShader"));
  const auto delete_shader = reinterpret_cast<shader_fn>(e.proc("glDeleteShader"));
  if (!create_shader || !shader_source || !compile_shader || !delete_shader) return;
  const char* vertex =
      "#version 300 es\nin vec2 a_position;\n"
      "void main() { gl_Position = vec4(a_position, 0.0, 1.0); }\n";
  const char* fragment =
      "#version 300 es\nprecision mediump float;\nuniform sampler2D u_texture;\n"
      "out vec4 o_color;\nvoid main() { o_color = texture(u_texture, vec2(0.5)); }\n";
  // The compile status is not read, since only the work done by the driver matters and the shaders
  // are thrown away.
  for (const auto& [kind, source] :
       {std::pair{gl_vertex_shader, vertex}, std::pair{gl_fragment_shader, fragment}}) {
    const unsigned s = create_shader(kind);
    if (!s) continue;
    shader_source(s, 1, &source, nullptr);
    compile_shader(s);
    delete_shader(s);
  }
}

}  // namespace
#endif

gl_driver_warmup::gl_driver_warmup() {
#if defined(__linux__) && !defined(__ANDROID__)
  // The thread is the last member declared, so the mutex, condition and flag that run uses already
  // exist when it starts.
  if (default_gl_library()) m_thread = std::thread([this] { run(); });
#endif
}

gl_driver_warmup::~gl_driver_warmup() {
  // Must come before the join: the helper waits for the flag, and joining first would hang. A
  // second release does no harm.
  release();
  if (m_thread.joinable()) m_thread.join();
}

void gl_driver_warmup::release() {
  std::lock_guard lock(m_mutex);
  // Set under the lock that the helper's wait checks it with, so a release that comes before the
  // helper reaches its wait is not lost.
  m_released = true;
  m_released_cv.notify_all();
}

void gl_driver_warmup::run() {
#if defined(__linux__) && !defined(__ANDROID__)
  // A display of no window system at all: it loads the same driver as the window's, and
  // asks nothing of the display server, which is busy opening the window.
  void* library = dlopen("libEGL.so.1", RTLD_LAZY | RTLD_LOCAL);
  egl e;
  void* display = nullptr;
  void* context = nullptr;
  if (library && e.load(library) &&
      has_word(e.query(nullptr, egl_extensions), "EGL_MESA_platform_surfaceless")) {
    display = e.platform_display(egl_platform_surfaceless, nullptr, nullptr);
    int major = 0, minor = 0;
    // Forgetting a display that did not initialise skips both the context steps and the terminate
    // below.
    if (display && !e.initialize(display, &major, &minor)) display = nullptr;
  }
  // An OpenGL ES 3.0 context like the window's, current without a surface, compiles the
  // first shaders of the process.
  if (display && has_word(e.query(display, egl_extensions), "EGL_KHR_surfaceless_context") &&
      has_word(e.query(display, egl_extensions), "EGL_KHR_no_config_context") &&
      e.bind_api(egl_opengl_es_api)) {
    // Name and value pairs: major version 3, minor version 0, then the end mark.
    const int wanted[] = {egl_context_major_version, 3, egl_context_minor_version, 0, egl_none};
    context = e.create_context(display, nullptr, nullptr, wanted);
    if (context && e.make_current(display, nullptr, nullptr, context)) compile_shaders(e);
  }
  {
    // Reached after a failure too, so the library stays open until release in every case.
    std::unique_lock lock(m_mutex);
    m_released_cv.wait(lock, [this] { return m_released; });
  }
  if (context) {
    // A context still current is not destroyed until it is let go, so it is unbound first.
    e.make_current(display, nullptr, nullptr, nullptr);
    e.destroy_context(display, context);
  }
  if (display) e.terminate(display);
  if (library) {
    // Frees EGL's state for this thread while the library's code is still loaded; after dlclose
    // the pointers in the table must not be called.
    if (e.release_thread) e.release_thread();
    dlclose(library);
  }
#endif
}

}  // namespace platform
