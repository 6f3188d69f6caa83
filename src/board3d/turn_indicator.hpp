#pragma once

#include <vector>

#include "platform/component.hpp"
#include "platform/ui.hpp"

namespace ludo {

class player_variables;

// Shows whose turn it is: a glow under the die and under the yard of the seat on turn, and
// a caption on the canvas. It only reads the match state. Once there is a winner the view
// belongs to the presentation and both go away.
class turn_indicator : public platform::component {
 public:
  platform::object* player_variable_object = nullptr;
  player_variables* script = nullptr;
  // Set with the scene: per seat, the glow under its die, then the glow under its yard.
  std::vector<platform::object*> dice_glow;
  std::vector<platform::object*> yard_glow;
  platform::text_label* caption = nullptr;
  // The dice faces' group, shown only while the match is played.
  platform::object* faces_group = nullptr;

  // "Your turn" for the human of a match against the bot, else the seat's colour.
  static const char* caption_for(int turn, int players);

  void start() override;
  void update() override;
  const char* record_name() const override { return "turn_indicator"; }
  void write_record(platform::record_writer& w) const override;
};

}  // namespace ludo
