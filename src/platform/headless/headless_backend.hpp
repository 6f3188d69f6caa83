#pragma once

#include <string>
#include <vector>

#include "platform/backend.hpp"

namespace platform {

// No window, no sound device: the game runs as fast as the caller steps it. The canvas
// stands for a 720 x 1280 window, so window points and canvas units differ only in the
// direction of y.
class headless_backend final : public backend {
 public:
  bool poll(engine&, input_state&) override { return true; }
  void render(engine&) override {}
  int play_sound(std::string_view clip) override {
    played.emplace_back(clip);
    return m_next_channel++;
  }
  void stop_sound(int) override {}
  void open_url(std::string_view url) override { opened.emplace_back(url); }
  glm::vec2 window_to_canvas(glm::vec2 p) const override { return {p.x, canvas_height - p.y}; }
  glm::vec2 canvas_to_window(glm::vec2 p) const override { return {p.x, canvas_height - p.y}; }

  std::vector<std::string> played;
  std::vector<std::string> opened;

 private:
  int m_next_channel = 0;
};

}  // namespace platform
