#pragma once

#include "platform/component.hpp"

namespace ludo {

// Keeps its object spinning about its own z axis, a degree every fixed step, so the speed
// does not depend on the frame rate.
class rotatingplayer : public platform::component {
 public:
  void fixed_update() override;
  // It turns at every fixed step.
  bool keeps_time() const override { return true; }
  const char* record_name() const override { return "rotatingplayer"; }
};

}  // namespace ludo
