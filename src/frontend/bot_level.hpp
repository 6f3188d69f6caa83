#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.hpp"

namespace platform {
class engine;
class image;
}  // namespace platform

namespace ludo {

// How strong the bot seats play, kept per seat in the settings as "bot_level1" to
// "bot_level4" beside "is_bot1" to "is_bot4": 0 Easy, 1 Normal (the bots as they always
// played), 2 Hard.
namespace bots {

inline constexpr int easy = 0;
inline constexpr int normal = 1;
inline constexpr int hard = 2;
inline constexpr int level_default = normal;
// The seat whose level a setup screen shows: seat 2, across from the human, is a bot in every
// match against bots, the 3D one included.
inline constexpr int shown_seat = 2;

std::string_view level_key(int seat);
// The stored level of a seat. A value never written reads as Normal; any value other than 0,
// 1 or 2 reads as Normal too, with one log line naming the key and the value.
int read_level(platform::engine& e, int seat);
// Writes one level for every seat: the setup screens choose one strength for all their bots.
void write_level_for_all(platform::engine& e, int level);
// "Easy", "Normal", "Hard"; any other number is shown as Normal, as it plays.
const char* level_name(int level);

}  // namespace bots

// The Bots choice (Easy, Normal, Hard) of a setup screen or the options: three buttons, the
// chosen one highlighted. A tap stores the level for every seat at once, so the next match,
// 2D or 3D, seats its bots at that strength; in a match, the options' choice also reaches
// the bots already playing, through `on_chosen`.
class bot_level_choice : public platform::component {
 public:
  // Set with the scene: the buttons for Easy, Normal and Hard, and their two looks.
  std::vector<platform::image*> level_btn_img;
  std::vector<platform::object*> level_btn_selected_img;
  std::string highlight_img;
  std::string normal_img;
  int level = bots::level_default;
  // Set by a match scene: gives the chosen level to the match's own seats, so that a player
  // who picks Hard in the middle of a match meets Hard bots from their next move.
  std::function<void(int)> on_chosen;

  void level_btn_clicked(int chosen);
  // Shows the stored level again; the options panel calls it when it opens.
  void refresh();

  void start() override;
  const char* record_name() const override { return "bot_level_choice"; }
  void write_record(platform::record_writer& w) const override;

 private:
  void show();
};

}  // namespace ludo
