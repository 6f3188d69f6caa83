#pragma once

#include <array>

#include "platform/component.hpp"

namespace ludo {

class player_variables;
class Player_movement;

// Turns a finished roll into a selected pawn. Once per roll it marks the pawns of the seat
// on turn that may move; then, while that seat's selection is pending, it gives the roll up
// when none can move, selects a lone movable pawn at once, and otherwise waits for a tap on
// one of the marked characters, or lets the bot choose.
class Player_click_controller : public platform::component {
 public:
  platform::object* player_variable_object = nullptr;
  platform::object* player_movement_object = nullptr;
  player_variables* variable_script = nullptr;
  Player_movement* player_movement_script = nullptr;
  // Movable pawns counted per seat 0 to 3 while its selection is pending; entry 4 for seat
  // 2 while it plays as the bot.
  std::array<int, 5> moves{};
  // 1 once the pawns have been marked for the current roll.
  int a = 0;
  // The computer seat's strength, from "bot_level3" (seat 2) when the scene starts.
  int bot_level = 1;

  // Marks the pawns of the seat on turn that may move with `dice_value`: out of the yard
  // only with a six, on the route by exactly the roll and never past home. Never unmarks.
  void ShowPlayerCanMove();
  // Counts the rolls given up because no pawn could move.
  int rolls_given_up() const { return m_given_up; }

  // How the bot reckons a capture for its pawn: the cube it aims at with the roll, and
  // whether a lone pawn of seat 0 stands there off the safe cubes. Also what the autoplayer
  // uses to pick for a human seat 2 as the bot would.
  static int bot_target(const player_variables& pv, int pawn);
  static bool bot_captures_at(const player_variables& pv, int target);

  void start() override;
  void update() override;
  const char* record_name() const override { return "Player_click_controller"; }
  void write_record(platform::record_writer& w) const override;

 private:
  // The bot's choice among seat 2's movable pawns (8 to 11).
  int One_player_clicked_player();
  // The choice at the seat's level: Normal is One_player_clicked_player() as it always was.
  int bot_choice();
  // The selection of one seat: counter entry `m`, pawns `first` to `first` + 3.
  void select_for_seat(int m, int first, bool by_bot);
  void choose(int m, int pawn);

  int m_given_up = 0;
};

}  // namespace ludo
