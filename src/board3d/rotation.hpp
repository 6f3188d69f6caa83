#pragma once

#include "platform/component.hpp"

namespace ludo {

class player_variables;

// The spinning marker over a character whose pawn may move with the current roll.
class rotation : public platform::component {
 public:
  platform::object* player_variable_object = nullptr;
  player_variables* script = nullptr;
  // Set with the scene: the pawn whose marker this is.
  int a = 0;
  // 1 while the marker is shown.
  int b = 0;

  void start() override;
  void update() override;
  const char* record_name() const override { return "rotation"; }
  void write_record(platform::record_writer& w) const override;
};

}  // namespace ludo
