// The game in a browser page: the same start as the desktop's, with the frame loop handed
// to the browser (one frame a display refresh), the data folder on the page's IndexedDB,
// and the automation language reachable from the page as window.ludo.run(lines).
#include <SDL.h>
#include <emscripten.h>

#include <charconv>
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ads_sdk/ad_command.hpp"
#include "ads_sdk/house_ad_sdk.hpp"
#include "ads_sdk/scripted_ad_sdk.hpp"
#include "frontend/scene_names.hpp"
#include "platform/engine.hpp"
#include "platform/headless/script_runner.hpp"
#include "platform/sdl/asset_dir.hpp"
#include "platform/sdl/picture_prefetch.hpp"
#include "platform/sdl/sdl_backend.hpp"
#include "platform/sqlite_match_store.hpp"
#include "platform/sqlite_settings_store.hpp"
#include "platform/web/web_stores.hpp"
#include "automation/autoplay.hpp"
#include "automation/autoplay3d.hpp"
#include "scenes/scenes.hpp"
#include "scenes/start_scene.hpp"

#if !SDL_VERSION_ATLEAST(2, 0, 0)
#error "the browser build must see SDL2's headers, not emscripten's SDL 1 ones"
#endif

namespace {

// Where web/pre.js mounts the page's IndexedDB, loaded before main runs.
constexpr const char* data_folder = "/data";

// The page's address can carry a few of the desktop's options (web/boot.js turns
// "?seed=7&ads=scripted" into "--seed 7 --ads scripted").
struct options {
  std::optional<std::uint64_t> seed;
  std::string ads = "house";
  int fps = 60;
  platform::sdl_backend::choice multisampling = platform::sdl_backend::choice::automatic;
};

std::optional<options> parse(int argc, char** argv, std::string& why) {
  options o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    const char* v = i + 1 < argc ? argv[++i] : nullptr;
    const std::string_view value = v ? v : "";
    if (a == "--seed") {
      std::uint64_t s = 0;
      const auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), s);
      if (!v || ec != std::errc() || p != value.data() + value.size()) {
        why = "--seed wants a whole number from 0 up";
        return std::nullopt;
      }
      o.seed = s;
    } else if (a == "--ads") {
      if (value != "house" && value != "scripted") {
        why = "--ads wants house or scripted";
        return std::nullopt;
      }
      o.ads = std::string(value);
    } else if (a == "--fps") {
      int n = 0;
      const auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
      if (!v || ec != std::errc() || p != value.data() + value.size() || n < 1 || n > 1000) {
        why = "--fps wants a whole number of frames a second from 1 to 1000";
        return std::nullopt;
      }
      o.fps = n;
    } else if (a == "--multisampling") {
      using choice = platform::sdl_backend::choice;
      if (value == "auto") {
        o.multisampling = choice::automatic;
      } else if (value == "on" || value == "off") {
        o.multisampling = value == "on" ? choice::on : choice::off;
      } else {
        why = "--multisampling wants auto, on or off";
        return std::nullopt;
      }
    } else {
      why = "unknown option '" + std::string(a) + "'";
      return std::nullopt;
    }
  }
  return o;
}

// Log lines of the running game go to the browser's console.
class console_log final : public platform::engine_observer {
 public:
  void on_log(std::string_view line) override { std::cout << line << std::endl; }
};

struct web_game {
  options opt;
  std::unique_ptr<platform::sqlite_settings_store> disk_settings;
  std::unique_ptr<platform::sqlite_match_store> disk_matches;
  std::unique_ptr<platform::flushing_settings_store> settings;
  std::unique_ptr<platform::flushing_match_store> matches;
  platform::random_source random;
  std::unique_ptr<platform::sdl_backend> window;
  ludo::scripted_ad_sdk* scripted_ads = nullptr;
  std::unique_ptr<platform::ad_sdk> ads;
  std::unique_ptr<platform::engine> eng;
  console_log to_console;
  double last_ms = 0;
  bool first_frame_done = false;
  bool running_script = false;
  std::string script_output;
};

web_game* game = nullptr;

EM_JS(void, ludo_note_first_frame, (), {
  Module.ludoFirstFrameMs = performance.now();
  if (Module.ludoOnFirstFrame) Module.ludoOnFirstFrame();
});

// How long each of the page's frames took on the main thread (the last 600), for
// scripts/measure-web.
EM_JS(void, ludo_note_frame_ms, (double ms), {
  const t = Module.ludoFrameMs || (Module.ludoFrameMs = []);
  t.push(ms);
  if (t.length > 600) t.shift();
});

EM_JS(void, ludo_note_quit, (), {
  if (Module.ludoQuit) Module.ludoQuit();
});

EM_JS(void, ludo_note_start_failed, (const char* why), {
  if (Module.ludoStartFailed) Module.ludoStartFailed(UTF8ToString(why));
});

// From web_library.js: keeps the helpers SDL's sound looks up at run time in the module.
extern "C" void ludo_keep_audio_helpers();

void frame() {
  web_game& g = *game;
  const double now = emscripten_get_now();
  // The first frame gets a whole frame's time, as on the desktop; later ones the time that
  // passed, which the browser sets by the display (and stops for a hidden page).
  const float delta =
      g.first_frame_done ? static_cast<float>((now - g.last_ms) / 1000.0) : 1.0f / g.opt.fps;
  g.last_ms = now;
  g.eng->frame(delta);
  ludo_note_frame_ms(emscripten_get_now() - now);
  if (!g.first_frame_done) {
    g.first_frame_done = true;
    ludo_note_first_frame();
  }
  if (g.eng->quit_requested()) {
    emscripten_cancel_main_loop();
    platform::web_flush();
    ludo_note_quit();
  }
}

}  // namespace

// window.ludo.run(lines): runs the lines as a script of the desktop's automation language
// (README) between two frames of the page and returns its JSON lines; frames run at the
// fixed frame time, and the page's own frames go on after it.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ludo_run(const char* lines) {
  static std::string result;
  result.clear();
  if (!game || !game->eng) {
    result = "{\"error\":\"the game has not started\",\"line\":0}\n";
    return result.c_str();
  }
  if (game->running_script) {
    result = "{\"error\":\"a script is already running\",\"line\":0}\n";
    return result.c_str();
  }
  web_game& g = *game;
  g.running_script = true;
  std::ostringstream out;
  {
    platform::script_runner runner(*g.eng, out, g.opt.fps);
    ludo::add_ad_command(runner, g.scripted_ads);
    ludo::add_autoplay_command(runner);
    runner.add_command("screenshot",
                       [&](const std::vector<std::string>& a) -> std::optional<std::string> {
                         if (a.size() != 1) return std::string("screenshot wants one file name");
                         return g.window->screenshot(*g.eng, a[0]);
                       });
    std::istringstream in(lines ? lines : "");
    runner.run(in, false);
  }
  g.running_script = false;
  // The page's next frame measures its time from here, not from before the script.
  g.last_ms = emscripten_get_now();
  if (g.eng->quit_requested()) {
    emscripten_cancel_main_loop();
    platform::web_flush();
    ludo_note_quit();
  }
  result = out.str();
  return result.c_str();
}

// Where a canvas point (canvas units, y upward) shows on the page, in CSS pixels from the
// canvas's top left: a browser test taps there as a finger would.
extern "C" EMSCRIPTEN_KEEPALIVE float ludo_canvas_to_page_x(float x, float y) {
  return game && game->window ? game->window->canvas_to_window({x, y}).x : 0.0f;
}
extern "C" EMSCRIPTEN_KEEPALIVE float ludo_canvas_to_page_y(float x, float y) {
  return game && game->window ? game->window->canvas_to_window({x, y}).y : 0.0f;
}

// The browser's back gesture (web/boot.js) arrives as the back key.
extern "C" EMSCRIPTEN_KEEPALIVE void ludo_back() {
  SDL_Event ev{};
  ev.type = SDL_KEYDOWN;
  ev.key.state = SDL_PRESSED;
  ev.key.keysym.sym = SDLK_AC_BACK;
  ev.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
  SDL_PushEvent(&ev);
  ev.type = SDL_KEYUP;
  ev.key.state = SDL_RELEASED;
  SDL_PushEvent(&ev);
}

int main(int argc, char** argv) {
  game = new web_game();
  web_game& g = *game;
  std::string why;
  const auto opt = parse(argc, argv, why);
  if (!opt) {
    std::cerr << "ludo: " << why << "; starting with the defaults\n";
  } else {
    g.opt = *opt;
  }
  ludo_keep_audio_helpers();
  platform::sdl_backend::start_core();
  auto first_pictures = std::make_unique<platform::picture_prefetch>(platform::asset_dir(),
                                                                     ludo::start_scene_pictures());

  std::vector<std::string> early_lines;
  const auto keep = [&early_lines](const std::string& line) { early_lines.push_back(line); };
  g.disk_settings = platform::sqlite_settings_store::open(data_folder, keep);
  g.disk_matches = platform::sqlite_match_store::open(*g.disk_settings, keep, {});
  g.settings = std::make_unique<platform::flushing_settings_store>(*g.disk_settings);
  g.matches = std::make_unique<platform::flushing_match_store>(*g.disk_matches);

  if (g.opt.seed) g.random.seed(*g.opt.seed);
  g.window = platform::sdl_backend::start(why);
  if (!g.window) {
    ludo_note_start_failed(why.c_str());
    return 1;
  }
  if (g.opt.ads == "scripted") {
    auto s = std::make_unique<ludo::scripted_ad_sdk>();
    g.scripted_ads = s.get();
    g.ads = std::move(s);
  } else {
    ludo::house_ad_options house;
    house.seed = g.opt.seed ? *g.opt.seed : std::random_device{}();
    g.ads = std::make_unique<ludo::house_ad_sdk>(house);
  }
  g.window->set_multisampling(g.opt.multisampling);
  g.eng = std::make_unique<platform::engine>(*g.window, *g.settings, g.random);
  platform::engine& eng = *g.eng;
  eng.set_ads(*g.ads);
  eng.set_saved_matches(*g.matches);
  eng.add_observer(&g.to_console);
  g.window->set_log([&eng](const std::string& line) { eng.log(line); });
  for (const auto& line : early_lines) eng.log(line);
  ludo::register_scenes(eng);
  eng.load_first_scene(ludo::scene_start);
  g.window->read_texts_ahead(eng);
  if (!g.window->open_window(why)) {
    ludo_note_start_failed(why.c_str());
    return 1;
  }
  g.window->read_ahead(std::move(first_pictures));
  // The browser calls frame() before each repaint; main returns and the page lives on.
  emscripten_set_main_loop(frame, 0, false);
  return 0;
}
