#pragma once

#include <string>

#include "platform/component.hpp"

namespace platform {

// Plays one clip, by name of a sound made at build time.
class audio_source : public component {
 public:
  audio_source() : component(true) {}
  explicit audio_source(std::string clip_name)
      : component(true), clip(std::move(clip_name)) {}
  std::string clip;

  void play();
  // Plays after `delay` seconds of scaled time; a later play or stop cancels it.
  void play_delayed(float delay);
  void stop();

 private:
  int m_channel = -1;
};

}  // namespace platform
