#pragma once

#include "platform/animator.hpp"
#include "platform/audio_source.hpp"
#include "platform/component.hpp"
#include "platform/navigation.hpp"
#include "platform/physics.hpp"

namespace ludo {

class player_variables;
class Player_movement;

// One pawn's character. When its pawn is selected it walks over the navigation mesh to the
// square its roll reaches, and the move enters the match state as the walk starts. A move
// that captures stops one square short, then steps onto the victim while attacking; the
// victim falls and is put back in its yard a little later. On arrival the character decides
// whether the seat rolls again. Its tap target is on only while its pawn may move.
class move : public platform::component {
 public:
  platform::object* player_variable_object = nullptr;
  platform::object* Player_movement_object = nullptr;
  player_variables* script = nullptr;
  Player_movement* Player_movement_script = nullptr;
  // Pawns 0 to 11 only; seat 3's characters are animated by Berserk_movement.
  platform::animator* animator = nullptr;
  platform::nav_agent* m_Agent = nullptr;
  // Set with the scene: the pawn 0 to 15 this character stands for.
  int player_number = 0;
  // 1 = the agent has been switched off since this character was last selected.
  int k = 1;
  bool haveNavMesh = false;
  bool isWalking = false;
  // A walk to the roll's square is under way.
  bool running = false;
  // The attack step onto a captured pawn is under way.
  bool attack = false;
  bool isKilled = false;
  platform::audio_source* running_audio = nullptr;
  platform::audio_source* attack_audio = nullptr;
  // Arrival at home, and on the four safe squares that are not start squares.
  platform::audio_source* Last_step_audio = nullptr;
  // 1 = the running sound plays.
  int cc = 0;
  // Before a captured character is put back: 1.8 s the first time, 1.5 s after that.
  float wait = 1.8f;

  void start() override;
  void update() override;
  // Its clock or countdown moves on in every frame it runs.
  bool keeps_time() const override { return true; }
  const char* record_name() const override { return "move"; }
  void write_record(platform::record_writer& w) const override;

 private:
  // Decides, as the walk starts, whether the move captures: the target cube must hold
  // exactly one pawn, of another seat, and must not be safe.
  void check_killed_player();
  // Puts this character back on pawn `number`'s yard spot, facing out of its yard.
  void reset_killed_player_position(int number);
  void set_parameter(const char* name, bool value);
  void arrive();
  void act_when_selected();

  platform::box_collider* m_tap_target = nullptr;
};

}  // namespace ludo
