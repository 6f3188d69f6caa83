/*
 * Turns a setup panel's choices into settings for the 2D match and draws those choices. seats_for
 * looks the seats up in a fixed table and write_match_setup stores them key by key. The drawing
 * helpers skip null entries and check indexes against each list, so a scene may leave some out.
 */
#include "frontend/match_setup.hpp"

namespace ludo {

namespace {

void set_active(platform::object* o, bool active) {
  if (o) o->set_active(active);
}

bool in_range(int i, std::size_t n) { return i >= 0 && i < static_cast<int>(n); }

}  // namespace

std::optional<seat_setup> seats_for(setup_kind kind, int num_of_player) {
  // Against bots, seat 2 (opposite the human) is always a bot; seats 1 and 3 join as bots
  // as the table grows. An empty seat is never a bot.
  static constexpr seat_setup against_bots[] = {
      {{0, 0, 1, 0}, {1, 0, 1, 0}},
      {{0, 1, 1, 0}, {1, 1, 1, 0}},
      {{0, 1, 1, 1}, {1, 1, 1, 1}},
  };
  static constexpr seat_setup pass_and_play[] = {
      {{0, 0, 0, 0}, {1, 0, 1, 0}},
      {{0, 0, 0, 0}, {1, 1, 1, 0}},
      {{0, 0, 0, 0}, {1, 1, 1, 1}},
  };
  // Keeps the index inside the three rows of either table.
  if (num_of_player < 0 || num_of_player > 2) return std::nullopt;
  return kind == setup_kind::against_bots ? against_bots[num_of_player]
                                          : pass_and_play[num_of_player];
}

void write_match_setup(platform::settings_store& store, setup_kind kind, int num_of_player,
                       int my_color) {
  // The colour is stored even when the player choice is unknown; the seat keys then keep their
  // earlier values.
  store.set_int("my_color", my_color);
  const auto seats = seats_for(kind, num_of_player);
  if (!seats) return;
  // Seats count from 0 but keys from 1, so seat 2 is stored as "is_bot3".
  for (int k = 0; k < 4; ++k) store.set_int("is_bot" + std::to_string(k + 1), seats->is_bot[k]);
  for (int k = 0; k < 4; ++k)
    store.set_int("is_player_playing" + std::to_string(k + 1), seats->is_player_playing[k]);
}

void highlight_choice(const std::vector<platform::image*>& buttons,
                      const std::vector<platform::object*>& markers, int chosen,
                      const std::string& highlight, const std::string& normal) {
  for (platform::image* b : buttons)
    if (b) b->sprite = normal;
  for (platform::object* m : markers) set_active(m, false);
  // Buttons and markers are checked separately, as the two lists may differ in length.
  if (in_range(chosen, buttons.size()) && buttons[chosen]) buttons[chosen]->sprite = highlight;
  if (in_range(chosen, markers.size())) set_active(markers[chosen], true);
}

void show_seat_labels(const std::vector<platform::object*>& labels, int p) {
  if (p < 0 || p > 2) return;
  const int shown = p + 2;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const int place = static_cast<int>(i);
    set_active(labels[i], place < shown);
    // Subtracting half of shown - 1 centres the row: two labels stand at -75 and 75, three at
    // -150, 0 and 150. Hidden labels keep their old position.
    if (labels[i] && place < shown)
      labels[i]->local_position.x =
          seat_label_spacing * (static_cast<float>(place) - static_cast<float>(shown - 1) / 2.0f);
  }
}

void show_only(const std::vector<platform::object*>& row, int shown) {
  for (platform::object* o : row) set_active(o, false);
  if (in_range(shown, row.size())) set_active(row[shown], true);
}

}  // namespace ludo
