#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <string>

namespace platform {

// The one uniform source of the run. Tests and scripts can queue the next values.
class random_source {
 public:
  // Seeded from the system's entropy.
  random_source();
  explicit random_source(std::uint64_t seed);

  void seed(std::uint64_t seed);
  // A uniform integer in [min, max_exclusive); min itself when the range is empty.
  int range(int min, int max_exclusive);
  // A uniform float in [min, max].
  float range(float min, float max);

  // The next draws return these values, in order.
  void queue(int value) { m_queued.push_back(value); }
  std::size_t queued() const { return m_queued.size(); }
  void clear_queue() { m_queued.clear(); }
  // Called when a queued value lies outside the range asked; the value is dropped and a
  // fresh draw is used instead, so the game never sees an impossible value.
  std::function<void(int value, int min, int max_exclusive)> on_bad_queued_value;

 private:
  std::mt19937_64 m_gen;
  std::deque<int> m_queued;
};

}  // namespace platform
