// The yardstick of scripts/measure-render: a window like the game's (OpenGL ES 3.0, 720 x
// 1280, 8 bits a colour, one sample a pixel, a depth buffer) that only clears and presents,
// 60 times a second, until it is closed or killed. What it costs to start and what memory it
// holds are what any program of this kind pays before it draws anything of its own.
//
//   bare_window [--seconds S]
//
// With LUDO_REPORT_FIRST_FRAME=1 it prints `first frame presented at N ns` on stderr, as the
// game does.

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

using clear_color_fn = void (*)(float, float, float, float);
using clear_fn = void (*)(unsigned);
constexpr unsigned colour_and_depth = 0x00004000 | 0x00000100;

}  // namespace

int main(int argc, char** argv) {
  double seconds = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--seconds" && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else {
      std::fputs("usage: bare_window [--seconds S]\n", stderr);
      return 2;
    }
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "bare_window: no display (%s)\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  // The game's window has one sample a pixel (its 3D world multisamples off screen).
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        720, 1280, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    std::fprintf(stderr, "bare_window: no OpenGL ES 3.0 context (%s)\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetSwapInterval(1);
  const auto clear_color = reinterpret_cast<clear_color_fn>(SDL_GL_GetProcAddress("glClearColor"));
  const auto clear = reinterpret_cast<clear_fn>(SDL_GL_GetProcAddress("glClear"));
  const bool report = std::getenv("LUDO_REPORT_FIRST_FRAME") != nullptr;
  const Uint64 start = SDL_GetTicks64();
  bool first = true;
  bool open = true;
  while (open) {
    const Uint64 frame_start = SDL_GetTicks64();
    SDL_Event ev;
    while (SDL_PollEvent(&ev))
      if (ev.type == SDL_QUIT) open = false;
    clear_color(0.06f, 0.08f, 0.10f, 1.0f);
    clear(colour_and_depth);
    SDL_GL_SwapWindow(window);
    if (first && report) {
      const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
      std::fprintf(stderr, "first frame presented at %lld ns\n", static_cast<long long>(ns));
    }
    first = false;
    if (seconds > 0 && (SDL_GetTicks64() - start) / 1000.0 >= seconds) open = false;
    const Uint64 spent = SDL_GetTicks64() - frame_start;
    if (spent < 16) SDL_Delay(static_cast<Uint32>(16 - spent));
  }
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
