#include "menus/seat_level_caption.hpp"

#include <cassert>
#include <string>

#include "board/game_variables.hpp"
#include "frontend/bot_level.hpp"
#include "platform/engine.hpp"
#include "platform/ui.hpp"

namespace ludo {

void seat_level_caption::start() {
  gv_script = find<game_variables>();
  assert(gv_script && label && avatar_num >= 0 && avatar_num < 4);
  m_colour = label->color;
}

void seat_level_caption::update() {
  const auto seat = static_cast<std::size_t>(avatar_num);
  const game_variables& gv = *gv_script;
  std::string text;
  if (!gv.is_player_playing[seat]) {
    // The row of a seat just removed stays in the remove panel, greyed like the row of the
    // seat on turn; the caption tells the two apart. Rows of seats already out of play when
    // the panel opens are hidden.
    text = "Removed";
  } else {
    text = gv.is_player_is_bot[seat] ? std::string(bots::level_name(gv.bot_level[seat])) + " bot"
                                     : std::string("Human");
  }
  if (label->text != text) label->text = text;
  const glm::vec4 colour = greyed_with && !greyed_with->is_enabled() ? glm::vec4(1.0f) : m_colour;
  if (label->color != colour) label->color = colour;
}

}  // namespace ludo
