#pragma once

#include <array>
#include <variant>

#include "frontend/bot_level.hpp"
#include "frontend/dice_stats.hpp"

namespace ludo {

// The match Continue resumes, as it stood at a resting point: the dice offered to the seat
// on turn (2D) or the seat on turn free to roll (3D), with nothing walking, rolling or
// pending. Each holds what the match records need to be rebuilt; everything else is what the
// scene's normal start-up gives.
struct saved_match_2d {
  // The setup the scene was started with, written back to the settings before a resume so
  // that the scene's own start-up lays out the same table.
  int my_color = 0;
  std::array<bool, 4> seated{};
  std::array<bool, 4> setup_bots{};
  // game_variables
  std::array<int, 16> player_pos{};
  std::array<int, 16> player_cube_num{};
  int turn = 0;
  int dice_Value = 0;
  std::array<bool, 4> is_player_is_bot{};
  std::array<bool, 4> is_player_playing{};
  // Each seat's bot level as the match started (a human seat's too: it plays at it if the
  // seat is handed to the bot). Kept with the match, so that a level chosen for later
  // matches leaves this one's bots as they were.
  std::array<int, 4> bot_level{bots::normal, bots::normal, bots::normal, bots::normal};
  // winner: the ranks given so far.
  std::array<int, 4> winner_list{};
  int winner_index = 1;
  // rewarded_ad and game_controller: the rewarded rolls left, a video paid for whose value is
  // still to be picked (the picker is open), and a picked value not yet used.
  int ad_left = 4;
  bool reward_panel_showing = false;
  bool is_reward_user = false;
  int reward_value = 0;
  // dice_stats: this match's rolls so far (see dice_stats::match_list).
  std::array<int, dice_stats::match_list_size> match_rolls{};

  bool operator==(const saved_match_2d&) const = default;
};

struct saved_match_3d {
  int Number_of_players = 2;
  int turn = 0;
  int dice_value = 0;
  std::array<int, 16> player_position{};
  // dice_click: each seat's six counter.
  std::array<int, 4> checking_dice_number{};
  std::array<int, dice_stats::match_list_size> match_rolls{};
  // dice_stats: the sixes among those rolls that each seat's six counter gave.
  std::array<int, 4> match_forced{};
  // Player_click_controller: the computer seat's level as the match started.
  int bot_level = bots::normal;

  bool operator==(const saved_match_3d&) const = default;
};

using saved_match = std::variant<saved_match_2d, saved_match_3d>;

// The route step of a pawn whose seat is not in the 3D match.
inline constexpr int off_board_step = 150;

}  // namespace ludo
