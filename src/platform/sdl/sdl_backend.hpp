#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend.hpp"
#include "platform/sdl/letterbox.hpp"

struct SDL_Window;
typedef void* SDL_GLContext;

namespace platform {

class picture_prefetch;
class sdl_audio;
class text_prefetch;
class ui_renderer;
class world_renderer;

// The real machine: a resizable window with an OpenGL ES 3.0 context, the mouse and touch
// as the pointer, the keyboard's Escape and the Android back key, sound through the mixer
// and the system's browser.
class sdl_backend final : public backend {
 public:
  // Draws extra pictures between the 3D world of the scene's main camera and the UI; the
  // viewport is the canvas rectangle.
  using world_pass = std::function<void(engine&, const letterbox&)>;
  using log_fn = std::function<void(const std::string&)>;

  // Times of the rendering benchmark, in milliseconds a frame: the mean and the 95th
  // percentile.
  struct render_timing {
    double scene_ms = 0;
    double bare_ms = 0;
    double scene_p95_ms = 0;
    double bare_p95_ms = 0;
    int width = 0;
    int height = 0;
    // Of the timed scene frames, how many reached the screen (a frame that would repeat
    // the picture is skipped by the game's own loop).
    int presented = 0;
    // What the last timed frame drew: meshes and triangles through the camera, triangles
    // into the shadow map (when it was drawn again), and in how many timed frames it was.
    std::size_t meshes = 0;
    std::size_t triangles = 0;
    std::size_t shadow_triangles = 0;
    int shadow_redraws = 0;
    // Processor time a frame took over all the game's threads (the software rasteriser's
    // included), which other programs on the machine disturb less than the clock does.
    double scene_cpu_ms = 0;
    double bare_cpu_ms = 0;
    // Of the timed scene frames, how many the 3D world drew over its static layer.
    int still_frames = 0;
    // Of the dynamic objects' dirty rectangles in the timed frames, how many were kept as
    // drawn before.
    int kept_rects = 0;
    // Of the timed scene frames, how many drew only the rectangles that changed over the
    // frame the window held.
    int repaired_frames = 0;
    // The world's pixels drawn in a timed frame, on average.
    long long redrawn_pixels = 0;
  };
  // A choice of how the window draws, made before it opens: `automatic` decides from what
  // the GL is and does.
  enum class choice { automatic, on, off };

  // Opens the window (720 x 1280, or smaller to fit the screen). Returns nullptr and the
  // reason in `error` when there is no display or no usable GL.
  static std::unique_ptr<sdl_backend> open(std::string& error);
  // The same in two steps, so that the game can build its first screen in between: `start`
  // sets SDL up and finds the window's size (nullptr and the reason when there is no
  // display); `open_window` opens it, false and the reason when it can't. Until then sounds
  // are dropped and the pointer maps as on a window of the planned size.
  static std::unique_ptr<sdl_backend> start(std::string& error);
  // SDL's core alone, which `start` builds on: it opens a library of its own (the desktop
  // bus). A game that loads other large libraries on helper threads starts it first, so
  // that it does not wait for them: a process loads one library at a time.
  static void start_core();
  bool open_window(std::string& error);
  // Multisampling of the 3D world: automatic turns it off on a software rasteriser, where
  // every sample is drawn by the processor.
  void set_multisampling(choice c) { m_multisampling_choice = c; }
  // Frames that draw only what changed over the picture the window holds: automatic where
  // a check at the start shows that the back buffer keeps its picture across a swap; off
  // draws every frame whole, as a window that loses it needs.
  void set_kept_back_buffer(choice c) { m_kept_choice = c; }
  bool multisampling() const { return m_multisampling; }
  bool back_buffer_kept() const { return m_back_buffer_kept; }
  // Whether a frame that repaired rectangles puts only those on the screen (X11's GLX with
  // the copy-sub-buffer extension) rather than presenting the whole back buffer.
  bool presents_damage_only() const { return m_copy_sub_buffer != nullptr; }
  // Has the texts the first frame of `e` will draw, as it stands, drawn on worker threads
  // while the window opens.
  void read_texts_ahead(const engine& e);
  sdl_backend(const sdl_backend&) = delete;
  sdl_backend& operator=(const sdl_backend&) = delete;
  ~sdl_backend() override;

  // Where log lines go; lines from before the call are handed over at once.
  void set_log(log_fn log);
  void set_world_pass(world_pass pass) { m_world_pass = std::move(pass); }
  // Pictures of the first screen that were read while the window opened.
  void read_ahead(std::unique_ptr<picture_prefetch> pictures);

  bool poll(engine& e, input_state& in) override;
  void render(engine& e) override;
  int play_sound(std::string_view clip) override;
  void stop_sound(int channel) override;
  void set_sound_muted(bool muted) override;
  void open_url(std::string_view url) override;
  glm::vec2 window_to_canvas(glm::vec2 window_point) const override;
  glm::vec2 canvas_to_window(glm::vec2 canvas_point) const override;

  // Writes the frame on screen to a PNG file; returns an error text on failure. The scene
  // is drawn again in its current state and read back before it is presented, because
  // the contents of a presented buffer are gone.
  std::optional<std::string> screenshot(engine& e, const std::string& file);
  // The frame on screen as RGBA rows, bottom first, drawn the same way (`whole`: all of it
  // drawn again, as after the window lost its picture), then presented.
  std::vector<unsigned char> frame_pixels(engine& e, bool whole, int& width, int& height);
  // The 3D world's next frame is drawn from nothing, its kept pictures and shadow maps made
  // again after it: what a frame drawn over them must look like.
  void forget_world_pictures();
  // Times `frames` frames of drawing the current scene against as many frames that only
  // clear and present, both at the window's size. Every frame is drawn, none skipped, the
  // 3D world's shadow map included; the UI comes from its layer as far as it stood still,
  // as in a frame where something above it moves.
  render_timing time_rendering(engine& e, int frames);
  // The same against frames of the running game: each timed frame is a whole engine frame
  // of `delta` seconds (the scene's update, then the drawing as the game decides it), up to
  // its end on the card. `before_frame`, when given, runs before each of them (a player's
  // taps, for instance).
  render_timing time_playing(engine& e, int frames, float delta,
                             const std::function<void()>& before_frame = {});
  // How many frames went to the screen so far: frames that would repeat the picture on
  // screen are skipped and not counted.
  long long presented_frames() const { return m_presented; }
  const world_renderer& world() const { return *m_world; }

 private:
  sdl_backend() = default;
  void log(const std::string& line);
  letterbox window_box() const;
  letterbox drawable_box(int& width, int& height) const;
  // Draws a frame into the back buffer; with only_if_changed, only when it would differ
  // from the frame on screen. Returns whether it drew.
  bool draw(engine& e, bool only_if_changed);
  // Times `frames` calls of `scene_frame` against as many bare clear-and-present frames,
  // one of each in turn.
  render_timing time_loop(int frames, const std::function<void()>& scene_frame);
  void present();
  // Clears the back buffer to one colour, presents it, clears it to another and presents
  // that: whether it still holds the second afterwards.
  bool check_back_buffer_kept();
  // Draws into the rectangles given (window pixels, none overlapping) over the frame the
  // back buffer holds: the world's repair, the UI over it.
  void draw_repair(const std::vector<glm::ivec4>& rects, const letterbox& box, int height);
  // Reads the back buffer's pixels, rows bottom first, into `rgba` (w * h * 4 bytes).
  void read_back(int w, int h, unsigned char* rgba);
  void set_paused(engine& e, bool paused);
  void pointer_down(input_state& in, glm::vec2 window_point);
  void pointer_move(input_state& in, glm::vec2 window_point);
  void pointer_up(input_state& in, glm::vec2 window_point);

  SDL_Window* m_window = nullptr;
  SDL_GLContext m_context = nullptr;
  std::unique_ptr<ui_renderer> m_ui;
  std::unique_ptr<world_renderer> m_world;
  std::unique_ptr<sdl_audio> m_audio;
  std::unique_ptr<text_prefetch> m_texts_ahead;
  // The window's size before it is open, and the sound's mute until the mixer is.
  glm::ivec2 m_planned_size{0};
  bool m_muted = false;
  world_pass m_world_pass;
  log_fn m_log;
  std::vector<std::string> m_early_log;
  // The window lost its picture or changed size: the next frame is drawn whatever it shows.
  bool m_needs_redraw = true;
  bool m_paused = false;
  bool m_minimised = false;
  bool m_first_frame_reported = false;
  choice m_multisampling_choice = choice::automatic;
  choice m_kept_choice = choice::automatic;
  bool m_multisampling = true;
  bool m_back_buffer_kept = false;
  // Whether the back buffer holds the last frame drawn (none before the first).
  bool m_holds_frame = false;
  // Where the platform can put part of the back buffer on the screen: the copy, with the
  // display and window it takes (GLX's own types, which this header does not include).
  using copy_sub_buffer_fn = void (*)(void* display, unsigned long drawable, int x, int y,
                                      int width, int height);
  copy_sub_buffer_fn m_copy_sub_buffer = nullptr;
  void* m_x_display = nullptr;
  unsigned long m_x_drawable = 0;
  // The rectangles (window pixels) the frame in the back buffer repaired over the one on
  // the screen; empty when it was drawn whole.
  std::vector<glm::ivec4> m_repaired_rects;
  long long m_presented = 0;
  // Frames drawn as rectangles over the one the back buffer held, 3D or 2D.
  long long m_repaired_frames = 0;
  // A release that came in the same frame as its press waits for the next frame, so the
  // game sees the press first, as it would from a finger.
  std::optional<glm::vec2> m_pending_release;
  // The finger that acts as the pointer, while one is down.
  std::optional<long long> m_finger;
};

}  // namespace platform
