/*
 * Fills the result card once, in the first update() that sees a winner. start() hides the card;
 * fill() then takes the title from the winning seat and the rows from standings(), which ranks
 * seats by their pawns' steps, and shows the card last. The card is a snapshot: later changes to
 * the match state don't reach it.
 */
#include "board3d/winner_caption.hpp"

#include <algorithm>
#include <array>
#include <cassert>

#include "board3d/board_layout.hpp"
#include "board3d/player_variables.hpp"
#include "platform/object.hpp"
#include "platform/ui.hpp"

namespace ludo {

namespace {
// The pawns of a seat that is not in play stand at this step.
constexpr int out_of_play = 150;
constexpr int bot_seat = 2;
constexpr std::array<const char*, 4> colour_names{"Red", "Green", "Yellow", "Blue"};
}  // namespace

std::string winner_caption::seat_name(int seat, int players) {
  if (seat < 0 || seat > 3) return "";
  if (players == 1 && seat == 0) return "You";
  if (players == 1 && seat == bot_seat) return "Computer";
  return colour_names[static_cast<std::size_t>(seat)];
}

std::string winner_caption::title_for(int winner_seat, int players) {
  if (players == 1 && winner_seat == 0) return "You win!";
  if (players == 1 && winner_seat == bot_seat) return "The computer wins";
  return seat_name(winner_seat, players) + " wins!";
}

std::vector<winner_caption::standing> winner_caption::standings(const player_variables& pv) {
  std::vector<standing> out;
  for (int seat = 0; seat < 4; ++seat) {
    standing s{seat, 0, 0};
    bool in_play = true;
    // Each seat owns four consecutive pawns: seat 2 has pawns 8 to 11.
    for (int p = 4 * seat; p < 4 * seat + 4; ++p) {
      const int step = pv.player_position[static_cast<std::size_t>(p)];
      // A single pawn at the out-of-play step drops the whole seat from the order.
      in_play = in_play && step != out_of_play;
      s.home += step == board3d_layout::home_step;
      s.steps += step;
    }
    if (in_play) out.push_back(s);
  }
  const int winner_seat = pv.winner - 1;
  // Seats were added in ascending order, and the stable sort keeps that order on ties.
  std::stable_sort(out.begin(), out.end(), [winner_seat](const standing& a, const standing& b) {
    if ((a.seat == winner_seat) != (b.seat == winner_seat)) return a.seat == winner_seat;
    return a.steps > b.steps;
  });
  return out;
}

void winner_caption::start() {
  assert(player_variable_object);
  script = player_variable_object->get<player_variables>();
  assert(script);
  if (result_obj) result_obj->set_active(false);
}

void winner_caption::update() {
  if (m_filled || script->winner == 0) return;
  m_filled = true;
  fill();
}

void winner_caption::fill() {
  const int players = script->Number_of_players;
  if (title) title->text = title_for(script->winner - 1, players);
  const std::vector<standing> order = standings(*script);
  const float n = static_cast<float>(std::min(order.size(), row_names.size()));
  // Two seats give a height of 42 * 2 + 28 = 112, with their rows at y = 21 and y = -21.
  if (order_card) order_card->size.y = row_height * n + 28.0f;
  for (std::size_t i = 0; i < row_names.size(); ++i) {
    const bool used = i < order.size();
    // The rows stand centred in the card, top to bottom.
    const float y = row_height * ((n - 1.0f) / 2.0f - static_cast<float>(i));
    if (platform::text_label* name = row_names[i]) {
      name->game_object().local_position.y = y;
      // Rows beyond the seats in play are emptied and hidden.
      name->text = used ? std::to_string(i + 1) + ". " + seat_name(order[i].seat, players) : "";
      name->game_object().set_active(used);
    }
    // A place without a count label still shows its name.
    if (i >= row_counts.size() || !row_counts[i]) continue;
    row_counts[i]->game_object().local_position.y = y;
    row_counts[i]->text = used ? std::to_string(order[i].home) + " home" : "";
    row_counts[i]->game_object().set_active(used);
  }
  if (result_obj) result_obj->set_active(true);
}

}  // namespace ludo
