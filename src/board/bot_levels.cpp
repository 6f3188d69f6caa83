#include "board/bot_levels.hpp"

#include <limits>

#include "board/path.hpp"
#include "platform/random_source.hpp"

namespace ludo::bots {

namespace {

constexpr int pawn_count = 16;
constexpr int home_step = 57;
constexpr int last_track_step = 51;

// What a pawn is worth where it stands, in route steps: leaving the yard takes a six, so a
// pawn on the board is worth more than its steps alone; the home column cannot be reached
// by anyone else, and home is the goal.
constexpr double worth_on_board = 15.0;
constexpr double worth_in_column = 22.0;
constexpr double worth_home = 90.0;
// How much of a pawn's worth counts as lost for every chance in one that it is captured
// before its seat moves again.
constexpr double risk_weight = 0.9;
// How much the other seats' worth counts against the bot's own, for their mean.
constexpr double rivals_weight = 0.8;
// A seat with all four pawns home has won; nothing else on the board matters as much.
constexpr double finished_bonus = 1000.0;

bool on_safe_step(int step) {
  return step == 9 || step == 14 || step == 22 || step == 27 || step == 35 || step == 40 ||
         step == 48;
}

bool is_protected_step(int step) {
  return step > last_track_step || step == 1 || on_safe_step(step);
}

double pawn_worth(int step) {
  if (step == 0) return 0.0;
  if (step == home_step) return worth_home;
  if (step > last_track_step) return worth_in_column + step;
  return worth_on_board + step;
}

bool all_home(const table& t, int seat) {
  for (int p = 4 * seat; p < 4 * seat + 4; ++p)
    if (t.step[p] != home_step) return false;
  return true;
}

// The move on the model board, by the rules of the 2D match: the pawn leaves its yard onto
// its start cube, or walks the dice; a lone pawn of another seat on an unsafe landing cube
// goes back to its yard. True when the move earns another roll (a six, a capture, a pawn
// home).
bool apply(table& t, int pawn, int dice) {
  const int seat = pawn / 4;
  const int from = t.step[pawn];
  const int to = from == 0 ? 1 : from + dice;
  t.step[pawn] = to;
  const int cube = path::cube_of(seat, to);
  t.cube[pawn] = cube;
  bool again = dice == 6 || to == home_step;
  if (to <= last_track_step && !path::is_safe_cube(cube)) {
    int others = 0;
    int victim = -1;
    for (int q = 0; q < pawn_count; ++q) {
      if (q == pawn || t.cube[q] != cube) continue;
      ++others;
      if (q / 4 != seat) victim = q;
    }
    if (others == 1 && victim >= 0) {
      t.step[victim] = 0;
      t.cube[victim] = 0;
      again = true;
    }
  }
  if (to == home_step && all_home(t, seat)) t.playing[seat] = false;
  return again;
}

// For every cube of the shared track, how many pawns of each seat could land on it with one
// roll of 1 to 6 from where they stand.
struct threats {
  std::array<std::array<unsigned char, 53>, 4> by_seat{};

  explicit threats(const table& t) {
    for (int q = 0; q < pawn_count; ++q) {
      const int seat = q / 4;
      const int s = t.step[q];
      if (!t.playing[seat] || s < 1 || s > last_track_step) continue;
      for (int k = 1; k <= 6 && s + k <= last_track_step; ++k)
        ++by_seat[seat][track_cube(seat, s + k)];
    }
  }

  // The chance in one that some other seat rolls the number that lands on the pawn.
  double chance(const table& t, int pawn) const {
    const int s = t.step[pawn];
    if (s < 1 || s > last_track_step || is_protected_step(s)) return 0.0;
    const int cube = t.cube[pawn];
    // Two pawns on one cube are never captured.
    for (int q = 0; q < pawn_count; ++q)
      if (q != pawn && t.cube[q] == cube) return 0.0;
    int n = 0;
    for (int seat = 0; seat < 4; ++seat)
      if (seat != pawn / 4) n += by_seat[seat][cube];
    static constexpr double miss[] = {1.0, 5.0 / 6, 25.0 / 36, 125.0 / 216, 625.0 / 1296};
    return 1.0 - (n < 5 ? miss[n] : miss[4]);
  }
};

double seat_worth(const table& t, const threats& th, int seat) {
  if (all_home(t, seat)) return finished_bonus;
  double sum = 0.0;
  for (int p = 4 * seat; p < 4 * seat + 4; ++p) {
    const double w = pawn_worth(t.step[p]);
    sum += w - risk_weight * th.chance(t, p) * w;
  }
  return sum;
}

// The board's worth for `me`: its own pawns against the mean of the seats still in play.
double board_worth(const table& t, int me) {
  const threats th(t);
  double rivals = 0.0;
  int n = 0;
  for (int seat = 0; seat < 4; ++seat) {
    if (seat == me || !t.playing[seat]) continue;
    rivals += seat_worth(t, th, seat);
    ++n;
  }
  return seat_worth(t, th, me) - (n > 0 ? rivals_weight * rivals / n : 0.0);
}

// The other seats in turn order after `me`, each rolling once and answering with the Normal
// choice; the worth for `me` averaged over every face of every roll.
double rivals_round(const table& t, int me, int next, int left) {
  while (left > 0 && (next == me || !t.playing[next])) {
    next = (next + 1) % 4;
    --left;
  }
  if (left <= 0 || next == me) return board_worth(t, me);
  double sum = 0.0;
  for (int dice = 1; dice <= 6; ++dice) {
    table after = t;
    const int pawn = normal_choice(after, next, dice);
    if (pawn >= 0) apply(after, pawn, dice);
    sum += rivals_round(after, me, (next + 1) % 4, left - 1);
  }
  return sum / 6.0;
}

double after_own_move(const table& t, int me) { return rivals_round(t, me, (me + 1) % 4, 3); }

// The seat's extra roll: every face, each answered by the best of its moves; another extra
// roll beyond that one is not looked at.
double extra_roll(const table& t, int me) {
  double sum = 0.0;
  for (int dice = 1; dice <= 6; ++dice) {
    double best = -std::numeric_limits<double>::infinity();
    for (int p = 4 * me; p < 4 * me + 4; ++p) {
      if (!can_move(t, p, dice)) continue;
      table after = t;
      apply(after, p, dice);
      const double v = after_own_move(after, me);
      if (v > best) best = v;
    }
    sum += best == -std::numeric_limits<double>::infinity() ? after_own_move(t, me) : best;
  }
  return sum / 6.0;
}

}  // namespace

int track_cube(int seat, int step) {
  if (step < 1 || step > last_track_step) return 0;
  return path::cube_of(seat, step);
}

bool can_move(const table& t, int pawn, int dice) {
  const int r = t.step[pawn];
  return r == 0 ? dice == 6 : r + dice <= home_step;
}

bool normal_captures(const table& t, int pawn, int dice) {
  const int target = t.step[pawn] + dice;
  if (is_protected_step(target)) return false;
  const int seat = pawn / 4;
  const int c = path::cube_of(seat, target);
  int count = 0;
  for (int j = 0; j < pawn_count; ++j)
    if (t.cube[j] == c) ++count;
  if (count != 1) return false;
  for (int j = 0; j < pawn_count; ++j)
    if (j / 4 != seat && t.cube[j] == c) return true;
  return false;
}

int normal_score(const table& t, int pawn, int dice) {
  const int r = t.step[pawn];
  const int target = r + dice;
  if (r == 0) return dice == 6 ? 300 : 0;
  if (target == home_step) return 500;
  if (target >= 52 && target <= 56) return 1000;
  // Leaving a safe cube exposes the pawn; the start cube is not counted, so that pawns
  // fresh out of the yard move on.
  if (on_safe_step(r)) return -100;
  if (on_safe_step(target)) return 400;
  if (normal_captures(t, pawn, dice)) return 200;
  return 0;
}

int normal_choice(const table& t, int seat, int dice) {
  int chosen = -1;
  int best = std::numeric_limits<int>::min();
  for (int p = 4 * seat; p < 4 * seat + 4; ++p) {
    if (!can_move(t, p, dice)) continue;
    const int s = normal_score(t, p, dice);
    if (s > best) {
      best = s;
      chosen = p;
    }
  }
  return chosen;
}

int easy_choice(const table& t, int seat, int dice, platform::random_source& random) {
  int movable[4];
  int n = 0;
  for (int p = 4 * seat; p < 4 * seat + 4; ++p)
    if (can_move(t, p, dice)) movable[n++] = p;
  if (n == 0) return -1;
  // A beginner moves whatever catches the eye, and now and then sees the good move.
  if (random.range(0, 4) == 0) return normal_choice(t, seat, dice);
  return movable[random.range(0, n)];
}

int hard_choice(const table& t, int seat, int dice) {
  int chosen = -1;
  double best = -std::numeric_limits<double>::infinity();
  for (int p = 4 * seat; p < 4 * seat + 4; ++p) {
    if (!can_move(t, p, dice)) continue;
    table after = t;
    const bool again = apply(after, p, dice);
    double v;
    if (after.step[p] == home_step && all_home(after, seat))
      v = std::numeric_limits<double>::max();
    else
      v = again ? extra_roll(after, seat) : after_own_move(after, seat);
    if (v > best) {
      best = v;
      chosen = p;
    }
  }
  return chosen;
}

int choose(int level, const table& t, int seat, int dice, platform::random_source& random) {
  if (level == easy) return easy_choice(t, seat, dice, random);
  if (level == hard) return hard_choice(t, seat, dice);
  return normal_choice(t, seat, dice);
}

}  // namespace ludo::bots
