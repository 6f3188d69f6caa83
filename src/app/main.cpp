// The game's entry point: reads the command line, picks the backend, opens the first scene
// and runs the frame loop (or the automation script).
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "ads_sdk/ad_command.hpp"
#include "ads_sdk/house_ad_sdk.hpp"
#include "ads_sdk/scripted_ad_sdk.hpp"
#include "automation/autoplay.hpp"
#include "automation/autoplay3d.hpp"
#include "board3d/Player_movement.hpp"
#include "board3d/board_layout.hpp"
#include "board3d/dice_click.hpp"
#include "board3d/player_variables.hpp"
#include "frontend/scene_names.hpp"
#include "platform/animator.hpp"
#include "platform/engine.hpp"
#include "platform/headless/headless_backend.hpp"
#include "platform/headless/script_runner.hpp"
#include "platform/navigation.hpp"
#include "platform/sdl/asset_dir.hpp"
#include "platform/sdl/data_dir.hpp"
#include "platform/sdl/frame_pacer.hpp"
#include "platform/sdl/gl_driver_warmup.hpp"
#include "platform/sdl/picture_prefetch.hpp"
#include "platform/sdl/sdl_backend.hpp"
#include "platform/sqlite_match_store.hpp"
#include "platform/sqlite_settings_store.hpp"
#include "scenes/scenes.hpp"
#include "scenes/start_scene.hpp"

namespace {

struct options {
  bool headless = false;
  std::optional<std::string> script;
  std::optional<std::uint64_t> seed;
  int fps = 60;
  std::optional<std::string> data_dir;
  // Not in the usage text: after the script, time this many frames of drawing the scene
  // against bare frames (scripts/measure-render, scripts/measure-render3d).
  std::optional<int> bench_render;
  // With --bench-render: load this scene first and time whole frames of it running, in the
  // situation `bench_case` names (idle, walk, winner, autoplay, capture; see
  // set_up_bench_case).
  // Without --bench-scene, a --bench-case given times whole frames of the scene the script
  // left running, rather than every frame drawn whole.
  std::optional<std::string> bench_scene;
  std::string bench_case = "idle";
  bool bench_case_given = false;
  // With --bench-scene: a screenshot of the last timed frame, to see what was timed.
  std::optional<std::string> bench_screenshot;
  // The ad network: "house" (the offline stand-in that draws its ads) or "scripted".
  std::string ads = "house";
  // How the window draws: multisampling of the 3D world, and frames that draw only what
  // changed over the picture the back buffer keeps; auto decides from the GL.
  platform::sdl_backend::choice multisampling = platform::sdl_backend::choice::automatic;
  platform::sdl_backend::choice kept_back_buffer = platform::sdl_backend::choice::automatic;
};

const char* usage =
    "usage: ludo [--headless] [--script FILE|-] [--seed N] [--fps N] [--data-dir DIR] [--ads "
    "house|scripted] [--multisampling auto|on|off] [--kept-back-buffer auto|off]\n";

int no_window(const std::string& why) {
  std::cerr << "ludo: cannot open a window: " << why
            << "; without a display, run it with --headless --script FILE\n";
  return 1;
}

template <class T>
bool parse_number(std::string_view s, T& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// Reads the command line. A refusal fills `why` with one line that names the option and
// says what it wants, since the usage line alone leaves the reader to guess which part was
// wrong.
std::optional<options> parse(int argc, char** argv, std::string& why) {
  options o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    const auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    // `v` is the value that was read for option `a` (null when the line ended before it).
    const auto refuse = [&](const char* v, std::string_view wanted) {
      why = "ludo: " + std::string(a) + (v ? " wants " : " needs ") + std::string(wanted) +
            (v ? ", not '" + std::string(v) + "'" : std::string());
      return std::nullopt;
    };
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--script") {
      const char* v = value();
      if (!v) return refuse(v, "a script file (or - for standard input)");
      o.script = v;
    } else if (a == "--seed") {
      const char* v = value();
      std::uint64_t s = 0;
      if (!v || !parse_number(v, s)) return refuse(v, "a whole number from 0 up");
      o.seed = s;
    } else if (a == "--fps") {
      const char* v = value();
      if (!v || !parse_number(v, o.fps) || o.fps < 1 || o.fps > 1000)
        return refuse(v, "a whole number of frames a second from 1 to 1000");
    } else if (a == "--ads") {
      const char* v = value();
      if (!v || (std::string_view(v) != "house" && std::string_view(v) != "scripted"))
        return refuse(v, "house or scripted");
      o.ads = v;
    } else if (a == "--multisampling" || a == "--kept-back-buffer") {
      const char* v = value();
      using choice = platform::sdl_backend::choice;
      const std::string_view w = v ? v : "";
      const bool both = a == "--multisampling";
      const std::optional<choice> c = w == "auto"           ? std::optional(choice::automatic)
                                      : w == "off"          ? std::optional(choice::off)
                                      : (both && w == "on") ? std::optional(choice::on)
                                                            : std::nullopt;
      if (!c) return refuse(v, both ? "auto, on or off" : "auto or off");
      (both ? o.multisampling : o.kept_back_buffer) = *c;
    } else if (a == "--bench-render") {
      const char* v = value();
      int n = 0;
      if (!v || !parse_number(v, n) || n < 1) return refuse(v, "a frame count from 1 up");
      o.bench_render = n;
    } else if (a == "--bench-scene") {
      const char* v = value();
      if (!v) return refuse(v, "a scene name");
      o.bench_scene = v;
    } else if (a == "--bench-case") {
      const char* v = value();
      const std::string_view c = v ? v : "";
      if (c != "idle" && c != "walk" && c != "winner" && c != "autoplay" && c != "capture")
        return refuse(v, "idle, walk, winner, autoplay or capture");
      o.bench_case = v;
      o.bench_case_given = true;
    } else if (a == "--bench-screenshot") {
      const char* v = value();
      if (!v) return refuse(v, "a PNG file name");
      o.bench_screenshot = v;
    } else if (a == "--data-dir") {
      const char* v = value();
      if (!v) return refuse(v, "a folder");
      o.data_dir = v;
    } else if (a == "--help" || a == "-h") {
      std::fputs(usage, stdout);
      std::exit(0);
    } else {
      why = "ludo: unknown option '" + std::string(a) + "'";
      return std::nullopt;
    }
  }
  return o;
}

// Reads and checks the command line; a refusal is said on stderr and the run ends with
// status 2.
std::optional<options> read_options(int argc, char** argv) {
  std::string why;
  auto opt = parse(argc, argv, why);
  if (!opt) {
    std::cerr << why << '\n' << usage;
    return std::nullopt;
  }
  if (opt->bench_scene && (opt->headless || !opt->bench_render)) {
    std::fputs("ludo: --bench-scene wants a window and --bench-render N\n", stderr);
    return std::nullopt;
  }
  if (opt->headless && !opt->script) {
    std::fputs("ludo: --headless needs --script FILE (or - for standard input)\n", stderr);
    return std::nullopt;
  }
  return opt;
}

// The script a run follows: a file, standard input, or none.
struct script_input {
  std::ifstream file;
  bool from_stdin = false;
  std::istream& stream() { return from_stdin ? std::cin : file; }
};

// Opens the script the options name; false (with the reason said) when it cannot be read.
bool open_script(const options& o, script_input& in) {
  in.from_stdin = o.script && *o.script == "-";
  if (!o.script || in.from_stdin) return true;
  // A folder opens like a file here and then reads as empty, which would run nothing and
  // succeed; it is refused like a missing file.
  std::error_code ec;
  if (std::filesystem::is_directory(*o.script, ec)) {
    std::cerr << "ludo: cannot read script '" << *o.script << "': it is a folder\n";
    return false;
  }
  in.file.open(*o.script);
  if (!in.file) {
    std::cerr << "ludo: cannot read script '" << *o.script << "'\n";
    return false;
  }
  return true;
}

// What a window's start does ahead on helper threads: the GL driver loads while the settings
// and SDL open (SDL's core goes first, as its own library would otherwise wait for the
// driver's), and the first screen's pictures are read while the window and its GL context
// are made, which takes longer, so that its first frame only uploads them.
struct window_warmup {
  std::optional<platform::gl_driver_warmup> gl_driver;
  std::unique_ptr<platform::picture_prefetch> first_pictures;

  void start() {
    platform::sdl_backend::start_core();
    gl_driver.emplace();
    first_pictures = std::make_unique<platform::picture_prefetch>(platform::asset_dir(),
                                                                  ludo::start_scene_pictures());
  }
};

// The settings store and, on the same file and connection once that store has checked it, the
// match Continue offers. What they have to say before the engine exists (a damaged file moved
// aside) waits, and then goes out through the engine's log like any other line.
class stores {
 public:
  explicit stores(std::filesystem::path dir) : m_dir(std::move(dir)) {}
  stores(const stores&) = delete;
  stores& operator=(const stores&) = delete;

  // In the background, with a window, while SDL starts: nothing else touches the stores, or
  // the lines they keep, until wait().
  void open(bool in_background) {
    if (in_background)
      m_opening = std::async(std::launch::async, [this] { open_now(); });
    else
      open_now();
  }
  void wait() {
    if (m_opening.valid()) m_opening.get();
  }
  platform::sqlite_settings_store& settings() { return *m_settings; }
  platform::sqlite_match_store& matches() { return *m_matches; }
  // From here on the stores' lines go to the engine's log, the kept ones first.
  void log_to(platform::engine& eng) {
    m_log = &eng;
    for (const auto& line : m_early_lines) eng.log(line);
    m_early_lines.clear();
  }

 private:
  void open_now() {
    const auto log = [this](const std::string& line) {
      if (m_log)
        m_log->log(line);
      else
        m_early_lines.push_back(line);
    };
    m_settings = platform::sqlite_settings_store::open(m_dir, log);
    // LUDO_SAVE_TRACE names a file that gets a line for every save, for the durability
    // measurement (scripts/match-durability).
    const char* save_trace = std::getenv("LUDO_SAVE_TRACE");
    m_matches = platform::sqlite_match_store::open(
        *m_settings, log, save_trace ? std::filesystem::path(save_trace) : std::filesystem::path());
  }

  std::filesystem::path m_dir;
  platform::engine* m_log = nullptr;
  std::vector<std::string> m_early_lines;
  std::unique_ptr<platform::sqlite_settings_store> m_settings;
  std::unique_ptr<platform::sqlite_match_store> m_matches;
  // Last, so that a worker still opening is waited for before anything it writes goes.
  std::future<void> m_opening;
};

// The ad network: "house" (the offline stand-in that draws its ads) or "scripted", whose
// notices a script delivers.
struct ad_network {
  std::unique_ptr<platform::ad_sdk> sdk;
  ludo::scripted_ad_sdk* scripted = nullptr;
};

ad_network make_ads(const options& o) {
  ad_network n;
  if (o.ads == "scripted") {
    auto s = std::make_unique<ludo::scripted_ad_sdk>();
    n.scripted = s.get();
    n.sdk = std::move(s);
  } else {
    ludo::house_ad_options house;
    house.seed = o.seed ? *o.seed : std::random_device{}();
    n.sdk = std::make_unique<ludo::house_ad_sdk>(house);
  }
  return n;
}

// The game's own script commands beside the engine's: ad notices, the autoplayers, and
// screenshots where there is a window.
void add_game_commands(platform::script_runner& runner, platform::engine& eng,
                       platform::sdl_backend* window, ludo::scripted_ad_sdk* scripted_ads) {
  ludo::add_ad_command(runner, scripted_ads);
  ludo::add_autoplay_command(runner);
  if (window) {
    runner.add_command(
        "screenshot",
        [&eng, window](const std::vector<std::string>& a) -> std::optional<std::string> {
          if (a.size() != 1) return std::string("screenshot wants one file name");
          return window->screenshot(eng, a[0]);
        });
  } else {
    runner.add_command("screenshot",
                       [](const std::vector<std::string>&) -> std::optional<std::string> {
                         return std::string("screenshot needs a window; run without --headless");
                       });
  }
}

// Debug log lines go to stderr when no script collects them.
class stderr_log final : public platform::engine_observer {
 public:
  void on_log(std::string_view line) override { std::cerr << line << '\n'; }
};

// Builds the first scene and, with a window, opens the window on it. The first screen is
// built before the window opens, which takes the longest of the start: its texts are drawn
// on worker threads meanwhile, and its first frame only uploads them. False (with the reason
// in `why`) when the window cannot open.
bool open_first_scene(platform::engine& eng, platform::sdl_backend* window, const options& o,
                      window_warmup& warmup, std::string& why) {
  ludo::register_scenes(eng);
  eng.load_first_scene(ludo::scene_start);
  if (!window) return true;
  window->read_texts_ahead(eng);
  window->set_multisampling(o.multisampling);
  window->set_kept_back_buffer(o.kept_back_buffer);
  if (!window->open_window(why)) return false;
  warmup.gl_driver->release();
  window->read_ahead(std::move(warmup.first_pictures));
  return true;
}

// The real-time loop: the game holds itself to 60 frames a second.
int run_in_real_time(platform::engine& eng) {
  platform::frame_pacer pacer(60);
  while (!eng.quit_requested()) eng.frame(pacer.wait());
  return 0;
}

// The "capture" case: blue's first character captures red's first one, by the rules, again
// and again through the timed frames, so that they hold the camera easing in and out, the
// strike, the fall and the put-back. Whenever nothing is under way, red's character is put
// on the square ahead of blue's and blue rolls a 1.
class capture_loop {
 public:
  explicit capture_loop(platform::engine& e)
      : m_eng(e), m_pv(e.find<ludo::player_variables>()), m_dice(e.find<ludo::dice_click>()) {}
  bool ready() const { return m_pv && m_dice; }

  void operator()() {
    using ludo::board3d_layout::no_pawn;
    ludo::player_variables& pv = *m_pv;
    if (pv.killed_player != no_pawn || pv.reset_position != no_pawn ||
        pv.clicked_player != no_pawn || pv.movestracer != 0 || pv.dice_clicked != 0 ||
        pv.change_turn != 0)
      return;
    pv.turn = attacker / 4;
    int& step = pv.player_position[attacker];
    // Round the main track and back, never onto a safe square, where nothing is captured.
    if (step < 1 || step > 48) step = 2;
    while (ludo::board3d_layout::is_safe_cube(ahead(step))) ++step;
    put(attacker, step);
    // Red's route numbers the main track's squares as its steps.
    put(victim, ahead(step));
    m_eng.random().queue(1);
    m_dice->diceisClicked(pv.turn);
  }

 private:
  static constexpr int attacker = 12;
  static constexpr int victim = 0;
  static int ahead(int step) {
    return ludo::Player_movement::get_cube_number(attacker / 4, step + 1);
  }
  void put(int pawn, int step) {
    m_pv->player_position[static_cast<std::size_t>(pawn)] = step;
    const int cube = ludo::Player_movement::get_cube_number(pawn / 4, step);
    if (platform::object* o = m_eng.find_object(ludo::board3d_layout::character_name(pawn)))
      o->set_world_position(ludo::board3d_layout::cube_position(cube));
  }

  platform::engine& m_eng;
  ludo::player_variables* m_pv;
  ludo::dice_click* m_dice;
};

// Puts the running scene into the situation a scene benchmark times: "idle" leaves it as it
// is, "walk" sends the first red character across the board, "winner" declares seat 0 the
// winner, which brings the stage camera and the fireworks; "autoplay" and "capture" (see
// run_bench_scene) have the autoplayer play the human seats, or blue capture red over and
// over, through the timed frames. Returns what is missing.
std::optional<std::string> set_up_bench_case(platform::engine& eng, std::string_view which) {
  if (which == "walk") {
    platform::object* walker = eng.find_object(ludo::board3d_layout::character_name(0));
    auto* agent = walker ? walker->get<platform::nav_agent>() : nullptr;
    if (!agent) return std::string("the scene has no walking character");
    // The far yard, across the middle of the board, is more than the timed frames can walk.
    const auto& far = ludo::board3d_layout::yard_spots[10];
    agent->set_enabled(true);
    agent->set_destination({far.x, 0.0f, far.z});
    if (auto* a = walker->get<platform::animator>()) a->set_bool("walk", true);
  } else if (which == "winner") {
    auto* pv = eng.find<ludo::player_variables>();
    if (!pv) return std::string("the scene has no match");
    pv->winner = 1;
  }
  return std::nullopt;
}

// --bench-scene (or --bench-case alone): loads the scene, puts it in the case asked and
// times whole frames of it running; prints the figures as one JSON line.
int run_bench_scene(platform::engine& eng, platform::script_runner& runner,
                    platform::sdl_backend& window, const options& o) {
  // The scene runs a second and a half first, so that it has left its loading screen and its
  // characters stand idle. Without a scene named, the one the script left is timed.
  if (o.bench_scene) {
    std::istringstream load("load \"" + *o.bench_scene + "\"\nwait 1.5\n");
    if (const int status = runner.run(load, false); status != 0) return status;
  }
  if (const auto why = set_up_bench_case(eng, o.bench_case)) {
    std::cerr << "ludo: --bench-case " << o.bench_case << ": " << *why << "\n";
    return 2;
  }
  std::optional<ludo::autoplayer> player;
  std::optional<ludo::autoplayer3d> player3d;
  std::function<void()> play;
  if (o.bench_case == "autoplay") {
    player.emplace(eng);
    player3d.emplace(eng);
    play = [&] {
      player->play();
      player3d->play();
    };
  } else if (o.bench_case == "capture") {
    capture_loop captures(eng);
    if (!captures.ready()) {
      std::cerr << "ludo: --bench-case capture: the scene has no 3D match\n";
      return 2;
    }
    play = captures;
  }
  const auto t = window.time_playing(eng, *o.bench_render, 1.0f / static_cast<float>(o.fps), play);
  std::cout << "{\"render_bench\":{\"scene\":\"" << eng.current_scene().name() << "\",\"case\":\""
            << o.bench_case << "\",\"frames\":" << *o.bench_render
            << ",\"presented\":" << t.presented << ",\"width\":" << t.width
            << ",\"height\":" << t.height << ",\"scene_ms\":" << t.scene_ms
            << ",\"scene_p95_ms\":" << t.scene_p95_ms << ",\"bare_ms\":" << t.bare_ms
            << ",\"bare_p95_ms\":" << t.bare_p95_ms << ",\"meshes\":" << t.meshes
            << ",\"triangles\":" << t.triangles << ",\"shadow_triangles\":" << t.shadow_triangles
            << ",\"shadow_redraws\":" << t.shadow_redraws << ",\"scene_cpu_ms\":" << t.scene_cpu_ms
            << ",\"bare_cpu_ms\":" << t.bare_cpu_ms << ",\"still_frames\":" << t.still_frames
            << ",\"kept_rects\":" << t.kept_rects << ",\"repaired_frames\":" << t.repaired_frames
            << ",\"redrawn_pixels\":" << t.redrawn_pixels << "}}" << std::endl;
  if (o.bench_screenshot)
    if (const auto error = window.screenshot(eng, *o.bench_screenshot)) {
      std::cerr << "ludo: " << *error << "\n";
      return 1;
    }
  return 0;
}

// --bench-render without a scene: times drawing the scene the script left against bare
// frames; prints the figures as one JSON line.
int run_bench_render(platform::engine& eng, platform::sdl_backend& window, const options& o) {
  const int frames = *o.bench_render;
  const auto t = window.time_rendering(eng, frames);
  std::cout << "{\"render_bench\":{\"scene\":\"" << eng.current_scene().name()
            << "\",\"frames\":" << frames << ",\"width\":" << t.width << ",\"height\":" << t.height
            << ",\"scene_ms\":" << t.scene_ms << ",\"bare_ms\":" << t.bare_ms
            << ",\"ratio\":" << t.scene_ms / t.bare_ms << "}}" << std::endl;
  if (!o.bench_screenshot) return 0;
  // Drawn as the timed frames were, from nothing: what the frames the script's screenshots
  // show, drawn over the kept pictures, must look like.
  window.forget_world_pictures();
  if (const auto error = window.screenshot(eng, *o.bench_screenshot)) {
    std::cerr << "ludo: " << *error << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // The helper threads that decode the first screen's pictures and load the GL driver would
  // each get a heap of their own, and what they free there stays with the process; in one
  // heap the main thread takes it up again. They allocate little once the game runs.
  mallopt(M_ARENA_MAX, 1);
#endif
  const std::optional<options> opt = read_options(argc, argv);
  if (!opt) return 2;
  script_input script;
  if (!open_script(*opt, script)) return 2;

  window_warmup warmup;
  if (!opt->headless) warmup.start();
  stores store(opt->data_dir ? std::filesystem::path(*opt->data_dir)
                             : platform::default_data_dir());
  store.open(/*in_background=*/!opt->headless);

  platform::random_source random;
  if (opt->seed) random.seed(*opt->seed);
  platform::headless_backend headless;
  std::unique_ptr<platform::sdl_backend> window;
  if (!opt->headless) {
    std::string why;
    window = platform::sdl_backend::start(why);
    if (!window) return no_window(why);
  }
  store.wait();
  platform::backend& back = window ? static_cast<platform::backend&>(*window) : headless;
  // The ad SDK outlives the engine: the engine's objects hold on to it until they go.
  const ad_network ads = make_ads(*opt);
  platform::engine eng(back, store.settings(), random);
  eng.set_ads(*ads.sdk);
  eng.set_saved_matches(store.matches());
  platform::script_runner runner(eng, std::cout, opt->fps);
  add_game_commands(runner, eng, window.get(), ads.scripted);
  stderr_log to_stderr;
  const bool scripted = opt->script || opt->bench_scene;
  if (!scripted) {
    // Without a script nobody reads the JSON lines; the log goes to stderr instead.
    eng.remove_observer(&runner);
    eng.add_observer(&to_stderr);
  }
  if (window) window->set_log([&eng](const std::string& line) { eng.log(line); });
  store.log_to(eng);

  if (std::string why; !open_first_scene(eng, window.get(), *opt, warmup, why))
    return no_window(why);
  if (!scripted) return run_in_real_time(eng);
  runner.step();
  const int status = opt->script ? runner.run(script.stream(), script.from_stdin) : 0;
  if (status != 0 || !window) return status;
  if (opt->bench_render && (opt->bench_scene || opt->bench_case_given))
    return run_bench_scene(eng, runner, *window, *opt);
  if (opt->bench_render) return run_bench_render(eng, *window, *opt);
  return 0;
}
