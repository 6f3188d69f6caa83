// The cost of the 2D match scene, headless: building it, one frame while a human is asked
// to roll (nothing moves), and one frame of a whole match played to its end, with the human
// seats played by the autoplayer that the automation's `autoplay` command uses.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include "frontend/dice_stats.hpp"
#include "platform/engine.hpp"
#include "platform/headless/headless_backend.hpp"
#include "platform/settings_store.hpp"
#include "platform/sqlite_settings_store.hpp"
#include "automation/autoplay.hpp"
#include "scenes/ludo_scene.hpp"

namespace {

constexpr float frame_time = 1.0f / 60.0f;

// An engine with the match scene registered and the seats stored as the setup leaves them.
struct bench_match {
  explicit bench_match(std::array<int, 4> bots) : random(42), eng(back, settings, random) {
    for (int s = 0; s < 4; ++s) {
      settings.set_int("is_bot" + std::to_string(s + 1), bots[s]);
      settings.set_int("is_player_playing" + std::to_string(s + 1), 1);
    }
    eng.register_scene("Ludo", ludo::build_ludo_scene);
    eng.load_first_scene("Ludo");
    player = std::make_unique<ludo::autoplayer>(eng);
  }
  platform::headless_backend back;
  platform::memory_settings_store settings;
  platform::random_source random;
  platform::engine eng;
  std::unique_ptr<ludo::autoplayer> player;
};

void build_scene(benchmark::State& state) {
  bench_match m({0, 1, 1, 1});
  for (auto _ : state) m.eng.load_first_scene("Ludo");
  state.counters["objects"] = static_cast<double>(m.eng.current_scene().object_count());
  state.counters["components"] = static_cast<double>(m.eng.current_scene().components().size());
}
BENCHMARK(build_scene)->Unit(benchmark::kMicrosecond);

void frame_waiting_for_a_roll(benchmark::State& state) {
  bench_match m({0, 0, 0, 0});
  m.eng.frame(frame_time);
  for (auto _ : state) m.eng.frame(frame_time);
}
BENCHMARK(frame_waiting_for_a_roll);

// Frames of whole matches; each finished match is replaced by a fresh one off the clock.
void frame_of_autoplayed_matches(benchmark::State& state) {
  const bool bots = state.range(0) != 0;
  bench_match m(bots ? std::array<int, 4>{0, 1, 1, 1} : std::array<int, 4>{0, 0, 0, 0});
  std::int64_t matches = 0;
  for (auto _ : state) {
    if (m.player->winner_shown()) {
      state.PauseTiming();
      ++matches;
      m.eng.load_first_scene("Ludo");
      state.ResumeTiming();
    }
    m.player->play();
    m.eng.frame(frame_time);
  }
  state.SetLabel(bots ? "1 human + 3 bots" : "4 humans");
  state.counters["matches"] = static_cast<double>(matches);
  // Seconds of game time that one second of this work simulates.
  state.counters["x_real_time"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * frame_time, benchmark::Counter::kIsRate);
}
BENCHMARK(frame_of_autoplayed_matches)->Arg(1)->Arg(0)->Iterations(2'000'000);

// What a roll costs the dice statistics: the match's counts and the device's count of the
// face (and, for a picked face, of the picked ones) written to a settings database on disk,
// as the game keeps it. Every other roll is a picked one, the dearer kind.
void roll_recorded_in_the_settings_database(benchmark::State& state) {
  namespace fs = std::filesystem;
  const fs::path dir =
      fs::temp_directory_path() / ("ludo_bench_stats_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  {
    auto store = platform::sqlite_settings_store::open(dir, [](const std::string&) {});
    platform::headless_backend back;
    platform::random_source random(1);
    platform::engine eng(back, *store, random);
    eng.register_scene("stats",
                       [](platform::scene& s) { s.create("stats").add<ludo::dice_stats>(); });
    eng.load_first_scene("stats");
    auto* stats = eng.find<ludo::dice_stats>();
    int n = 0;
    for (auto _ : state) {
      stats->record(n & 3, n % 6 + 1, (n & 1) ? ludo::seat_kind::bot : ludo::seat_kind::human,
                    (n & 1) == 0);
      ++n;
    }
  }
  fs::remove_all(dir);
}
BENCHMARK(roll_recorded_in_the_settings_database)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
