// The cost of keeping the match for Continue: one save at a resting point (encoding the match,
// checking it as a resume would, and writing it to the settings database in one transaction,
// WAL with synchronous=NORMAL, as the game does), reading a save back and checking it, and the
// keeper's look at the match in a frame where nothing changed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "board/path.hpp"
#include "platform/engine.hpp"
#include "platform/headless/headless_backend.hpp"
#include "platform/settings_store.hpp"
#include "platform/sqlite_match_store.hpp"
#include "platform/sqlite_settings_store.hpp"
#include "save/saved_match_format.hpp"
#include "save/saved_match_keeper.hpp"
#include "save/saved_match_store.hpp"
#include "scenes/ludo_scene.hpp"

namespace {

namespace fs = std::filesystem;

// A data folder of its own, with the settings database the game would have made.
struct data_folder {
  data_folder() {
    std::string pattern = (fs::temp_directory_path() / "saved-match-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    settings = platform::sqlite_settings_store::open(dir, nullptr);
    settings->set_int("my_color", 1);
    matches = platform::sqlite_match_store::open(*settings, nullptr);
    if (!matches->backed_by_file()) std::abort();
    eng = std::make_unique<platform::engine>(back, memory, random);
    eng->set_saved_matches(*matches);
  }
  // What the keeper does at a resting point: encode, check, one transaction.
  bool keep(const ludo::saved_match& m) {
    bool reported = false;
    return ludo::keep(*eng, m, reported, nullptr);
  }
  ~data_folder() {
    eng.reset();
    matches.reset();
    settings.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path dir;
  std::unique_ptr<platform::sqlite_settings_store> settings;
  std::unique_ptr<platform::sqlite_match_store> matches;
  platform::headless_backend back;
  platform::memory_settings_store memory;
  platform::random_source random{1};
  std::unique_ptr<platform::engine> eng;
};

ludo::saved_match_2d four_seats(int step) {
  ludo::saved_match_2d m;
  m.seated = {true, true, true, true};
  m.setup_bots = m.is_player_is_bot = {false, true, true, true};
  m.is_player_playing = m.seated;
  for (int s = 0; s < 4; ++s) {
    m.player_pos[static_cast<std::size_t>(4 * s)] = step;
    m.player_cube_num[static_cast<std::size_t>(4 * s)] = ludo::path::cube_of(s, step);
  }
  return m;
}

void save_2d(benchmark::State& state) {
  data_folder f;
  const ludo::saved_match a = four_seats(10), b = four_seats(11);
  bool flip = false;
  double slowest = 0.0;
  for (auto _ : state) {
    // Each save differs from the one before, as consecutive resting points do.
    flip = !flip;
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(f.keep(flip ? a : b));
    slowest = std::max(
        slowest,
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  // The slowest single save, which includes the log's checkpoints into the file now and then.
  state.counters["slowest_us"] = slowest;
  state.SetLabel("encode, check, one transaction on disk");
}
BENCHMARK(save_2d)->Unit(benchmark::kMicrosecond);

void save_3d(benchmark::State& state) {
  data_folder f;
  ludo::saved_match_3d a;
  a.Number_of_players = 4;
  a.player_position = {14, 0, 0, 0, 3, 0, 0, 0, 27, 0, 0, 0, 40, 0, 0, 0};
  ludo::saved_match_3d b = a;
  b.turn = 1;
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    benchmark::DoNotOptimize(f.keep(flip ? a : b));
  }
  state.SetLabel("encode, check, one transaction on disk");
}
BENCHMARK(save_3d)->Unit(benchmark::kMicrosecond);

void load_and_check(benchmark::State& state) {
  data_folder f;
  f.matches->save(ludo::encode_saved_match(four_seats(10)));
  for (auto _ : state) {
    const auto stored = f.matches->load();
    benchmark::DoNotOptimize(ludo::decode_saved_match(*stored));
  }
}
BENCHMARK(load_and_check)->Unit(benchmark::kMicrosecond);

// The keeper's per-frame look while the dice waits for a human: the match is captured and
// compared with what was written last; nothing is written.
void keeper_frame_at_rest(benchmark::State& state) {
  platform::headless_backend back;
  platform::memory_settings_store settings;
  platform::random_source random(42);
  platform::engine eng(back, settings, random);
  for (int s = 0; s < 4; ++s) {
    settings.set_int("is_bot" + std::to_string(s + 1), 0);
    settings.set_int("is_player_playing" + std::to_string(s + 1), 1);
  }
  eng.register_scene("Ludo", ludo::build_ludo_scene);
  eng.load_first_scene("Ludo");
  eng.frame(1.0f / 60.0f);
  eng.frame(1.0f / 60.0f);
  const auto* keeper = eng.find<ludo::saved_match_keeper>();
  for (auto _ : state) benchmark::DoNotOptimize(keeper->capture());
}
BENCHMARK(keeper_frame_at_rest);

}  // namespace

BENCHMARK_MAIN();
