#pragma once

#include <memory>

namespace platform {
class engine;
class script_runner;
}  // namespace platform

namespace ludo {

// Plays the human seats of a 2D match as a person would: it taps the offered dice of a
// human seat and, when a human must choose, the pawn that the bot's score table would pick,
// both through the real hit testing (pointer events injected at the object's position).
class autoplayer {
 public:
  explicit autoplayer(platform::engine& e);
  ~autoplayer();
  autoplayer(const autoplayer&) = delete;
  autoplayer& operator=(const autoplayer&) = delete;

  // Decides what the player does before the next frame and injects the tap, if any. Outside
  // a 2D match it does nothing.
  void play();
  // The winner panel of the current match is shown.
  bool winner_shown();

 private:
  class view;
  platform::engine& m_engine;
  std::unique_ptr<view> m_view;
};

// Adds the automation command `autoplay SECONDS`: the autoplayer for at most SECONDS of
// frame time (unscaled, like `wait`), returning early once the winner panel is shown.
void add_autoplay_command(platform::script_runner& runner);

}  // namespace ludo
