#pragma once

#include <string>
#include <tuple>
#include <variant>

#include "platform/match_store.hpp"
#include "save/saved_field.hpp"
#include "save/saved_match.hpp"

namespace ludo {

inline constexpr int saved_match_format_version = 1;

// No match lasts anywhere near this many rolls of one face.
inline constexpr int max_rolls = 1000000;

// The stored form of each record, one row a member. A save is read in this order and the
// first value that fails names the reason, so a row goes where its member is declared. A new
// row takes `since::added_later`: the saves already on devices do not have it.
inline constexpr auto saved_fields_2d = std::tuple{
    number("my_color", &saved_match_2d::my_color, 0, 3),
    flags("seated", &saved_match_2d::seated),
    flags("setup_bots", &saved_match_2d::setup_bots),
    numbers("player_pos", &saved_match_2d::player_pos, 0, 57),
    numbers("player_cube_num", &saved_match_2d::player_cube_num, 0, 76),
    number("turn", &saved_match_2d::turn, 0, 3),
    number("dice_Value", &saved_match_2d::dice_Value, 0, 6),
    flags("is_player_is_bot", &saved_match_2d::is_player_is_bot),
    flags("is_player_playing", &saved_match_2d::is_player_playing),
    numbers("bot_level", &saved_match_2d::bot_level, bots::easy, bots::hard, since::added_later),
    numbers("winner_list", &saved_match_2d::winner_list, 0, 4),
    number("winner_index", &saved_match_2d::winner_index, 1, 5),
    number("ad_left", &saved_match_2d::ad_left, 0, 4),
    flag("reward_panel_showing", &saved_match_2d::reward_panel_showing, since::added_later),
    flag("is_reward_user", &saved_match_2d::is_reward_user),
    number("reward_value", &saved_match_2d::reward_value, 0, 6),
    numbers("match_rolls", &saved_match_2d::match_rolls, 0, max_rolls),
};

inline constexpr auto saved_fields_3d = std::tuple{
    number("Number_of_players", &saved_match_3d::Number_of_players, 1, 4),
    number("turn", &saved_match_3d::turn, 0, 3),
    number("dice_value", &saved_match_3d::dice_value, 0, 6),
    numbers("player_position", &saved_match_3d::player_position, 0, off_board_step),
    numbers("checking_dice_number", &saved_match_3d::checking_dice_number, 0, 6),
    numbers("match_rolls", &saved_match_3d::match_rolls, 0, max_rolls),
    numbers("match_forced", &saved_match_3d::match_forced, 0, max_rolls, since::added_later),
    number("bot_level", &saved_match_3d::bot_level, bots::easy, bots::hard, since::added_later),
};

// The stored form, ready for the store.
platform::stored_match encode_saved_match(const saved_match& m);
// The match a stored form holds, or why it cannot be used: damaged text, an unknown format or
// kind, values outside their ranges, pawns on squares the rules cannot put them on. A save
// written before a key was added lacks it; the value then comes from the record of its kind,
// `defaults_2d` or `defaults_3d`.
std::variant<saved_match, std::string> decode_saved_match(const platform::stored_match& s,
                                                          const saved_match_2d& defaults_2d = {},
                                                          const saved_match_3d& defaults_3d = {});

}  // namespace ludo
