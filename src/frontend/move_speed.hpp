#pragma once

#include <vector>

#include "platform/component.hpp"

namespace platform {
class animator;
class nav_agent;
}  // namespace platform

namespace ludo {

// Fast moves for the 3D match: while the option is on, every character walks at twice its
// speed (and reaches it in half the time: four times the acceleration), turns twice as
// fast, and every animator of the scene (the characters' clips, the dice's tumble) plays at
// twice the rate. The match's own countdowns read the option themselves. Nothing here
// touches the global time scale. A walk already under way keeps the speed it started with.
class move_speed : public platform::component {
 public:
  void start() override;
  void update() override;
  // The factor in force: 2 with fast moves, else 1.
  float factor() const { return m_factor; }

 private:
  struct agent_base {
    platform::nav_agent* agent;
    float speed, acceleration, angular_speed;
  };
  void apply(float factor);

  std::vector<agent_base> m_agents;
  std::vector<platform::animator*> m_animators;
  float m_factor = 1.0f;
};

}  // namespace ludo
