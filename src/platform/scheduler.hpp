#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/sequence.hpp"

namespace platform {

using sequence_id = std::uint64_t;

// Owns every running timed sequence and delayed call of the run and resumes them in the
// order they became due. Owners are opaque keys (the component that started them), so that
// destroying a component can end everything it started.
class scheduler {
 public:
  scheduler() = default;
  scheduler(const scheduler&) = delete;
  scheduler& operator=(const scheduler&) = delete;
  ~scheduler();

  // Starts a sequence: it runs now, up to its first wait.
  sequence_id start(sequence s, const void* owner);
  void stop(sequence_id id);
  void invoke(std::string name, float delay, std::function<void()> fn, const void* owner);
  void cancel_invoke(const void* owner, std::string_view name);
  bool is_invoking(const void* owner, std::string_view name) const;
  // Ends every sequence and delayed call of this owner.
  void stop_owner(const void* owner);

  // Called by the awaitables.
  void wait_seconds(sequence::handle h, float s);
  void wait_frame(sequence::handle h);

  // The clock: scaled game time and the frame number. `advance` is called once a frame.
  void advance(double scaled_delta) {
    m_game_time += scaled_delta;
    ++m_frame;
  }
  double game_time() const { return m_game_time; }
  std::int64_t frame() const { return m_frame; }

  // Resumes every sequence and runs every delayed call that is due, in the order they
  // became due. Waits registered during this call wait for a later frame.
  void run_due();

  // When the earliest timed step is due; nothing when a sequence waits for the next frame
  // (it runs in every frame) or nothing waits at all.
  bool next_due(double& due) const;

  std::size_t waiting_count() const { return m_entries.size(); }
  std::size_t running_count() const { return m_live.size(); }

 private:
  struct entry {
    std::uint64_t order;  // registration order, for stable ties
    double due;
    std::int64_t frame_registered;
    bool every_frame;  // next_frame(): due at the next frame whatever the time scale
    sequence_id seq;   // 0 for a delayed call
    std::function<void()> fn;
    std::string name;
    const void* owner;
    bool dead = false;
  };
  struct live_sequence {
    sequence::handle handle;
    const void* owner;
  };

  void resume(sequence_id id);
  template <class pred>
  void mark_dead(pred p) {
    for (auto& e : m_entries)
      if (p(*e)) e->dead = true;
  }
  void push_wait(sequence::handle h, double due, bool every_frame);

  std::vector<std::unique_ptr<entry>> m_entries;
  std::unordered_map<sequence_id, live_sequence> m_live;
  sequence_id m_next_id = 1;
  std::uint64_t m_next_order = 1;
  double m_game_time = 0;
  std::int64_t m_frame = 0;
  sequence_id m_running = 0;
  bool m_stop_running = false;
};

}  // namespace platform
