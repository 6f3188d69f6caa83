#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ludo {

// Whole 2D matches played by bots of chosen levels, headless, on the match scene itself: the
// dice, the pawn selection, the moves, the captures and the finishing order are the match's
// own components. Every seat is seated as a player and played through the controls a person
// uses (the dice button, the pawn choice), with the choice its level's bot would make, so
// that the match goes on without a human; it ends when the first seat has all four pawns
// home.
struct bot_match_setup {
  std::uint64_t seed = 1;
  // The level per seat (0 Easy, 1 Normal, 2 Hard); -1 leaves the seat empty.
  std::array<int, 4> level{1, 1, 1, 1};
  // Pass over idle frames to the next timed step; the match is the same either way.
  bool time_jump = true;
  // Keep every log line and sound of the match, for comparing two runs.
  bool keep_events = false;
};

struct bot_match_result {
  // The seat that brought its four pawns home first; -1 if the frame limit came first.
  int first_home = -1;
  // Frames the match lasted, and how many of them actually ran.
  std::int64_t frames = 0;
  std::int64_t frames_run = 0;
  double game_seconds = 0.0;
  std::vector<std::string> events;
  // The match records at the end, as the automation dump writes them.
  std::string final_state;
};

bot_match_result play_bot_match(const bot_match_setup& setup);

}  // namespace ludo
