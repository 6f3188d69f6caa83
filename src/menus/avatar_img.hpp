#pragma once

#include <string>
#include <vector>

#include "platform/component.hpp"

namespace ludo {

class game_variables;

// A seat's avatar beside its corner of the board, drawn once when the scene starts: the
// frame of the seat's colour with the bot or human picture (see board/avatar_rule.hpp).
class avatar_img : public platform::component {
 public:
  // Set with the scene: the 4 frames, by colour; each frame's picture is its first child
  // with an image (or the frame itself).
  std::vector<platform::object*> avatar_img_obj;
  // Set with the scene: the seat shown.
  int avatar_num = 0;
  std::string bot_sprite = "avatar_bot";
  std::string avatar_sprite = "avatar_human";
  game_variables* gv_script = nullptr;
  int my_color = 0;

  // Applies the avatar rule.
  void update_avatar();

  void start() override;
  int execution_order() const override;
};

}  // namespace ludo
