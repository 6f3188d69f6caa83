// The game's entry point: reads the command line, picks the backend, opens the first scene
// and runs the frame loop (or the automation script).
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/scene_names.hpp"
#include "platform/engine.hpp"
#include "platform/headless/headless_backend.hpp"
#include "platform/headless/script_runner.hpp"
#include "platform/sdl/data_dir.hpp"
#include "platform/sqlite_settings_store.hpp"
#include "scenes/scenes.hpp"

namespace {

struct options {
  bool headless = false;
  std::optional<std::string> script;
  std::optional<std::uint64_t> seed;
  int fps = 60;
  std::optional<std::string> data_dir;
};

const char* usage =
    "usage: ludo [--headless] [--script FILE|-] [--seed N] [--fps N] [--data-dir DIR]\n";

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
  if (!opt->headless) {
    std::fputs("ludo: this build has no window yet; run it with --headless --script FILE\n",
               stderr);
    return 1;
  }
  if (!opt->script) {
    std::fputs("ludo: --headless needs --script FILE (or - for standard input)\n", stderr);
    return 2;
  }

  std::ifstream file;
  std::istream* in = &std::cin;
  const bool from_stdin = *opt->script == "-";
  if (!from_stdin) {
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
  platform::headless_backend back;
  platform::engine eng(back, *store, random);
  platform::script_runner runner(eng, std::cout, opt->fps);
  log_target = &eng;
  for (const auto& line : early_lines) eng.log(line);
  ludo::register_scenes(eng);
  eng.load_first_scene(ludo::scene_start);
  runner.step();
  return runner.run(*in, from_stdin);
}
