/*
 * Builds the row of level buttons and ties each to one shared component, which receives the
 * buttons' images and is told the level tapped.
 */
#include "scenes/bot_level_ui.hpp"

#include "frontend/bot_level.hpp"
#include "platform/scene.hpp"
#include "platform/ui.hpp"
#include "scenes/ui_kit.hpp"

namespace ludo {

bot_level_choice& build_bot_level_choice(platform::scene& s, const std::string& prefix,
                                         platform::object* parent, glm::vec2 centre,
                                         glm::vec2 button_size, float gap, float font_size) {
  auto& choice = s.create(prefix + "bot_level").add<bot_level_choice>();
  choice.highlight_img = "btn_choice_selected";
  choice.normal_img = "btn_choice";
  for (int level = bots::easy; level <= bots::hard; ++level) {
    // Offsets count from Normal, which keeps the middle button on the centre: with the default
    // sizes Easy sits 168 + 18 = 186 to its left.
    const float x = centre.x + (button_size.x + gap) * static_cast<float>(level - bots::normal);
    auto& b =
        ui::button(s, prefix + "bot_level_button" + std::to_string(level), parent, "btn_choice",
                   {x, centre.y}, button_size, bots::level_name(level), font_size);
    choice.level_btn_img.push_back(b.game_object().get<platform::image>());
    // The level is copied, so each button keeps its own.
    b.on_click([&choice, level] { choice.level_btn_clicked(level); });
  }
  return choice;
}

}  // namespace ludo
