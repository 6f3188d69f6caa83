// The cost of the 3D match scene, headless: building it (models, navigation mesh, collision
// world), one frame while a character walks over the board, and one frame of whole matches
// played to their end by the autoplayer that the automation's `autoplay` command uses.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "automation/autoplay3d.hpp"
#include "board3d/player_variables.hpp"
#include "platform/engine.hpp"
#include "platform/headless/headless_backend.hpp"
#include "platform/navigation.hpp"
#include "platform/settings_store.hpp"
#include "scenes/scenes.hpp"

namespace {

constexpr float frame_time = 1.0f / 60.0f;

struct bench_match {
  explicit bench_match(int players) : random(42), eng(back, settings, random) {
    settings.set_int("players", players);
    ludo::register_scenes(eng);
    eng.load_first_scene("main");
    player = std::make_unique<ludo::autoplayer3d>(eng);
  }
  platform::headless_backend back;
  platform::memory_settings_store settings;
  platform::random_source random;
  platform::engine eng;
  std::unique_ptr<ludo::autoplayer3d> player;
};

void build_main_scene(benchmark::State& state) {
  bench_match m(4);
  for (auto _ : state) {
    m.eng.load_first_scene("main");
    // The navigation mesh is made when the first agent needs it; a load pays for it.
    m.eng.current_scene().service<platform::navigation_world>().build();
  }
  state.counters["objects"] = static_cast<double>(m.eng.current_scene().object_count());
  state.counters["components"] = static_cast<double>(m.eng.current_scene().components().size());
}
BENCHMARK(build_main_scene)->Unit(benchmark::kMillisecond);

// One character walks back and forth between its yard and the far side of the board.
void frame_with_one_agent_walking(benchmark::State& state) {
  bench_match m(4);
  m.eng.frame(frame_time);
  platform::object* walker = m.eng.find_object("arthur1");
  auto* agent = walker ? walker->get<platform::nav_agent>() : nullptr;
  if (!agent) {
    state.SkipWithError("no agent on arthur1");
    return;
  }
  agent->set_enabled(true);
  const glm::vec3 ends[2] = {{-3, 0, -18}, {3, 0, 18}};
  int leg = 0;
  agent->set_destination(ends[leg]);
  for (auto _ : state) {
    if (agent->is_navigation_finished()) {
      leg ^= 1;
      agent->set_destination(ends[leg]);
    }
    m.eng.frame(frame_time);
  }
}
BENCHMARK(frame_with_one_agent_walking);

// Frames of whole matches; each finished match is replaced by a fresh one off the clock.
void frame_of_autoplayed_matches(benchmark::State& state) {
  const int players = static_cast<int>(state.range(0));
  bench_match m(players);
  std::int64_t matches = 0;
  for (auto _ : state) {
    if (m.player->has_winner()) {
      state.PauseTiming();
      ++matches;
      m.eng.load_first_scene("main");
      state.ResumeTiming();
    }
    m.player->play();
    m.eng.frame(frame_time);
  }
  state.SetLabel(players == 1 ? "1 player against the computer" : "4 players");
  state.counters["matches"] = static_cast<double>(matches);
  state.counters["x_real_time"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * frame_time, benchmark::Counter::kIsRate);
}
BENCHMARK(frame_of_autoplayed_matches)->Arg(1)->Arg(4)->Iterations(500'000);

}  // namespace

BENCHMARK_MAIN();
