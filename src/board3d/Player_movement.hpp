#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "platform/component.hpp"

namespace ludo {

class player_variables;

// The 3D board's geometry: a seat's route step to a cube of the board, and a cube to the
// point of its square, where the characters walk to.
class Player_movement : public platform::component {
 public:
  platform::object* Player_variables_object = nullptr;
  player_variables* script = nullptr;

  // Cube of route step `pos` of seat `turn`: 0 in the yard, 1 to 52 the shared track,
  // 53 to 72 the home columns, 73 to 76 the home cubes. Steps outside 0 to 57, and any step
  // of a seat outside 0 to 3, come back unchanged.
  static int get_cube_number(int turn, int pos);
  // The square the selected pawn reaches after `tomove` more steps; (0, 0, 0) when that is
  // no square.
  glm::vec3 get_player_movement_coordinates(int tomove) const;
  // The way of seat `seat`'s pawn from route step `from` over `steps` more steps, square by
  // square along its own route: the points of the squares it passes, in order, ending on
  // the square it reaches. Out of the yard (step 0) it crosses the yard to the square beside
  // its start square, then steps onto the start square. Empty for no steps.
  static std::vector<glm::vec3> route_squares(int seat, int from, int steps);
  // A facing for the selected pawn's current cube. Nothing in the match turns characters by
  // it; the agents face where they walk.
  float player_rotation() const;

  void start() override;
  const char* record_name() const override { return "Player_movement"; }
  void write_record(platform::record_writer& w) const override;
};

}  // namespace ludo
