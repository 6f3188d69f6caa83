#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace platform {

class scheduler;

// A timed sequence: a coroutine owned by the component that starts it. It runs at once up
// to its first wait; the engine resumes it between frames, after the per-frame steps.
//
//   platform::sequence roll() {
//     co_await platform::seconds(0.5f);   // scaled game time
//     co_await platform::next_frame();    // exactly one frame
//   }
class sequence {
 public:
  struct promise_type {
    scheduler* sched = nullptr;
    std::uint64_t id = 0;

    sequence get_return_object() {
      return sequence(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    // Game code does not throw; an escaping exception is a programming error.
    void unhandled_exception() { std::terminate(); }
  };

  using handle = std::coroutine_handle<promise_type>;

  sequence() = default;
  explicit sequence(handle h) : m_handle(h) {}
  sequence(sequence&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
  sequence& operator=(sequence&& other) noexcept {
    if (this != &other) {
      reset();
      m_handle = std::exchange(other.m_handle, {});
    }
    return *this;
  }
  sequence(const sequence&) = delete;
  sequence& operator=(const sequence&) = delete;
  ~sequence() { reset(); }

  // Hands the coroutine frame over to the caller (the scheduler owns it from then on).
  handle release() { return std::exchange(m_handle, {}); }

 private:
  void reset() {
    if (m_handle) m_handle.destroy();
    m_handle = {};
  }
  handle m_handle;
};

// Awaitable: suspends until `s` seconds of scaled game time have passed (at least one frame).
struct seconds {
  explicit seconds(float s) : duration(s) {}
  float duration;
  bool await_ready() const noexcept { return false; }
  void await_suspend(sequence::handle h) const;
  void await_resume() const noexcept {}
};

// Awaitable: suspends until the next frame's sequence phase, whatever the time scale.
struct next_frame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(sequence::handle h) const;
  void await_resume() const noexcept {}
};

}  // namespace platform
