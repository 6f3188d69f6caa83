#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {

// Gets the GL driver going on a helper thread while the game opens its settings and SDL,
// before the window. On a Linux desktop most of the time a window with a GL context takes to
// open goes to loading the driver and its shader compiler, and the first shader a process
// compiles pays for setting up the compiler's built-in functions; both are done once for the
// whole process. The helper does them on a display of no window system (so the display
// server, busy with the window, is not asked anything) with a small context of its own,
// which it keeps until `release` (so that nothing it loaded is let go before the window
// holds it too) and then takes down on its own thread. Elsewhere (another GL library asked
// for, a driver without such displays) it does nothing; where any step fails, the window
// simply does that work itself.
class gl_driver_warmup {
 public:
  gl_driver_warmup();
  gl_driver_warmup(const gl_driver_warmup&) = delete;
  gl_driver_warmup& operator=(const gl_driver_warmup&) = delete;
  // Releases it and waits for the helper.
  ~gl_driver_warmup();

  // The window's context exists and has built its shaders: the helper's connection may go.
  void release();

 private:
  void run();

  std::mutex m_mutex;
  std::condition_variable m_released_cv;
  bool m_released = false;
  std::thread m_thread;
};

}  // namespace platform
