#pragma once

#include <vector>

#include "platform/camera.hpp"
#include "platform/component.hpp"

namespace ludo {

class player_variables;

// Ends the 3D match when the first seat has all four pawns home: records the winner and
// turns the view into the winner presentation, with the winning seat's display character on
// a stage away from the board and the camera in front of it, full screen.
class winner_d : public platform::component {
 public:
  platform::object* player_variable_object = nullptr;
  // Set with the scene: per seat, the display character of the winner stage.
  std::vector<platform::object*> players;
  platform::object* Camera_object = nullptr;
  platform::object* winner_object = nullptr;
  platform::object* firework_object = nullptr;
  player_variables* script = nullptr;
  bool showing_winner = false;
  platform::camera* cam = nullptr;

  void start() override;
  void update() override;
  const char* record_name() const override { return "winner_d"; }
  void write_record(platform::record_writer& w) const override;

 private:
  void Check_winner();
  void show_winner();
};

}  // namespace ludo
