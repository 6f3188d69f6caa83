#pragma once

#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/ui.hpp"

namespace ludo {

class game_variables;
class Remove_player;

// One seat row of the remove-seat sub-panel: the seat's avatar and its remove control,
// usable only for a playing seat that is not on turn while more than two seats play.
class remove_player_ui : public platform::component {
 public:
  // Set with the scene: the seat the row shows.
  int avatar_num = 0;
  // Set with the scene: the row's controls.
  platform::button* remove_player_panel_btn = nullptr;
  platform::button* remove_btn = nullptr;
  platform::button* background = nullptr;
  std::string bot_sprite = "avatar_bot";
  std::string avatar_sprite = "avatar_human";
  // Set with the scene: the row's avatar frames, by colour; each carries a button.
  std::vector<platform::object*> avatar_img;
  // Set with the scene: the seat's dice objects on the board.
  std::vector<platform::object*> dice_objects_to_hide;
  game_variables* gv_script = nullptr;
  int my_color = 0;
  Remove_player* remove_Player_script = nullptr;

  // Takes the row's seat out of the match; bound to the row's remove control.
  void remove_player_btn_clicked();
  // The row refresh, for binding to controls.
  void check_other_to_activate();

  void start() override;
  // Refreshes the row while the sub-panel asks for it.
  void update() override;
  int execution_order() const override;

 private:
  void arrange_ui();
};

}  // namespace ludo
