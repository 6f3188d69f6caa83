#include "platform/sdl/sdl_backend.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <dlfcn.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string_view>

#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/sdl/asset_dir.hpp"
#include "platform/sdl/gl_api.hpp"
#include "platform/sdl/sdl_audio.hpp"
#include "platform/sdl/text_prefetch.hpp"
#include "platform/sdl/ui_renderer.hpp"
#include "platform/sdl/world_renderer.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// A page's WebGL names the browser as its renderer ("WebKit WebGL") whatever draws it; the
// browser's debug extension, where it gives it, names the driver behind, a software one
// (a headless browser's, or a desktop's without a usable graphics card) included. Writes it
// into `out` (empty where the browser does not say).
// clang-format off
EM_JS(void, ludo_webgl_driver, (char* out, int size), {
  var gl = (typeof GLctx !== 'undefined' && GLctx) || Module.ctx;
  var ext = gl && gl.getExtension('WEBGL_debug_renderer_info');
  var name = ext ? gl.getParameter(ext.UNMASKED_RENDERER_WEBGL) : '';
  stringToUTF8(String(name || ''), out, size);
});
// clang-format on
#endif

namespace platform {

namespace {

// Outside the canvas: the bars of the letterbox.
constexpr float bar_grey = 0.0f;
// The canvas behind everything, seen only where a scene leaves it uncovered.
constexpr float canvas_clear[3] = {0.06f, 0.08f, 0.10f};
// Samples a pixel of the window: one. The 3D renderer smooths its edges in targets of its
// own, multisampled only where something is drawn; a multisampled window would make every
// pixel of every screen, and each clear and present, cost four.
constexpr int window_samples = 0;

glm::ivec2 initial_window_size() {
  glm::ivec2 size{static_cast<int>(canvas_width), static_cast<int>(canvas_height)};
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && usable.h < size.y) {
    // A screen lower than the canvas gets a window that fits, in the canvas's proportions.
    const float f = usable.h * 0.95f / canvas_height;
    size = {static_cast<int>(canvas_width * f), static_cast<int>(canvas_height * f)};
  }
  return size;
}

}  // namespace

std::unique_ptr<sdl_backend> sdl_backend::open(std::string& error) {
  auto b = start(error);
  if (b && !b->open_window(error)) b.reset();
  return b;
}

void sdl_backend::start_core() { SDL_Init(0); }

std::unique_ptr<sdl_backend> sdl_backend::start(std::string& error) {
  // Touch comes in as finger events; the mouse events SDL would also make from it would
  // count every tap twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
#if defined(__linux__) && !defined(__ANDROID__)
  // The window's GL on X11 stays with GLX, SDL's own choice there: through EGL it opens some
  // 25 ms sooner on the software driver, but every frame's hand-over to the screen costs
  // about twice as long, which a player pays each frame for the rest of the session.

  // On a desktop without a display SDL would try every driver in turn and print their
  // complaints; the one line below says it better.
  if (!SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY") && !SDL_getenv("SDL_VIDEODRIVER")) {
    error = "no display (DISPLAY and WAYLAND_DISPLAY are not set)";
    return nullptr;
  }
#endif
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("no display (") + SDL_GetError() + ")";
    return nullptr;
  }
  // With no display, SDL falls back on its offscreen driver: a window nobody can see. That
  // is only wanted when asked for by name (for measurements and tests).
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
  if (driver && std::strcmp(driver, "offscreen") == 0 &&
      !(wanted && std::strcmp(wanted, "offscreen") == 0)) {
    SDL_Quit();
    error = "no display (set DISPLAY, or SDL_VIDEODRIVER=offscreen for an invisible window)";
    return nullptr;
  }
  std::unique_ptr<sdl_backend> b(new sdl_backend());
  b->m_planned_size = initial_window_size();
  if (TTF_Init() != 0) b->log(std::string("Text is off: ") + TTF_GetError());
  return b;
}

namespace {

constexpr int glx_screen = 0x800C;

bool has_word(const char* list, std::string_view word) {
  const std::string_view all(list);
  for (std::size_t at = all.find(word); at != std::string_view::npos; at = all.find(word, at + 1)) {
    const std::size_t end = at + word.size();
    if ((at == 0 || all[at - 1] == ' ') && (end == all.size() || all[end] == ' ')) return true;
  }
  return false;
}

// X11's copy of part of the back buffer to the screen, where the window's context is a GLX
// one whose driver has it: the function, and the display and window it takes; null where
// not. GLX's names are looked up in the library SDL loaded for the context, so that the
// game links without it.
void* find_copy_sub_buffer(void*& display, unsigned long& drawable) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return nullptr;
  // Only a library already loaded: a context made through EGL has none. SDL holds its own
  // reference for as long as the window lives.
  void* library = dlopen("libGL.so.1", RTLD_LAZY | RTLD_NOLOAD);
  if (!library) return nullptr;
  using current_fn = void* (*)();
  using drawable_fn = unsigned long (*)();
  using extensions_fn = const char* (*)(void*, int);
  using query_context_fn = int (*)(void*, void*, int, int*);
  using proc_fn = void* (*)(const unsigned char*);
  const auto context = reinterpret_cast<current_fn>(dlsym(library, "glXGetCurrentContext"));
  const auto current_display = reinterpret_cast<current_fn>(dlsym(library, "glXGetCurrentDisplay"));
  const auto current_drawable =
      reinterpret_cast<drawable_fn>(dlsym(library, "glXGetCurrentDrawable"));
  const auto extensions =
      reinterpret_cast<extensions_fn>(dlsym(library, "glXQueryExtensionsString"));
  const auto query_context = reinterpret_cast<query_context_fn>(dlsym(library, "glXQueryContext"));
  const auto proc = reinterpret_cast<proc_fn>(dlsym(library, "glXGetProcAddressARB"));
  dlclose(library);
  if (!context || !current_display || !current_drawable || !extensions || !query_context || !proc ||
      !context())
    return nullptr;
  display = current_display();
  drawable = current_drawable();
  int screen = 0;
  if (!display || !drawable || query_context(display, context(), glx_screen, &screen) != 0)
    return nullptr;
  const char* names = extensions(display, screen);
  if (!names || !has_word(names, "GLX_MESA_copy_sub_buffer")) return nullptr;
  return proc(reinterpret_cast<const unsigned char*>("glXCopySubBufferMESA"));
}

}  // namespace

bool sdl_backend::open_window(std::string& error) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  const glm::ivec2 size = m_planned_size;
  for (const int samples : {window_samples}) {
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
#ifdef __EMSCRIPTEN__
    // In a page the canvas is as large as the page (its style says so) and its pixels are
    // the screen's, devicePixelRatio to a CSS pixel: a phone's picture stays sharp.
    const Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
#else
    const Uint32 flags = 0;
#endif
    m_window =
        SDL_CreateWindow("Ludo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y,
                         SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN | flags);
    if (!m_window) {
      error = std::string("the window couldn't be opened (") + SDL_GetError() + ")";
      continue;
    }
    m_context = SDL_GL_CreateContext(m_window);
    if (m_context) break;
    error = std::string("no OpenGL ES 3.0 context (") + SDL_GetError() + ")";
    SDL_DestroyWindow(m_window);
    m_window = nullptr;
  }
  if (!m_context) return false;
  error.clear();
  if (const std::string missing = gl::load(); !missing.empty()) {
    error = "the OpenGL ES driver lacks " + missing;
    return false;
  }
  const auto gl_text = [](GLenum what) {
    const auto* t = reinterpret_cast<const char*>(gl::GetString(what));
    return std::string(t ? t : "?");
  };
  GLint samples = 0;
  gl::GetIntegerv(GL_SAMPLES, &samples);
  std::string renderer = gl_text(GL_RENDERER);
#ifdef __EMSCRIPTEN__
  char driver[256] = {};
  ludo_webgl_driver(driver, sizeof driver);
  if (driver[0]) renderer += std::string(" (") + driver + ")";
#endif
  log("Window open: " + gl_text(GL_VERSION) + " on " + renderer + ", " +
      (samples > 1 ? std::to_string(samples) + "x multisampling" : "no multisampling"));
  // A software rasteriser pays for every sample on the processor: there the 3D world goes
  // without multisampling, and phones' cards, which resolve it for free, keep it.
  const bool software = renderer.find("llvmpipe") != std::string::npos ||
                        renderer.find("softpipe") != std::string::npos ||
                        renderer.find("SwiftShader") != std::string::npos;
  m_multisampling = m_multisampling_choice == choice::on ||
                    (m_multisampling_choice == choice::automatic && !software);
  log(std::string("3D edges: ") +
      (m_multisampling ? "smoothed by 4x multisampling" : "one sample a pixel") +
      (m_multisampling_choice != choice::automatic ? " (as --multisampling asks)"
       : software ? " (a software rasteriser; --multisampling on forces it)"
                  : " (--multisampling off turns it off)"));
  // The check presents two frames, unsynchronised so that it costs no display refresh.
  SDL_GL_SetSwapInterval(0);
  m_back_buffer_kept = m_kept_choice != choice::off && check_back_buffer_kept();
  log(m_back_buffer_kept ? "The back buffer keeps its picture across swaps: frames draw only "
                           "what changed"
      : m_kept_choice == choice::off
          ? "Every frame is drawn whole (as --kept-back-buffer off asks)"
          : "The back buffer loses its picture across swaps: every frame is drawn whole");
  // Vertical sync where the display has it; the frame cap does the pacing either way.
  SDL_GL_SetSwapInterval(1);
  if (m_back_buffer_kept) {
    m_copy_sub_buffer =
        reinterpret_cast<copy_sub_buffer_fn>(find_copy_sub_buffer(m_x_display, m_x_drawable));
    log(m_copy_sub_buffer ? "Repaired frames put only their changed rectangles on the screen"
                          : "Repaired frames present the whole back buffer");
  }

  if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0)
    log(std::string("PNG support is missing: ") + IMG_GetError());

  const std::filesystem::path assets = asset_dir();
  const auto to_log = [this](const std::string& line) { log(line); };
  m_ui = std::make_unique<ui_renderer>(assets, to_log);
  if (!m_ui->ready()) {
    error = "the UI shaders couldn't be built";
    return false;
  }
  if (m_texts_ahead) m_ui->read_texts_ahead(std::move(m_texts_ahead));
  // The UI's layer holds the still part of a 2D screen while something over it moves. Over a
  // kept back buffer the dirty rectangles need no layer, but a frame drawn whole there (a
  // screen change, a panel over most of the screen) would draw every quad again: 2.6-4.9 bare
  // frames against 1.4-1.6 with the layer. Only runs of such frames draw one, so that a
  // screen drawn in dirty rectangles holds none (3-4 MiB).
  m_ui->set_layer_allowed(true);
  m_audio = std::make_unique<sdl_audio>(assets, to_log);
  if (m_muted) m_audio->set_muted(true);
  return true;
}

bool sdl_backend::check_back_buffer_kept() {
#ifdef __EMSCRIPTEN__
  // A page's drawing buffer is handed to the browser only when the frame's call returns, and
  // is cleared after the browser shows it: two swaps within one call cannot tell, and read as
  // kept. The page draws whole frames.
  return false;
#endif
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(m_window, &w, &h);
  if (w <= 0 || h <= 0) return false;
  gl::Disable(GL_SCISSOR_TEST);
  gl::Viewport(0, 0, w, h);
  // Two blacks a player cannot tell apart, as the window's first frames.
  const auto clear_and_swap = [&](float blue) {
    gl::ClearColor(0.0f, 0.0f, blue, 1.0f);
    gl::Clear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(m_window);
  };
  clear_and_swap(0.0f);
  clear_and_swap(3.0f / 255.0f);
  unsigned char pixel[4] = {0, 0, 0, 0};
  gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl::ReadPixels(w / 2, h / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  return pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 3;
}

void sdl_backend::read_texts_ahead(const engine& e) {
  if (!TTF_WasInit()) return;
  const letterbox box =
      letterbox::fit({static_cast<float>(m_planned_size.x), static_cast<float>(m_planned_size.y)});
  m_texts_ahead = std::make_unique<text_prefetch>(asset_dir(), ui_renderer::texts_to_draw(e, box));
}

sdl_backend::~sdl_backend() {
  // The GL objects go while their context is still current; the fonts before the font
  // library.
  m_texts_ahead.reset();
  m_world.reset();
  m_ui.reset();
  m_audio.reset();
  if (m_context) SDL_GL_DeleteContext(m_context);
  if (m_window) SDL_DestroyWindow(m_window);
  if (TTF_WasInit()) TTF_Quit();
  IMG_Quit();
  SDL_Quit();
}

void sdl_backend::set_log(log_fn log) {
  m_log = std::move(log);
  for (const auto& line : m_early_log) m_log(line);
  m_early_log.clear();
}

void sdl_backend::log(const std::string& line) {
  if (m_log)
    m_log(line);
  else
    m_early_log.push_back(line);
}

letterbox sdl_backend::window_box() const {
  int w = m_planned_size.x, h = m_planned_size.y;
  if (m_window) SDL_GetWindowSize(m_window, &w, &h);
  return letterbox::fit({static_cast<float>(w), static_cast<float>(h)});
}

letterbox sdl_backend::drawable_box(int& width, int& height) const {
  SDL_GL_GetDrawableSize(m_window, &width, &height);
  return letterbox::fit({static_cast<float>(width), static_cast<float>(height)});
}

glm::vec2 sdl_backend::window_to_canvas(glm::vec2 p) const {
  return window_box().window_to_canvas(p);
}

glm::vec2 sdl_backend::canvas_to_window(glm::vec2 c) const {
  return window_box().canvas_to_window(c);
}

void sdl_backend::set_paused(engine& e, bool paused) {
  if (paused == m_paused) return;
  m_paused = paused;
  e.set_application_paused(paused);
}

void sdl_backend::pointer_down(input_state& in, glm::vec2 p) {
  in.pointer_pressed = true;
  in.pointer_held = true;
  pointer_move(in, p);
}

void sdl_backend::pointer_move(input_state& in, glm::vec2 p) {
  in.pointer_screen = p;
  in.pointer_position = window_to_canvas(p);
}

void sdl_backend::pointer_up(input_state& in, glm::vec2 p) {
  if (in.pointer_pressed) {
    m_pending_release = p;
    return;
  }
  in.pointer_released = true;
  in.pointer_held = false;
  pointer_move(in, p);
}

bool sdl_backend::poll(engine& e, input_state& in) {
  if (m_pending_release) {
    pointer_up(in, *m_pending_release);
    m_pending_release.reset();
  }
  bool open = true;
  SDL_Event ev;
  // Events after a press wait for the next frame when the press's release is already
  // held back, so that a later press cannot overtake it.
  while (!m_pending_release && SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_QUIT:
        open = false;
        break;
      case SDL_KEYDOWN:
        if (!ev.key.repeat &&
            (ev.key.keysym.sym == SDLK_ESCAPE || ev.key.keysym.sym == SDLK_AC_BACK))
          in.back_pressed = true;
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT)
          pointer_down(in, {static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)});
        break;
      case SDL_MOUSEBUTTONUP:
        if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT)
          pointer_up(in, {static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)});
        break;
      case SDL_MOUSEMOTION:
        if (ev.motion.which != SDL_TOUCH_MOUSEID)
          pointer_move(in, {static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)});
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // Finger positions are fractions of the window.
        int w = 0, h = 0;
        SDL_GetWindowSize(m_window, &w, &h);
        const glm::vec2 p{ev.tfinger.x * w, ev.tfinger.y * h};
        const long long id = static_cast<long long>(ev.tfinger.fingerId);
        if (ev.type == SDL_FINGERDOWN && !m_finger) {
          m_finger = id;
          pointer_down(in, p);
        } else if (m_finger == id) {
          if (ev.type == SDL_FINGERUP) {
            m_finger.reset();
            pointer_up(in, p);
          } else {
            pointer_move(in, p);
          }
        }
        break;
      }
      case SDL_WINDOWEVENT:
        switch (ev.window.event) {
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            m_needs_redraw = true;
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
            m_minimised = true;
            set_paused(e, true);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
          case SDL_WINDOWEVENT_HIDDEN:
            set_paused(e, true);
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
            m_minimised = false;
            m_needs_redraw = true;
            set_paused(e, false);
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            set_paused(e, false);
            break;
          default:
            break;
        }
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        set_paused(e, true);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        set_paused(e, false);
        break;
      default:
        break;
    }
  }
  return open;
}

void sdl_backend::read_ahead(std::unique_ptr<picture_prefetch> pictures) {
  m_ui->read_ahead(std::move(pictures));
}

bool sdl_backend::draw(engine& e, bool only_if_changed) {
  int w = 0, h = 0;
  const letterbox box = drawable_box(w, h);
  // The 3D renderer (its shaders, its shadow map) is made for the first scene with a camera:
  // the 2D screens, the first one included, start sooner and hold less without it.
  if (!m_world && camera::main_camera(e)) {
    m_world = std::make_unique<world_renderer>(asset_dir(),
                                               [this](const std::string& line) { log(line); });
    m_world->set_multisampling(m_multisampling);
    // Without the 3D shaders the 2D screens still work; a 3D scene then shows its UI alone.
    if (!m_world->ready()) log("The 3D world can't be drawn: its shaders couldn't be built");
  }
  // Both are laid out every frame: each compares its layout with its previous one.
  const bool ui_changed = m_ui->prepare(e, box);
  const bool world_changed = m_world && m_world->prepare(e, box, h);
  const bool changed = ui_changed || world_changed || m_world_pass || m_needs_redraw;
  if (only_if_changed && !changed) return false;
  // Over the frame the back buffer holds, only what changed is drawn again.
  const bool holds = m_back_buffer_kept && m_holds_frame && !m_needs_redraw && !m_world_pass;
  m_needs_redraw = false;
  m_holds_frame = true;
  m_repaired_rects.clear();
  if (holds && m_world && m_world->has_world())
    if (const auto rects = m_world->damage(m_ui->changed_rects(h))) {
      draw_repair(*rects, box, h);
      m_repaired_rects = *rects;
      ++m_repaired_frames;
      return true;
    }
  // A 2D screen over the frame the back buffer holds: only its dirty rectangles are drawn
  // again, and only they go to the screen.
  if (holds && !(m_world && m_world->has_world()))
    if (const auto rects = m_ui->dirty_rects(h)) {
      const int x = static_cast<int>(box.offset.x);
      const int y = h - static_cast<int>(box.offset.y + box.extent.y);
      gl::Viewport(x, y, static_cast<int>(box.extent.x), static_cast<int>(box.extent.y));
      gl::Enable(GL_SCISSOR_TEST);
      gl::Scissor(x, y, static_cast<int>(box.extent.x), static_cast<int>(box.extent.y));
      m_ui->submit_dirty({canvas_clear[0], canvas_clear[1], canvas_clear[2]}, *rects, h);
      gl::Disable(GL_SCISSOR_TEST);
      m_repaired_rects = *rects;
      ++m_repaired_frames;
      return true;
    }
  // Without a 3D world the canvas is the UI's: it clears it, or covers it with opaque
  // pictures and leaves it uncleared. Where the canvas fills the window there are no bars
  // either, and nothing needs the depth buffer: the frame starts without a clear. A 3D
  // world clears the depth in its own viewport, and the canvas's colour is cleared below.
  const bool world = (m_world && m_world->has_world()) || m_world_pass;
  const bool bars = box.offset.x > 0 || box.offset.y > 0 || box.extent.x < w || box.extent.y < h;
  if (bars || m_world_pass) {
    gl::Viewport(0, 0, w, h);
    gl::ClearColor(bar_grey, bar_grey, bar_grey, 1.0f);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  // GL counts y upward from the bottom; the letterbox offset is from the top.
  const int x = static_cast<int>(box.offset.x);
  const int y = h - static_cast<int>(box.offset.y + box.extent.y);
  gl::Viewport(x, y, static_cast<int>(box.extent.x), static_cast<int>(box.extent.y));
  gl::Enable(GL_SCISSOR_TEST);
  gl::Scissor(x, y, static_cast<int>(box.extent.x), static_cast<int>(box.extent.y));
  // A world over the whole canvas draws every pixel of it (its static layer, or the world
  // drawn in full): clearing it first would only be paid twice.
  if (world && !(m_world && m_world->fills_canvas() && !m_world_pass)) {
    gl::ClearColor(canvas_clear[0], canvas_clear[1], canvas_clear[2], 1.0f);
    gl::Clear(GL_COLOR_BUFFER_BIT);
  }
  if (m_world) m_world->submit();
  if (m_world_pass) m_world_pass(e, box);
  m_ui->submit(world, {canvas_clear[0], canvas_clear[1], canvas_clear[2]});
  gl::Disable(GL_SCISSOR_TEST);
  return true;
}

void sdl_backend::draw_repair(const std::vector<glm::ivec4>& rects, const letterbox& box,
                              int height) {
  const int x = static_cast<int>(box.offset.x);
  const int y = height - static_cast<int>(box.offset.y + box.extent.y);
  const int w = static_cast<int>(box.extent.x), h = static_cast<int>(box.extent.y);
  gl::Viewport(x, y, w, h);
  gl::Enable(GL_SCISSOR_TEST);
  // Where a rectangle reaches past the world's view (the strip above it), the canvas colour
  // goes under the UI again.
  const glm::ivec4 v = m_world->viewport();
  gl::ClearColor(canvas_clear[0], canvas_clear[1], canvas_clear[2], 1.0f);
  for (const glm::ivec4& r : rects) {
    if (r.x >= v.x && r.y >= v.y && r.z <= v.x + v.z && r.w <= v.y + v.w) continue;
    const int x0 = std::max(r.x, x), y0 = std::max(r.y, y);
    const int x1 = std::min(r.z, x + w), y1 = std::min(r.w, y + h);
    if (x1 <= x0 || y1 <= y0) continue;
    gl::Scissor(x0, y0, x1 - x0, y1 - y0);
    gl::Clear(GL_COLOR_BUFFER_BIT);
  }
  gl::Scissor(x, y, w, h);
  m_world->submit(&rects);
  m_ui->submit(true, {canvas_clear[0], canvas_clear[1], canvas_clear[2]}, &rects);
  gl::Disable(GL_SCISSOR_TEST);
}

void sdl_backend::present() {
  // A repaired frame differs from the one on the screen only in its rectangles: where the
  // platform can, only those go over, which spares copying the whole window each frame.
  const bool partial = m_copy_sub_buffer && !m_repaired_rects.empty();
  // Only a partial present leaves the back buffer as it was, its depth included.
  if (m_world) m_world->window_presented(partial);
  if (partial) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_window, &w, &h);
    for (const glm::ivec4& r : m_repaired_rects) {
      const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
      const int x1 = std::min(r.z, w), y1 = std::min(r.w, h);
      if (x1 > x0 && y1 > y0)
        m_copy_sub_buffer(m_x_display, m_x_drawable, x0, y0, x1 - x0, y1 - y0);
    }
    m_repaired_rects.clear();
  } else {
    SDL_GL_SwapWindow(m_window);
  }
  ++m_presented;
  if (!m_first_frame_reported) {
    m_first_frame_reported = true;
    // For the start-up measurement: the wall clock when the first frame went to the
    // screen, which a script compares with the time it started the game.
    if (std::getenv("LUDO_REPORT_FIRST_FRAME")) {
      const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
      std::fprintf(stderr, "first frame presented at %lld ns\n", static_cast<long long>(ns));
    }
  }
}

void sdl_backend::render(engine& e) {
  // A minimised window shows nothing; drawing into it would only burn the battery.
  if (m_minimised) return;
  // When the frame would be the same picture as the one on screen, it is not drawn again:
  // a still screen then costs the game almost no time.
  if (draw(e, true)) present();
}

std::vector<unsigned char> sdl_backend::frame_pixels(engine& e, bool whole, int& w, int& h) {
  if (whole) m_needs_redraw = true;
  draw(e, false);
  SDL_GL_GetDrawableSize(m_window, &w, &h);
  std::vector<unsigned char> rows(static_cast<std::size_t>(w) * h * 4);
  gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
  read_back(w, h, rows.data());
  present();
  return rows;
}

void sdl_backend::forget_world_pictures() {
  if (m_world) m_world->invalidate();
  m_needs_redraw = true;
}

std::optional<std::string> sdl_backend::screenshot(engine& e, const std::string& file) {
  int w = 0, h = 0;
  const std::vector<unsigned char> rows = frame_pixels(e, false, w, h);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return std::string("screenshot: ") + SDL_GetError();
  // GL hands the rows bottom first; a picture file starts at the top.
  auto* out = static_cast<Uint8*>(s->pixels);
  for (int y = 0; y < h; ++y) {
    Uint8* dst = out + y * s->pitch;
    std::memcpy(dst, rows.data() + static_cast<std::size_t>(h - 1 - y) * w * 4,
                static_cast<std::size_t>(w) * 4);
    for (int x = 0; x < w; ++x) dst[x * 4 + 3] = 255;
  }
  const int rc = IMG_SavePNG(s, file.c_str());
  SDL_FreeSurface(s);
  if (rc != 0) return "screenshot: cannot write " + file + ": " + IMG_GetError();
  return std::nullopt;
}

void sdl_backend::read_back(int w, int h, unsigned char* rgba) {
  GLint samples = 0;
  gl::GetIntegerv(GL_SAMPLES, &samples);
  if (samples <= 1) {
    gl::ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return;
  }
  // Reading a multisampled window straight gives one sample a pixel on some drivers (Mesa's
  // software one does), which loses the smoothing on every edge. Resolving it into a plain
  // picture first gives what the screen shows.
  GLuint fbo = 0, colour = 0;
  gl::GenFramebuffers(1, &fbo);
  gl::GenRenderbuffers(1, &colour);
  // A resolve wants the window's own format, which GL does not name: with alpha or without.
  bool resolved = false;
  for (const GLenum format : {GL_RGBA8, GL_RGB8}) {
    gl::BindRenderbuffer(GL_RENDERBUFFER, colour);
    gl::RenderbufferStorage(GL_RENDERBUFFER, format, w, h);
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    gl::FramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    while (gl::GetError() != GL_NO_ERROR) {
    }
    gl::BlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    resolved = gl::GetError() == GL_NO_ERROR;
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    if (resolved) break;
  }
  if (resolved) {
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    gl::ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  } else {
    log("Screenshot: the multisampled picture couldn't be resolved; its edges may be rough");
    gl::ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  }
  gl::DeleteFramebuffers(1, &fbo);
  gl::DeleteRenderbuffers(1, &colour);
}

namespace {

// User and system time of all the process's threads so far.
double process_cpu_ms() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  return ms(u.ru_utime) + ms(u.ru_stime);
}

// Times each frame on its own, so that the slow ones show in the percentile. The two kinds
// of frame take turns, so that both see the same load of the machine.
// `after_first` and `after_second` run untimed after each frame of the kind.
void time_frames(int frames, const std::function<void()>& first,
                 const std::function<void()>& second, double& first_mean, double& first_p95,
                 double& second_mean, double& second_p95, double& first_cpu, double& second_cpu,
                 const std::function<void()>& after_first,
                 const std::function<void()>& after_second) {
  const std::size_t n = static_cast<std::size_t>(std::max(frames, 1));
  std::vector<double> a(n), b(n);
  const double to_ms = 1000.0 / static_cast<double>(SDL_GetPerformanceFrequency());
  double cpu_a = 0.0, cpu_b = 0.0;
  const auto timed = [&](const std::function<void()>& frame, double& cpu) {
    const double cpu_start = process_cpu_ms();
    const Uint64 start = SDL_GetPerformanceCounter();
    frame();
    const double ms = static_cast<double>(SDL_GetPerformanceCounter() - start) * to_ms;
    cpu += process_cpu_ms() - cpu_start;
    return ms;
  };
  for (std::size_t i = 0; i < n; ++i) {
    a[i] = timed(first, cpu_a);
    after_first();
    b[i] = timed(second, cpu_b);
    after_second();
  }
  first_cpu = cpu_a / static_cast<double>(n);
  second_cpu = cpu_b / static_cast<double>(n);
  const auto summary = [](std::vector<double>& ms, double& mean, double& p95) {
    mean = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
    std::sort(ms.begin(), ms.end());
    p95 = ms[std::min(ms.size() - 1, static_cast<std::size_t>(std::ceil(ms.size() * 0.95)) - 1)];
  };
  summary(a, first_mean, first_p95);
  summary(b, second_mean, second_p95);
}

}  // namespace

sdl_backend::render_timing sdl_backend::time_rendering(engine& e, int frames) {
  // Every frame is drawn whatever it shows and whole, the shadow map included.
  return time_loop(frames, [&] {
    if (m_world) m_world->invalidate();
    m_needs_redraw = true;
    draw(e, false);
    SDL_GL_SwapWindow(m_window);
    ++m_presented;
  });
}

sdl_backend::render_timing sdl_backend::time_playing(engine& e, int frames, float delta,
                                                     const std::function<void()>& before_frame) {
  return time_loop(frames, [&] {
    if (before_frame) before_frame();
    e.frame(delta);
  });
}

sdl_backend::render_timing sdl_backend::time_loop(int frames,
                                                  const std::function<void()>& scene_frame) {
  render_timing t;
  SDL_GL_GetDrawableSize(m_window, &t.width, &t.height);
  // Whatever the display's sync, both loops run unthrottled, so the ratio is the cost of
  // the drawing itself.
  SDL_GL_SetSwapInterval(0);
  const auto bare = [&] {
    gl::Viewport(0, 0, t.width, t.height);
    gl::ClearColor(bar_grey, bar_grey, bar_grey, 1.0f);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(m_window);
    gl::Finish();
  };
  // Each frame is timed up to its end on the card (the Finish), not only to its hand-over.
  const auto full = [&] {
    scene_frame();
    gl::Finish();
  };
  // The bare frames clear the back buffer that the game's frames draw over: where it keeps
  // its picture, the game's last frame is put back after each bare one, outside the timing,
  // so that each game frame finds the window as the game's own loop leaves it: its colours
  // copied back, its depth laid again by the world (GL cannot copy the window's depth).
  GLuint kept_fbo = 0, kept_colour = 0;
  if (m_back_buffer_kept) {
    gl::GenFramebuffers(1, &kept_fbo);
    gl::GenRenderbuffers(1, &kept_colour);
    gl::BindRenderbuffer(GL_RENDERBUFFER, kept_colour);
    gl::RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, t.width, t.height);
    gl::BindFramebuffer(GL_FRAMEBUFFER, kept_fbo);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, kept_colour);
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  const auto copy = [&](GLuint from, GLuint to) {
    if (!kept_fbo) return;
    gl::Disable(GL_SCISSOR_TEST);
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, from);
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    gl::BlitFramebuffer(0, 0, t.width, t.height, 0, 0, t.width, t.height, GL_COLOR_BUFFER_BIT,
                        GL_NEAREST);
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl::Finish();
  };
  const auto keep = [&] { copy(0, kept_fbo); };
  const auto put_back = [&] {
    copy(kept_fbo, 0);
    if (m_world) {
      if (kept_fbo) m_world->lay_window_depth();
      m_world->window_presented(kept_fbo != 0);
      gl::Finish();
    }
  };
  // A first round fills the caches and wakes the driver; the timed rounds follow.
  keep();
  for (int i = 0; i < 10; ++i) {
    bare();
    put_back();
    full();
    keep();
  }
  const long long before = m_presented;
  const long long shadows_before = m_world ? m_world->shadow_redraws() : 0;
  const long long still_before = m_world ? m_world->static_layer_frames() : 0;
  const long long kept_before = m_world ? m_world->cached_dynamic_rects() : 0;
  const long long repaired_before = m_repaired_frames;
  const long long pixels_before = m_world ? m_world->redrawn_pixels() : 0;
  time_frames(frames, bare, full, t.bare_ms, t.bare_p95_ms, t.scene_ms, t.scene_p95_ms,
              t.bare_cpu_ms, t.scene_cpu_ms, put_back, keep);
  if (kept_fbo) {
    gl::DeleteFramebuffers(1, &kept_fbo);
    gl::DeleteRenderbuffers(1, &kept_colour);
  }
  t.presented = static_cast<int>(m_presented - before);
  t.repaired_frames = static_cast<int>(m_repaired_frames - repaired_before);
  if (m_world) {
    t.shadow_redraws = static_cast<int>(m_world->shadow_redraws() - shadows_before);
    t.still_frames = static_cast<int>(m_world->static_layer_frames() - still_before);
    t.kept_rects = static_cast<int>(m_world->cached_dynamic_rects() - kept_before);
    t.redrawn_pixels = (m_world->redrawn_pixels() - pixels_before) / std::max(frames, 1);
    t.meshes = m_world->drawn_meshes();
    t.triangles = m_world->drawn_triangles();
    t.shadow_triangles = m_world->shadow_triangles();
  }
  SDL_GL_SetSwapInterval(1);
  return t;
}

int sdl_backend::play_sound(std::string_view clip) { return m_audio ? m_audio->play(clip) : -1; }

void sdl_backend::stop_sound(int channel) {
  if (m_audio) m_audio->stop(channel);
}

void sdl_backend::set_sound_muted(bool muted) {
  m_muted = muted;
  if (m_audio) m_audio->set_muted(muted);
}

void sdl_backend::open_url(std::string_view url) {
  const std::string u(url);
  if (SDL_OpenURL(u.c_str()) != 0)
    log("The address " + u + " couldn't be opened: " + SDL_GetError());
}

}  // namespace platform
