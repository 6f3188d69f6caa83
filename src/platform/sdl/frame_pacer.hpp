#pragma once

#include <cstdint>

namespace platform {

// Holds the real-time loop to a frame rate. A display's vertical sync cannot be relied on
// (a virtual display has none), so the loop sleeps until the next frame is due instead of
// drawing as fast as it can.
class frame_pacer {
 public:
  explicit frame_pacer(int frames_per_second);
  // Sleeps until the next frame is due; returns the real seconds since the previous call.
  // The first call does not sleep, so that the first frame goes to the screen as soon as
  // it is drawn; it returns one frame's time and starts the grid.
  float wait();

 private:
  std::uint64_t m_frequency;
  std::uint64_t m_period;
  std::uint64_t m_deadline;
  std::uint64_t m_last;
  bool m_started = false;
};

}  // namespace platform
