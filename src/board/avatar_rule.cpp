/*
 * Turns a seat number and the stored colour choice into the one avatar frame that is shown, with
 * the colour serving as the index into the frame list.
 */
#include "board/avatar_rule.hpp"

#include "platform/settings_store.hpp"
#include "platform/ui.hpp"

namespace ludo {

int read_my_color(const platform::component& c) {
  const int stored = c.settings().get_int("my_color", 0);
  if (stored < 0 || stored > 3) {
    c.log("my_color " + std::to_string(stored) + " is not a colour (0 to 3); using 0");
    return 0;
  }
  return stored;
}

int seat_color(int seat, int my_color) {
  const int c = seat + my_color;
  // One subtraction is enough while both inputs are 0 to 3, since the sum is at most 6: seat 3
  // with colour 2 gives 5, so 1.
  return c >= 4 ? c - 4 : c;
}

platform::object* avatar_picture(platform::object& frame) {
  for (platform::object* child : frame.children())
    if (child->get<platform::image>()) return child;
  return &frame;
}

void apply_avatar_rule(const std::vector<platform::object*>& frames, int seat, int my_color,
                       bool is_bot, const std::string& bot_sprite,
                       const std::string& avatar_sprite) {
  for (platform::object* f : frames)
    if (f) f->set_active(false);
  const int c = seat_color(seat, my_color);
  // With no frame for this colour, the seat is left with every frame hidden.
  if (c < 0 || c >= static_cast<int>(frames.size()) || !frames[c]) return;
  frames[c]->set_active(true);
  if (auto* img = avatar_picture(*frames[c])->get<platform::image>())
    img->sprite = is_bot ? bot_sprite : avatar_sprite;
}

}  // namespace ludo
