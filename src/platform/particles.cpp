#include "platform/particles.hpp"

#include <algorithm>
#include <cmath>

#include "platform/object.hpp"

namespace platform {

float particle_emitter::uniform(float min, float max) {
  return std::uniform_real_distribution<float>(min, max)(m_rng);
}

glm::vec4 particle_emitter::color_of(const particle& p) {
  const float t = p.life > 0.0f ? std::clamp(p.age / p.life, 0.0f, 1.0f) : 1.0f;
  return glm::mix(p.color_start, p.color_end, t);
}

void particle_emitter::burst() {
  const glm::vec3 centre =
      game_object().world_position() + glm::vec3(uniform(-spawn_extent.x, spawn_extent.x),
                                                 uniform(-spawn_extent.y, spawn_extent.y),
                                                 uniform(-spawn_extent.z, spawn_extent.z));
  glm::vec4 color{1.0f};
  if (!palette.empty()) {
    const auto pick = std::uniform_int_distribution<std::size_t>(0, palette.size() - 1)(m_rng);
    color = palette[pick];
  }
  const glm::vec4 faded{color.r, color.g, color.b, 0.0f};
  for (int i = 0; i < particles_per_burst && m_particles.size() < max_particles; ++i) {
    // A uniform direction on the sphere: uniform height, uniform angle around it.
    const float z = uniform(-1.0f, 1.0f);
    const float angle = uniform(0.0f, 6.2831853f);
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    const glm::vec3 direction{r * std::cos(angle), r * std::sin(angle), z};
    particle p;
    p.position = centre;
    p.velocity = direction * uniform(speed_min, speed_max);
    p.age = 0.0f;
    p.life = uniform(lifetime_min, lifetime_max);
    p.color_start = color;
    p.color_end = faded;
    p.size = size;
    m_particles.push_back(p);
  }
}

void particle_emitter::update() {
  const float dt = delta_time();
  // With the game's time stopped the fireworks stand still too, instead of bursting anew
  // every frame.
  if (dt <= 0.0f) return;
  for (particle& p : m_particles) {
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
    p.age += dt;
  }
  std::erase_if(m_particles, [](const particle& p) { return p.age >= p.life; });
  m_until_burst -= dt;
  if (m_until_burst <= 0.0f) {
    burst();
    // Interval steps keep the rhythm even when a frame overshoots the moment.
    m_until_burst = std::max(m_until_burst + burst_interval, 0.0f);
  }
}

}  // namespace platform
