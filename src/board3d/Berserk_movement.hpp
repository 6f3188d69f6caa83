#pragma once

#include "platform/animator.hpp"
#include "platform/component.hpp"

namespace ludo {

class move;

// Seat 3's characters keep their animator on the model rather than on the character, so
// their `move` sets no animation parameter itself; this copies its flags every frame.
class Berserk_movement : public platform::component {
 public:
  // Set with the scene: the character that carries the `move`.
  platform::object* Berserk = nullptr;
  move* script = nullptr;
  platform::animator* animator = nullptr;

  void start() override;
  void update() override;
  const char* record_name() const override { return "Berserk_movement"; }
  void write_record(platform::record_writer& w) const override;
};

}  // namespace ludo
