#pragma once

#include <glm/glm.hpp>

#include "platform/component.hpp"

namespace platform {
class button;
class text_label;
}  // namespace platform

namespace ludo {

class game_variables;

// The second line of a seat row in the pause menu's panels: "Human", or the bot's strength
// ("Easy bot", "Normal bot", "Hard bot"), or "Removed" for a seat just removed. It follows the
// match state while the row is shown, so a seat switched between human and bot reads right at once.
class seat_level_caption : public platform::component {
 public:
  // Set with the scene.
  int avatar_num = 0;
  platform::text_label* label = nullptr;
  // The row's control, when a row that cannot be used is drawn greyed: the caption is then
  // written in white, since its own colour would hardly show on the grey.
  const platform::button* greyed_with = nullptr;
  game_variables* gv_script = nullptr;

  void start() override;
  void update() override;

 private:
  glm::vec4 m_colour{1.0f};
};

}  // namespace ludo
