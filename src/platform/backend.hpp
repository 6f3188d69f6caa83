#pragma once

#include <glm/glm.hpp>
#include <string>
#include <string_view>

namespace platform {

class engine;
class input_state;

// What the engine needs from the machine: a window and its input, sound, a browser. The
// SDL backend gives the real ones; the headless backend draws nothing and plays nothing.
class backend {
 public:
  virtual ~backend() = default;

  // Reads the window's events into this frame's input. Returns false when the window was
  // closed (the engine then quits).
  virtual bool poll(engine& e, input_state& in) = 0;
  // Draws the current scene and the persistent objects.
  virtual void render(engine& e) = 0;
  // Starts a sound clip by name; returns a channel for stop_sound (or -1).
  virtual int play_sound(std::string_view clip) = 0;
  virtual void stop_sound(int channel) = 0;
  // Silences every channel, the ones playing included, or gives them their voice back.
  virtual void set_sound_muted(bool /*muted*/) {}
  virtual void open_url(std::string_view url) = 0;
  // Converts a window point (pixels, y down) into canvas units (y up).
  virtual glm::vec2 window_to_canvas(glm::vec2 window_point) const = 0;
  virtual glm::vec2 canvas_to_window(glm::vec2 canvas_point) const = 0;
};

// The canvas of the 2D screens, in canvas units; (0, 0) is the bottom left corner.
inline constexpr float canvas_width = 720.0f;
inline constexpr float canvas_height = 1280.0f;

}  // namespace platform
