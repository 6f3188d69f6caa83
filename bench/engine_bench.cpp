// The cost of one frame of a busy scene: 200 objects, 400 components, 50 sequences waiting.
#include <benchmark/benchmark.h>

#include "platform/engine.hpp"
#include "platform/headless/headless_backend.hpp"
#include "platform/settings_store.hpp"

namespace {

class ticker : public platform::component {
 public:
  void update() override { value += delta_time(); }
  float value = 0;
};

class sleeper : public platform::component {
 public:
  void start() override { start_sequence(loop()); }
  platform::sequence loop() {
    for (;;) {
      // At 1/60 s a frame, 0.25 s is about 15 frames, so in most frames the sequence is only
      // waiting.
      co_await platform::seconds(0.25f);
      ++wakes;
    }
  }
  int wakes = 0;
};

void frame_of_a_busy_scene(benchmark::State& state) {
  platform::headless_backend back;
  platform::memory_settings_store settings;
  platform::random_source random(1);
  // The engine is declared last and so destroyed first, before the backend, settings and random
  // source it was given.
  platform::engine eng(back, settings, random);
  eng.register_scene("busy", [](platform::scene& s) {
    for (int i = 0; i < 200; ++i) {
      platform::object& o = s.create("o" + std::to_string(i));
      o.add<ticker>();
      // The first 50 objects get a sleeper, the other 150 a second ticker: 350 tickers and 50
      // sleepers.
      if (i < 50)
        o.add<sleeper>();
      else
        o.add<ticker>();
    }
  });
  eng.load_first_scene("busy");
  for (auto _ : state) eng.frame(1.0f / 60.0f);
  state.counters["components"] = 400;
  // Inverting the rate gives elapsed time divided by iterations times 400, the time per component
  // in one frame.
  state.counters["ns_per_component"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * 400,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(frame_of_a_busy_scene);

}  // namespace

BENCHMARK_MAIN();
