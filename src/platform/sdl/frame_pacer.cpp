#include "platform/sdl/frame_pacer.hpp"

#include <SDL.h>

namespace platform {

frame_pacer::frame_pacer(int frames_per_second)
    : m_frequency(SDL_GetPerformanceFrequency()),
      m_period(m_frequency / static_cast<std::uint64_t>(frames_per_second)),
      m_deadline(SDL_GetPerformanceCounter()),
      m_last(m_deadline) {}

float frame_pacer::wait() {
  std::uint64_t now = SDL_GetPerformanceCounter();
  if (!m_started) {
    m_started = true;
    m_deadline = now;
    m_last = now;
    return static_cast<float>(static_cast<double>(m_period) / static_cast<double>(m_frequency));
  }
  m_deadline += m_period;
  if (now < m_deadline) {
    // Whole milliseconds, rounded down: waking a little early is made up by the next
    // deadline, which stays on the grid, while a late wake would show as a dropped frame.
    const auto ms = static_cast<Uint32>((m_deadline - now) * 1000 / m_frequency);
    if (ms > 0) SDL_Delay(ms);
    now = SDL_GetPerformanceCounter();
  } else if (now - m_deadline > m_period) {
    // Far behind (a long load, a stopped debugger): start a new grid instead of racing.
    m_deadline = now;
  }
  const float dt =
      static_cast<float>(static_cast<double>(now - m_last) / static_cast<double>(m_frequency));
  m_last = now;
  return dt;
}

}  // namespace platform
