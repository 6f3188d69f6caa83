#pragma once

#include "platform/scene.hpp"

namespace ludo {

class options_panel;

// Builds the options panel and the dice statistics panel over it, hidden, on top of what
// the scene has so far; the scene's own options button opens it.
options_panel& build_options_panel(platform::scene& s);

// What the Bots choice says of itself in a match, where it reaches the bots already playing.
inline constexpr const char* in_match_bots_hint = "This match's bots too, from their next move";
void say_bots_change_now(platform::scene& s);

// The options of the 2D match: the dice statistics of the match, the colour-blind marks on
// the pieces the scene has built (found by their names), the options button in the pause
// panel and the options panel itself. `my_color` is the colour index of seat 0.
void add_ludo_options(platform::scene& s, int my_color);

// The options of the 3D match: its dice statistics, fast moves for its characters and
// animations, the colour-blind marks under the characters and beside the dice, the options
// button in the menu card and the options panel.
void add_main_options(platform::scene& s);

}  // namespace ludo
