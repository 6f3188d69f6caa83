/*
 * Draws uniform numbers from one 64-bit Mersenne Twister, except that integer draws use up queued
 * values first.
 */
#include "platform/random_source.hpp"

namespace platform {

random_source::random_source() : m_gen(std::random_device{}()) {}
random_source::random_source(std::uint64_t s) : m_gen(s) {}

void random_source::seed(std::uint64_t s) { m_gen.seed(s); }

int random_source::range(int min, int max_exclusive) {
  if (max_exclusive <= min) return min;
  while (!m_queued.empty()) {
    const int v = m_queued.front();
    m_queued.pop_front();
    // For range(0, 6) a queued 6 is reported and dropped, then the next queued value is tried.
    if (v >= min && v < max_exclusive) return v;
    if (on_bad_queued_value) on_bad_queued_value(v, min, max_exclusive);
  }
  return std::uniform_int_distribution<int>(min, max_exclusive - 1)(m_gen);
}

float random_source::range(float min, float max) {
  if (max <= min) return min;
  return std::uniform_real_distribution<float>(min, max)(m_gen);
}

}  // namespace platform
