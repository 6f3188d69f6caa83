#pragma once

#include <array>

#include "platform/component.hpp"

namespace ludo {

// The value held by `clicked_player`, `killed_player` and `reset_position` when they name
// no pawn.
inline constexpr int no_pawn = 20;

// What is on the board of a 2D match: route steps and cubes of the pawns, the seats, the
// turn and the current roll. Every component of the match reads and writes it directly; it
// has no behaviour apart from reading the seat settings when it is created.
class game_variables : public platform::component {
 public:
  std::array<int, 16> player_pos{};
  int clicked_player = no_pawn;
  int killed_player = no_pawn;
  int toMove = 0;
  int turn = 0;
  int dice_Value = 0;
  std::array<bool, 4> is_player_is_bot{};
  std::array<int, 16> player_cube_num{};
  // Indexed by cube number, 0 to 76.
  std::array<bool, 77> cube_have_player{};
  std::array<bool, 16> player_have_move{};
  std::array<bool, 4> is_player_playing{};
  // Each seat's bot strength (0 Easy, 1 Normal, 2 Hard), used while the seat is a bot.
  std::array<int, 4> bot_level{1, 1, 1, 1};

  // Reads "is_bot1".."is_bot4", "is_player_playing1".."is_player_playing4" and
  // "bot_level1".."bot_level4".
  void awake() override;
  int execution_order() const override;
  const char* record_name() const override { return "game_variables"; }
  void write_record(platform::record_writer& w) const override;
};

}  // namespace ludo
