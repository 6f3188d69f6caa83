#pragma once

#include <vector>

#include "platform/audio_source.hpp"
#include "platform/component.hpp"

namespace ludo {

class game_variables;
class game_controller;

// Moves the pawns of the 2D board: the step walk of a chosen pawn, the capture test, the
// walk back of a captured pawn, and the stacking and drawing order of pawns sharing a cube.
//
// Cube numbers: 1 to 52 the shared main track, 53 to 57 and 58 seat 0's home column and
// home cube, then 59 to 64, 65 to 70, 71 to 76 for seats 1 to 3; 0 is off the board. Pawns
// are placed at the world positions of the cube and yard objects, so those objects must not
// be children of the board picture that `set_player` turns.
class path : public platform::component {
 public:
  // Set with the scene: the 76 cube objects; cube c is element c - 1.
  std::vector<platform::object*> path_obj;
  // Set with the scene: the 16 pawn objects.
  std::vector<platform::object*> player_obj;
  // Set with the scene: the 16 yard spots, element p for pawn p.
  std::vector<platform::object*> home_location;
  // Set with the scene: the step, capture and home sounds.
  platform::audio_source* player_move_audio = nullptr;
  platform::audio_source* player_kill_audio = nullptr;
  platform::audio_source* player_safe_or_home_audio = nullptr;
  game_variables* gv_script = nullptr;
  game_controller* gc_script = nullptr;

  // Looks up the match records and puts every pawn on its yard spot.
  void start() override;
  // Acts on `playerClicked`, `playerMoved` and `is_player_killed`, in that order.
  void update() override;
  int execution_order() const override;

  // The route rule: the cube of seat `seat` at route step `step` (0 off the board).
  static int cube_of(int seat, int step);
  // True for the cubes on which no capture happens.
  static bool is_safe_cube(int cube);

  // Pawn to seat; 0 for a number outside 0..15.
  int get_turn(int player_num_turn) const;
  // The cube pawn `player_num` stands on by its route step.
  int path_num(int player_num) const;
  // Cube-object index of the chosen pawn's next step on the route of `turn`.
  int find_path_num(int turn) const;
  // Cube-object index of the captured pawn's current step (0 at step 0).
  int find_path_num_for_kill(int turn) const;
  // Cube number of the chosen pawn's current step.
  int find_path_num_for_arrange(int turn) const;
  // True for the object indices of the four home cubes.
  bool is_safe_or_home(int path_n) const;

  void check_player_kill();
  void support_for_kill(int check_cube);
  void kill_player();

  // Stacking and drawing order, refreshed by the hand-over.
  void players_in_single_cube();
  void arrange_player_in_single_cube(int num_of_player_in_cube, int player_num);
  void player_to_show_correct();
  void arrange_single(int i);

  // The cubes whose pawns are brought to the front, in this order.
  static const std::vector<int>& drawing_order();

 private:
  platform::sequence move_with_delay();
  platform::sequence killed_player_move_delay(float t);
  platform::seconds wait_until(double due) const;
  void place_on_cube(int pawn, int cube, float dx, float dy);
};

}  // namespace ludo
