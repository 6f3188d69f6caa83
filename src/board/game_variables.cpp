#include "board/game_variables.hpp"

#include <string>

#include "board/bot_levels.hpp"
#include "board/execution_orders.hpp"
#include "board/record_fields.hpp"
#include "platform/engine.hpp"
#include "platform/settings_store.hpp"

namespace ludo {

void game_variables::awake() {
  // Only an exact 1 turns a seat on; any other stored value leaves the default, so a stray
  // value from an older setup cannot seat a bot by accident.
  for (int seat = 0; seat < 4; ++seat) {
    const std::string digit = std::to_string(seat + 1);
    if (settings().get_int("is_bot" + digit, 0) == 1) is_player_is_bot[seat] = true;
    if (settings().get_int("is_player_playing" + digit, 0) == 1) is_player_playing[seat] = true;
    // Every seat has a level, a human one too: it is how the seat plays if it is handed to
    // the bot during the match.
    bot_level[seat] = bots::read_level(eng(), seat);
  }
}

int game_variables::execution_order() const { return match_order::records; }

void game_variables::write_record(platform::record_writer& w) const {
  w.field("player_pos", as_vector(player_pos));
  w.field("clicked_player", clicked_player);
  w.field("killed_player", killed_player);
  w.field("toMove", toMove);
  w.field("turn", turn);
  w.field("dice_Value", dice_Value);
  w.field("is_player_is_bot", as_vector(is_player_is_bot));
  w.field("player_cube_num", as_vector(player_cube_num));
  w.field("cube_have_player", as_vector(cube_have_player));
  w.field("player_have_move", as_vector(player_have_move));
  w.field("is_player_playing", as_vector(is_player_playing));
  w.field("bot_level", as_vector(bot_level));
}

}  // namespace ludo
