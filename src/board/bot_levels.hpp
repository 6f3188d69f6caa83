#pragma once

#include <array>

#include "frontend/bot_level.hpp"

namespace platform {
class random_source;
}  // namespace platform

namespace ludo {

// How each level of bot chooses its move. Normal is the one-move score table the bots always
// played; Easy plays like a beginner; Hard looks ahead over the dice of the coming turns.
namespace bots {

// What every player can see of a board: each pawn's route step and stored cube, and which
// seats still play. Route steps: 0 in the yard, 1 to 51 the shared track, 52 to 56 the home
// column, 57 home.
struct table {
  std::array<int, 16> step{};
  std::array<int, 16> cube{};
  std::array<bool, 4> playing{};
};

// The cube of a seat's route step on the shared track, the same on both boards; 0 for steps
// off the shared track.
int track_cube(int seat, int step);
// Whether a pawn may move by `dice`: only a six brings it out of the yard, and home must be
// reached by exact count.
bool can_move(const table& t, int pawn, int dice);

// The Normal score table: one move looked at, no dice ahead.
int normal_score(const table& t, int pawn, int dice);
// Whether moving the pawn would capture: a lone pawn of another seat on the landing cube,
// found from the stored cubes, never on a safe cube or in the home column.
bool normal_captures(const table& t, int pawn, int dice);
// The movable pawn of `seat` with the best Normal score, the lowest number on a tie; -1 if
// none can move.
int normal_choice(const table& t, int seat, int dice);

// Easy: three times in four a movable pawn picked at random, otherwise the Normal choice.
// Draws from the match's own random source. -1 if none can move.
int easy_choice(const table& t, int seat, int dice, platform::random_source& random);

// Hard: for every movable pawn, the expected worth of the board after the other seats have
// each rolled once (every face weighed 1/6, each seat answering with the Normal choice),
// with an extra roll of its own looked at face by face. Uses no random draw and nothing a
// player cannot see. -1 if none can move.
int hard_choice(const table& t, int seat, int dice);

// The choice of a bot of this level.
int choose(int level, const table& t, int seat, int dice, platform::random_source& random);

}  // namespace bots

}  // namespace ludo
