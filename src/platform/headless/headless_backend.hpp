#pragma once

#include <climits>
#include <cstddef>
#include <deque>
#include <string>

#include "platform/backend.hpp"

namespace platform {

// No window, no sound device: the game runs as fast as the caller steps it. The canvas
// stands for a 720 x 1280 window, so window points and canvas units differ only in the
// direction of y.
class headless_backend final : public backend {
 public:
  // How many of the newest clips and addresses are kept for tests to look at. A headless run
  // may last for thousands of matches, so the record must not grow with it.
  static constexpr std::size_t recent_limit = 64;

  // Channels count up from first_channel; a test starts near the top to see them wrap.
  explicit headless_backend(int first_channel = 0) : m_next_channel(first_channel) {}

  bool poll(engine&, input_state&) override { return true; }
  void render(engine&) override {}
  int play_sound(std::string_view clip) override {
    remember(played, clip);
    const int channel = m_next_channel;
    // Channels go back to 0 after the largest int, so that no count of sounds overflows.
    m_next_channel = channel == INT_MAX ? 0 : channel + 1;
    return channel;
  }
  void stop_sound(int) override {}
  void set_sound_muted(bool m) override { muted = m; }
  void open_url(std::string_view url) override { remember(opened, url); }
  glm::vec2 window_to_canvas(glm::vec2 p) const override { return {p.x, canvas_height - p.y}; }
  glm::vec2 canvas_to_window(glm::vec2 p) const override { return {p.x, canvas_height - p.y}; }

  // The newest clips played and addresses opened, oldest first, at most recent_limit each.
  std::deque<std::string> played;
  std::deque<std::string> opened;
  // Whether the engine has every channel silenced.
  bool muted = false;

 private:
  static void remember(std::deque<std::string>& record, std::string_view what) {
    if (record.size() == recent_limit) record.pop_front();
    record.emplace_back(what);
  }

  int m_next_channel;
};

}  // namespace platform
