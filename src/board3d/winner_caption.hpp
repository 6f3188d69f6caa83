#pragma once

#include <string>
#include <vector>

#include "platform/component.hpp"

namespace platform {
class text_label;
}

namespace ludo {

class player_variables;

// Names the winner on the winner stage ("You win!", "The computer wins", "Red wins!") and
// the finishing order so far: the winner, then the other seats by how far their characters
// got, each with how many are home.
class winner_caption : public platform::component {
 public:
  // One seat's place in the order.
  struct standing {
    int seat;
    int home;
    int steps;
  };

  platform::object* player_variable_object = nullptr;
  player_variables* script = nullptr;
  // Set with the scene: shown with the winner; the title; per place, the rows of the order
  // (a name and a count each), as many as seats can play.
  platform::object* result_obj = nullptr;
  // Set with the scene: the card of the order, sized to its rows.
  platform::object* order_card = nullptr;
  platform::text_label* title = nullptr;
  std::vector<platform::text_label*> row_names;
  std::vector<platform::text_label*> row_counts;

  // How the seat is called: "You" and "Computer" against the computer, else its colour.
  static std::string seat_name(int seat, int players);
  static std::string title_for(int winner_seat, int players);
  // The seats in play, the winner (`winner` of the record, seat + 1) first, then by route
  // steps, the lower seat first on equal steps.
  static std::vector<standing> standings(const player_variables& pv);

  void start() override;
  void update() override;

 private:
  static constexpr float row_height = 42.0f;
  void fill();
  bool m_filled = false;
};

}  // namespace ludo
