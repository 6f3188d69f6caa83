#pragma once

#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/object.hpp"

namespace ludo {

// The stored "my_color" (default 0). A value outside 0 to 3 is logged and taken as 0, so
// that a damaged setting cannot pick a colour that does not exist.
int read_my_color(const platform::component& c);

// The colour a seat shows: (seat + my_color) mod 4.
int seat_color(int seat, int my_color);

// The picture object of an avatar frame: the frame's first child that has an image, or the
// frame itself when no child has one. A frame is drawn as its coloured ring (its own image)
// with the seat's picture on a child.
platform::object* avatar_picture(platform::object& frame);

// The avatar rule, shared by the board avatars and every seat row: hide every frame, show
// the frame of the seat's colour and give it the bot or the human picture.
void apply_avatar_rule(const std::vector<platform::object*>& frames, int seat, int my_color,
                       bool is_bot, const std::string& bot_sprite,
                       const std::string& avatar_sprite);

}  // namespace ludo
