#pragma once

#include <vector>

#include "platform/component.hpp"

namespace ludo {

class player_variables;

// Takes the seats that are not in play off the board a tenth of a second after the scene
// starts, once: their pawns get a route step that meets no square, and their characters
// and dice are put far away.
class playerplaying : public platform::component {
 public:
  platform::object* player_variables_object = nullptr;
  // Class-wide: every instance shares the one record of the scene.
  static player_variables* script;
  // The four characters of seat 1 (pawns 4 to 7), then the four of seat 3 (pawns 12 to 15).
  std::vector<platform::object*> obj;
  int a = 0;
  float t = 0.1f;
  // The dice of seat 1, then the dice of seat 3.
  std::vector<platform::object*> dice;

  ~playerplaying() override;
  void start() override;
  void update() override;
  // Its clock or countdown moves on in every frame it runs.
  bool keeps_time() const override { return true; }
  const char* record_name() const override { return "playerplaying"; }
  void write_record(platform::record_writer& w) const override;

 private:
  void manageplayers(int players);
  // The record this instance shared, so that it can drop the class-wide reference when the
  // scene that owns the record goes.
  player_variables* m_shared = nullptr;
};

}  // namespace ludo
