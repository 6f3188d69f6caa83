#include "platform/ui.hpp"

#include <algorithm>

#include "platform/audio_source.hpp"
#include "platform/engine.hpp"

namespace platform {

void button::click() {
  // A handler may rebind the button; run the list as it was when the tap landed.
  const auto listeners = m_listeners;
  for (const auto& fn : listeners) fn();
}

void progress_bar::set_value(float v) { m_value = std::clamp(v, min_value, max_value); }

float progress_bar::fraction() const {
  return max_value > min_value ? (m_value - min_value) / (max_value - min_value) : 0.0f;
}

void audio_source::play() {
  cancel_invoke("play_delayed");
  stop();
  m_channel = eng().play_sound(clip);
}

void audio_source::play_delayed(float delay) {
  cancel_invoke("play_delayed");
  invoke("play_delayed", delay, [this] {
    stop();
    m_channel = eng().play_sound(clip);
  });
}

void audio_source::stop() {
  cancel_invoke("play_delayed");
  if (m_channel >= 0) eng().stop_sound(m_channel);
  m_channel = -1;
}

}  // namespace platform
