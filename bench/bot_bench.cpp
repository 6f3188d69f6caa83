// What one decision of each bot level costs on one core, on boards of a match in full swing.
// A Hard decision has to stay within 20 ms on a phone; the worst case is a six with all four
// pawns movable, where every move earns an extra roll that is looked at face by face.
#include <benchmark/benchmark.h>

#include <array>

#include "board/bot_levels.hpp"
#include "board/path.hpp"
#include "platform/random_source.hpp"

namespace {

ludo::bots::table board_of(const std::array<int, 16>& steps) {
  ludo::bots::table t;
  t.step = steps;
  for (int p = 0; p < 16; ++p) t.cube[p] = ludo::path::cube_of(p / 4, steps[p]);
  t.playing = {true, true, true, true};
  return t;
}

// Four seats with most pawns out on the track: the most moves to weigh for everyone.
const ludo::bots::table crowded =
    board_of({5, 18, 30, 44, 3, 12, 25, 33, 7, 20, 38, 46, 15, 28, 40, 50});
// Early in a match: a few pawns out, most in their yards.
const ludo::bots::table opening = board_of({1, 7, 0, 0, 4, 0, 0, 0, 10, 2, 0, 0, 0, 0, 0, 0});

void decide(benchmark::State& state, int level, const ludo::bots::table& t, int dice) {
  platform::random_source random(7);
  for (auto _ : state) benchmark::DoNotOptimize(ludo::bots::choose(level, t, 0, dice, random));
}

void BM_hard_crowded_six(benchmark::State& s) { decide(s, ludo::bots::hard, crowded, 6); }
void BM_hard_crowded_three(benchmark::State& s) { decide(s, ludo::bots::hard, crowded, 3); }
void BM_hard_opening_six(benchmark::State& s) { decide(s, ludo::bots::hard, opening, 6); }
void BM_normal_crowded_three(benchmark::State& s) { decide(s, ludo::bots::normal, crowded, 3); }
void BM_easy_crowded_three(benchmark::State& s) { decide(s, ludo::bots::easy, crowded, 3); }

}  // namespace

BENCHMARK(BM_hard_crowded_six)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_hard_crowded_three)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_hard_opening_six)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_normal_crowded_three)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_easy_crowded_three)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
