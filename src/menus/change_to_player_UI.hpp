#pragma once

#include <string>
#include <vector>

#include "platform/component.hpp"

namespace ludo {

class game_variables;
class change_to_player;

// One seat row of the switch-to-human sub-panel: the seat's avatar, covered while the seat
// already is a human or is on turn.
class change_to_player_UI : public platform::component {
 public:
  // Set with the scene: the row's avatar frames, by colour.
  std::vector<platform::object*> avatar_img_obj;
  // Set with the scene: the seat the row shows.
  int avatar_num = 0;
  std::string bot_sprite = "avatar_bot";
  std::string avatar_sprite = "avatar_human";
  // Set with the scene: the row's cover; shown, it takes the taps meant for the row.
  platform::object* overlap_obj = nullptr;
  game_variables* gv_script = nullptr;
  int my_color = 0;
  change_to_player* Change_To_Player_script = nullptr;

  // Redraws the row and its cover.
  void update_avatar();
  // Takes the row's seat back as a human; bound to the row's control.
  void change_to_player_btn_clicked();

  void start() override;
  void update() override;
  int execution_order() const override;
};

}  // namespace ludo
