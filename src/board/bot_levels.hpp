#pragma once

#include <array>
#include <string_view>

namespace platform {
class engine;
class random_source;
}  // namespace platform

namespace ludo {

// How strong a bot seat plays. Normal is the one-move score table the bots always played;
// Easy plays like a beginner; Hard looks ahead over the dice of the coming turns.
namespace bots {

inline constexpr int easy = 0;
inline constexpr int normal = 1;
inline constexpr int hard = 2;
inline constexpr int level_default = normal;

// "bot_level1" to "bot_level4", beside "is_bot1" to "is_bot4".
std::string_view level_key(int seat);
// The stored level of a seat. A value never written reads as Normal; any value other than 0,
// 1 or 2 reads as Normal too, with one log line naming the key and the value.
int read_level(platform::engine& e, int seat);
// Writes one level for every seat: the setup screens choose one strength for all their bots.
void write_level_for_all(platform::engine& e, int level);
// "Easy", "Normal", "Hard"; any other number is shown as Normal, as it plays.
const char* level_name(int level);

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
