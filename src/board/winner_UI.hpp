#pragma once

#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/ui.hpp"

namespace ludo {

class game_variables;
class winner;

// One seat row of the winner panel: the seat's avatar, its rank icon and rank text, or a
// cover for a seat without a rank to show.
class winner_UI : public platform::component {
 public:
  // Set with the scene: the avatar frames, by colour (see avatar_rule.hpp).
  std::vector<platform::object*> avatar_img_obj;
  // Set with the scene: rank icons 0 to 3 for ranks 1 to 4, icon 4 for no rank.
  std::vector<platform::object*> icon_img_obj;
  // Set with the scene: the seat this row shows.
  int avatar_num = 0;
  std::string bot_sprite = "avatar_bot";
  std::string avatar_sprite = "avatar_human";
  // Set with the scene: the row's cover, and the text label of the rank.
  platform::object* overlap_obj = nullptr;
  platform::text_label* rank_txt = nullptr;
  game_variables* gv_script = nullptr;
  winner* winner_script = nullptr;
  int my_color = 0;

  // Redraws the row.
  void update_avatar();

  void start() override;
  // Redraws when `winner` asks for it through `arrange_ui`.
  void update() override;
  int execution_order() const override;
};

}  // namespace ludo
