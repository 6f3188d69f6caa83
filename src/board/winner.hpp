#pragma once

#include <array>
#include <vector>

#include "platform/component.hpp"

namespace ludo {

class game_variables;
class game_controller;
class pause_menu;

// Watches for seats whose four pawns are home, ranks them in finishing order, decides when
// the match is over, ranks the rest by how far their pawns got and shows the winner panel.
class winner : public platform::component {
 public:
  // Set with the scene: the pause and resume buttons, hidden when the result is shown.
  platform::object* pause_menu_btn_obj = nullptr;
  platform::object* resume_menu_btn_obj = nullptr;
  // Set with the scene: 16 rank badges; element 4 * seat + rank - 1 shows that rank there.
  std::vector<platform::object*> rank_ui_obj;
  // Set with the scene: the 16 pawns, and by seat the 4 arrows, dice, dice backgrounds and
  // board avatars.
  std::vector<platform::object*> player_obj;
  std::vector<platform::object*> arrow_obj;
  std::vector<platform::object*> dice_obj;
  std::vector<platform::object*> dice_bgr_obj;
  std::vector<platform::object*> avater_obj;
  // Set with the scene: the winner panel, hidden until the result is shown.
  platform::object* winner_ui_panel = nullptr;
  game_variables* gv_script = nullptr;
  game_controller* gc_script = nullptr;
  pause_menu* pause_Menu_script = nullptr;
  bool game_over = false;
  bool game_over_run = false;
  // Rank of each seat, 1 to 4; 0 while unranked.
  std::array<int, 4> winner_list{};
  int winner_index = 1;
  // At game over: the sum of the route steps of each seat's pawns.
  std::array<int, 4> score{};
  std::array<bool, 4> arrange_ui{};
  std::array<bool, 4> show_win_rank{};

  void start() override;
  // The finishing check and end test until the match is over, then the game-over steps.
  void update() override;
  int execution_order() const override;
  const char* record_name() const override { return "winner"; }
  void write_record(platform::record_writer& w) const override;

  // Called by name 1 s of game time after the match is found over.
  void show_winner();

 private:
  void check_winner();
  void check_game_over();
  void ranking();
  void remove_player_avatar(int num, int min, int max);
};

}  // namespace ludo
