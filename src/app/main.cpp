// The game's entry point: reads the command line, picks the backend, opens the first scene
// and runs the frame loop (or the automation script).
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "ads_sdk/ad_command.hpp"
#include "ads_sdk/house_ad_sdk.hpp"
#include "ads_sdk/scripted_ad_sdk.hpp"
#include "frontend/scene_names.hpp"
#include "platform/engine.hpp"
#include "platform/headless/headless_backend.hpp"
#include "platform/headless/script_runner.hpp"
#include "platform/sdl/data_dir.hpp"
#include "platform/sdl/frame_pacer.hpp"
#include "platform/sdl/sdl_backend.hpp"
#include "platform/sqlite_settings_store.hpp"
#include "scenes/autoplay.hpp"
#include "scenes/scenes.hpp"

namespace {

struct options {
  bool headless = false;
  std::optional<std::string> script;
  std::optional<std::uint64_t> seed;
  int fps = 60;
  std::optional<std::string> data_dir;
  // Not in the usage text: after the script, time this many frames of drawing the scene
  // against bare frames (scripts/measure-render).
  std::optional<int> bench_render;
  // The ad network: "house" (the offline stand-in that draws its ads) or "scripted".
  std::string ads = "house";
};

const char* usage =
    "usage: ludo [--headless] [--script FILE|-] [--seed N] [--fps N] [--data-dir DIR] [--ads house|scripted]\n";

template <class T>
bool parse_number(std::string_view s, T& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

std::optional<options> parse(int argc, char** argv) {
  options o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    const auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--script") {
      const char* v = value();
      if (!v) return std::nullopt;
      o.script = v;
    } else if (a == "--seed") {
      const char* v = value();
      std::uint64_t s = 0;
      if (!v || !parse_number(v, s)) return std::nullopt;
      o.seed = s;
    } else if (a == "--fps") {
      const char* v = value();
      if (!v || !parse_number(v, o.fps) || o.fps < 1 || o.fps > 1000) return std::nullopt;
    } else if (a == "--ads") {
      const char* v = value();
      if (!v || (std::string_view(v) != "house" && std::string_view(v) != "scripted"))
        return std::nullopt;
      o.ads = v;
    } else if (a == "--bench-render") {
      const char* v = value();
      int n = 0;
      if (!v || !parse_number(v, n) || n < 1) return std::nullopt;
      o.bench_render = n;
    } else if (a == "--data-dir") {
      const char* v = value();
      if (!v) return std::nullopt;
      o.data_dir = v;
    } else if (a == "--help" || a == "-h") {
      std::fputs(usage, stdout);
      std::exit(0);
    } else {
      return std::nullopt;
    }
  }
  return o;
}

// Debug log lines go to stderr when no script collects them.
class stderr_log final : public platform::engine_observer {
 public:
  void on_log(std::string_view line) override {
    std::cerr << line << '\n';
  }
};

}  // namespace

int main(int argc, char** argv) {
  const auto opt = parse(argc, argv);
  if (!opt) {
    std::fputs(usage, stderr);
    return 2;
  }
  if (opt->headless && !opt->script) {
    std::fputs("ludo: --headless needs --script FILE (or - for standard input)\n", stderr);
    return 2;
  }

  std::ifstream file;
  std::istream* in = &std::cin;
  const bool from_stdin = opt->script && *opt->script == "-";
  if (opt->script && !from_stdin) {
    file.open(*opt->script);
    if (!file) {
      std::cerr << "ludo: cannot read script '" << *opt->script << "'\n";
      return 2;
    }
    in = &file;
  }

  // The settings store may have something to say before the engine exists (a damaged file
  // moved aside); those lines wait and go out through the engine's log like any other.
  std::vector<std::string> early_lines;
  platform::engine* log_target = nullptr;
  std::filesystem::path dir =
      opt->data_dir ? std::filesystem::path(*opt->data_dir) : platform::default_data_dir();
  auto store = platform::sqlite_settings_store::open(dir, [&](const std::string& line) {
    if (log_target)
      log_target->log(line);
    else
      early_lines.push_back(line);
  });

  platform::random_source random;
  if (opt->seed) random.seed(*opt->seed);
  platform::headless_backend headless;
  std::unique_ptr<platform::sdl_backend> window;
  if (!opt->headless) {
    std::string why;
    window = platform::sdl_backend::open(why);
    if (!window) {
      std::cerr << "ludo: cannot open a window: " << why
                << "; without a display, run it with --headless --script FILE\n";
      return 1;
    }
  }
  platform::backend& back = window ? static_cast<platform::backend&>(*window) : headless;
  // The ad SDK outlives the engine: the engine's objects hold on to it until they go.
  ludo::scripted_ad_sdk* scripted_ads = nullptr;
  std::unique_ptr<platform::ad_sdk> ads;
  if (opt->ads == "scripted") {
    auto s = std::make_unique<ludo::scripted_ad_sdk>();
    scripted_ads = s.get();
    ads = std::move(s);
  } else {
    ludo::house_ad_options house;
    house.seed = opt->seed ? *opt->seed : std::random_device{}();
    ads = std::make_unique<ludo::house_ad_sdk>(house);
  }
  platform::engine eng(back, *store, random);
  eng.set_ads(*ads);
  platform::script_runner runner(eng, std::cout, opt->fps);
  ludo::add_ad_command(runner, scripted_ads);
  ludo::add_autoplay_command(runner);
  log_target = &eng;
  stderr_log to_stderr;
  if (!opt->script) {
    // Without a script nobody reads the JSON lines; the log goes to stderr instead.
    eng.remove_observer(&runner);
    eng.add_observer(&to_stderr);
  }
  if (window) {
    window->set_log([&eng](const std::string& line) { eng.log(line); });
    runner.add_command("screenshot", [&](const std::vector<std::string>& a) -> std::optional<std::string> {
      if (a.size() != 1) return std::string("screenshot wants one file name");
      return window->screenshot(eng, a[0]);
    });
  } else {
    runner.add_command("screenshot", [](const std::vector<std::string>&) -> std::optional<std::string> {
      return std::string("screenshot needs a window; run without --headless");
    });
  }
  for (const auto& line : early_lines) eng.log(line);
  ludo::register_scenes(eng);
  eng.load_first_scene(ludo::scene_start);
  if (!opt->script) {
    // The real-time loop: the game holds itself to 60 frames a second.
    platform::frame_pacer pacer(60);
    while (!eng.quit_requested()) eng.frame(pacer.wait());
    return 0;
  }
  runner.step();
  const int status = runner.run(*in, from_stdin);
  if (window && opt->bench_render && status == 0) {
    const auto t = window->time_rendering(eng, *opt->bench_render);
    std::cout << "{\"render_bench\":{\"scene\":\"" << eng.current_scene().name()
              << "\",\"frames\":" << *opt->bench_render << ",\"width\":" << t.width
              << ",\"height\":" << t.height << ",\"scene_ms\":" << t.scene_ms
              << ",\"bare_ms\":" << t.bare_ms << ",\"ratio\":" << t.scene_ms / t.bare_ms
              << "}}" << std::endl;
  }
  return status;
}
