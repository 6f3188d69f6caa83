#pragma once

#include <glm/glm.hpp>
#include <random>
#include <vector>

#include "platform/component.hpp"

namespace platform {

// Bursts of particles from random points of a box around the object, falling under gravity
// and fading through their colours over life; drawn as additive billboards (fireworks).
// Simulated in the per-frame step, so it runs headless too.
class particle_emitter : public component {
 public:
  static constexpr std::uint32_t kind = component_kind::particle_emitter;
  struct particle {
    glm::vec3 position;
    glm::vec3 velocity;
    float age;
    float life;
    glm::vec4 color_start;
    glm::vec4 color_end;
    float size;
  };

  // A burst every `burst_interval` seconds of game time while the object is active.
  float burst_interval = 0.6f;
  int particles_per_burst = 80;
  // Half size of the box, around the object, where bursts happen.
  glm::vec3 spawn_extent{4.0f, 2.0f, 1.0f};
  float speed_min = 3.0f;
  float speed_max = 6.0f;
  glm::vec3 gravity{0.0f, -4.0f, 0.0f};
  float lifetime_min = 0.9f;
  float lifetime_max = 1.6f;
  float size = 0.25f;
  // Each burst takes one of these colours; particles fade to transparent.
  std::vector<glm::vec4> palette{{1.0f, 0.3f, 0.3f, 1.0f},
                                 {1.0f, 0.85f, 0.3f, 1.0f},
                                 {0.4f, 0.8f, 1.0f, 1.0f},
                                 {0.5f, 1.0f, 0.5f, 1.0f}};
  std::size_t max_particles = 1200;

  const std::vector<particle>& particles() const { return m_particles; }
  // A particle's colour at its present age: its burst's colour, fading to transparent.
  static glm::vec4 color_of(const particle& p);
  void burst();
  void update() override;

 private:
  float uniform(float min, float max);

  std::vector<particle> m_particles;
  float m_until_burst = 0.0f;
  // Fireworks draw from their own generator: the game's random source is queued by tests
  // and scripts for dice and bots, and a burst must not take those values.
  std::minstd_rand m_rng{20240611u};
};

}  // namespace platform
