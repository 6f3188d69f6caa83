/*
 * Polls the match state every frame and switches the glows, the dice faces and the caption to
 * match, keeping no turn state of its own. start() has to find the script first, since update()
 * reads it unchecked; the display objects may be null.
 */
#include "board3d/turn_indicator.hpp"

#include <array>
#include <cassert>

#include "board3d/player_variables.hpp"
#include "board3d/record_refs.hpp"

namespace ludo {

namespace {
// update() asks for the same state frame after frame, so the call goes out only on a change.
void set_shown(platform::object* o, bool shown) {
  if (o && o->active_self() != shown) o->set_active(shown);
}
}  // namespace

const char* turn_indicator::caption_for(int turn, int players) {
  // The seats' characters wear these colours: red knights, green warriors, yellow mages and
  // blue barbarians.
  static constexpr std::array<const char*, 4> colour_turn{"Red's turn", "Green's turn",
                                                          "Yellow's turn", "Blue's turn"};
  // With one human, any turn but 0 reads as the bot's, so the range check below only serves the
  // other matches.
  if (players == 1) return turn == 0 ? "Your turn" : "Bot's turn";
  if (turn < 0 || turn > 3) return "";
  return colour_turn[static_cast<std::size_t>(turn)];
}

void turn_indicator::start() {
  assert(player_variable_object);
  script = player_variable_object->get<player_variables>();
  assert(script);
}

void turn_indicator::update() {
  const bool playing = script->winner == 0;
  for (int seat = 0; seat < 4; ++seat) {
    // A winner makes this false for all four seats, which puts out the last glow.
    const bool on = playing && seat == script->turn;
    const auto i = static_cast<std::size_t>(seat);
    if (i < dice_glow.size()) set_shown(dice_glow[i], on);
    if (i < yard_glow.size()) set_shown(yard_glow[i], on);
  }
  set_shown(faces_group, playing);
  if (!caption) return;
  set_shown(&caption->game_object(), playing);
  caption->text = caption_for(script->turn, script->Number_of_players);
}

void turn_indicator::write_record(platform::record_writer& w) const {
  record_refs::ref(w, "player_variable_object", player_variable_object);
  record_refs::ref(w, "script", script);
  record_refs::refs(w, "dice_glow", dice_glow);
  record_refs::refs(w, "yard_glow", yard_glow);
  record_refs::ref(w, "faces_group", faces_group);
  if (caption)
    w.field("caption", caption->text);
  else
    w.null_field("caption");
}

}  // namespace ludo
