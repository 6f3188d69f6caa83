#pragma once

#include "platform/animator.hpp"
#include "platform/component.hpp"
#include "platform/navigation.hpp"

namespace ludo::art3d {

// Keeps a character's run cycle in step with the speed its agent really moves at, so that a
// foot on the ground stays where it is on the board: at a speed v over the ground the walk
// plays at v / (run_speed x the character's size), slower while the agent speeds up, slows
// for a corner or stands. It goes on the object the agent moves; the animator may be on a
// child of it, whose size it then reads.
class run_pace : public platform::component {
 public:
  const platform::nav_agent* agent = nullptr;
  platform::animator* animator = nullptr;
  // The speed the walk clip is made for, in the model's own units a second (run_speed()).
  float run_speed = 0.0f;

  void update() override;
};

}  // namespace ludo::art3d
