#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/object.hpp"
#include "platform/settings_store.hpp"
#include "platform/ui.hpp"

namespace ludo {

// What the two setup panels hand to the 2D match through the settings store, and the
// button drawing they share.

enum class setup_kind { against_bots, pass_and_play };

// Seat k is "is_bot<k+1>" and "is_player_playing<k+1>".
struct seat_setup {
  std::array<int, 4> is_bot;
  std::array<int, 4> is_player_playing;
};

// The seats for choice 0, 1, 2 (two, three, four players); nothing for any other choice.
// Seat 0 is always the human who chose the colour, and a two-player match uses seats 0 and
// 2 so that the players sit face to face.
std::optional<seat_setup> seats_for(setup_kind kind, int num_of_player);

// Writes "my_color", then "is_bot1" to "is_bot4", then "is_player_playing1" to
// "is_player_playing4"; the seat keys only for a known choice.
void write_match_setup(platform::settings_store& store, setup_kind kind, int num_of_player,
                       int my_color);

// Gives every button the normal sprite and hides its marker, then gives button `chosen` the
// highlight and shows its marker. A `chosen` outside the buttons highlights none.
void highlight_choice(const std::vector<platform::image*>& buttons,
                      const std::vector<platform::object*>& markers, int chosen,
                      const std::string& highlight, const std::string& normal);

// Distance between the centres of two neighbouring seat labels of the preview.
constexpr float seat_label_spacing = 150.0f;

// Shows the seat labels of the preview for choice p: the first p + 2 of them, side by side
// and centred on their parent, so that a short table does not lean to one side. Any other
// choice leaves them as they are.
void show_seat_labels(const std::vector<platform::object*>& labels, int p);

// Hides every object of a row, then shows entry `shown` if there is one.
void show_only(const std::vector<platform::object*>& row, int shown);

}  // namespace ludo
