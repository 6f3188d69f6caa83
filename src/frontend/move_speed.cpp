/*
 * Applies the speed option to the scene's navigation agents and animators. start records each
 * agent's original values and apply multiplies those, so repeated changes never compound.
 */
#include "frontend/move_speed.hpp"

#include "frontend/options.hpp"
#include "platform/animator.hpp"
#include "platform/engine.hpp"
#include "platform/navigation.hpp"

namespace ludo {

void move_speed::start() {
  // The scene's agents and animators as they were made, before any factor.
  for (platform::component* c : game_object().owner().components()) {
    if (auto* a = dynamic_cast<platform::nav_agent*>(c))
      m_agents.push_back({a, a->speed, a->acceleration, a->angular_speed});
    else if (auto* an = dynamic_cast<platform::animator*>(c))
      m_animators.push_back(an);
  }
  apply(options::speed_factor(eng()));
}

void move_speed::update() {
  const float f = options::speed_factor(eng());
  if (f != m_factor) apply(f);
}

void move_speed::apply(float factor) {
  m_factor = factor;
  for (const agent_base& b : m_agents) {
    b.agent->speed = b.speed * factor;
    // Squared so that agents speed up over the same distance: at factor 2, four times the
    // acceleration reaches double speed in half the time.
    b.agent->acceleration = b.acceleration * factor * factor;
    b.agent->angular_speed = b.angular_speed * factor;
  }
  for (platform::animator* a : m_animators) a->time_factor = factor;
}

}  // namespace ludo
