#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "board/bot_levels.hpp"
#include "platform/component.hpp"
#include "platform/ui.hpp"

namespace ludo {

class game_variables;
class game_controller;
class path;

// Pawn selection after a roll: marks, enables and enlarges the movable pawns of the seat on
// turn, and turns a choice (automatic, the bot's or a tap) into the request to move. Also
// holds the bot's choice of move.
class players_controller : public platform::component {
 public:
  // Set with the scene: each pawn's button, by pawn number. The scene binds button p to
  // player_clicked(p).
  std::vector<platform::button*> player_btn;
  // Set with the scene: the 16 pawn objects.
  std::vector<platform::object*> player_obj;
  game_controller* gc_script = nullptr;
  game_variables* gv_script = nullptr;
  path* path_script = nullptr;
  int single_move_player = 0;
  // The scales the movable pawns had before they were enlarged, in pawn order.
  std::vector<glm::vec3> original_size_of_player = std::vector<glm::vec3>(4, glm::vec3(1.0f));
  int size_index = 0;

  // Takes pawn `player_num` as the chosen pawn.
  void player_clicked(int player_num);

  void start() override;
  // The selection step; does nothing unless `diceRolled` is up.
  void update() override;
  int execution_order() const override;
  const char* record_name() const override { return "players_controller"; }
  void write_record(platform::record_writer& w) const override;

  // The choice of the bot on turn, at the level of its seat.
  int bot_choice();
  // What the players see of the board, for the levels that look ahead.
  bots::table table_in_view() const;

  // The Normal bot's choice and its parts.
  int AI_player_click();
  int get_player_score(int p);
  bool can_kill_player(int p);
  int path_num(int player_num, int pos, int turn) const;
  bool is_protected_place(int pos) const;

 private:
  bool can_move(int i);
  void activate_player_click();
  void resize_players();
  void deactivate_player_click();
};

}  // namespace ludo
