#pragma once

#include <array>

#include "board3d/board_layout.hpp"
#include "platform/component.hpp"

namespace ludo {

// The whole state of a 3D match. Every other component of the match finds this record when
// the scene starts and reads and writes its fields directly; they hand work to one another
// by setting a field that another polls every frame.
class player_variables : public platform::component {
 public:
  // From the start of a capturing attack until the capture is over; the victim falls.
  bool killed = false;
  // A captured pawn waiting to be put back in its yard.
  int reset_position = board3d_layout::no_pawn;
  // The last finished roll, 1 to 6.
  int dice_value = 0;
  // Replaced by the stored setting "players" before the first frame.
  int Number_of_players = 4;
  int clicked_player = board3d_layout::no_pawn;
  int turn = 0;
  // The roll being played; 0 once it has been used up. The dice, the turn change and the
  // winner check all wait for 0.
  int movestracer = 0;
  // The pawn the current move captures.
  int killed_player = board3d_layout::no_pawn;
  // 1 from the end of a roll until a pawn is selected or the roll is given up.
  int dice_clicked = 0;
  // 1 asks the dice to pass the turn.
  int change_turn = 0;
  // Per pawn: 1 = it may move with the current roll (tappable, marked).
  std::array<int, 16> haveMoves{};
  // Per pawn: its route step; 150 for the pawns of seats that are not in play.
  std::array<int, 16> player_position{};
  bool player_is_clicked = false;
  // 0 until a seat has brought all four pawns home, then that seat + 1.
  int winner = 0;

  // Reads "players". It is read without a default: an absent setting gives 0, with which
  // no seat is removed and the turn never leaves seat 0.
  void awake() override;
  const char* record_name() const override { return "player_variables"; }
  void write_record(platform::record_writer& w) const override;
};

}  // namespace ludo
