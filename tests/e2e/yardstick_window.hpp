#pragma once

// The window every yardstick program of scripts/measure-render opens: the game's own kind
// (OpenGL ES 3.0, 8 bits a colour, a 24-bit depth buffer, double-buffered, one sample a
// pixel, as the game's window is where its 3D world multisamples off screen), so that what
// they measure differs from the game only in what they draw.

#include <SDL.h>

#include <cstdio>

namespace yardstick {

struct window {
  SDL_Window* sdl = nullptr;
  SDL_GLContext context = nullptr;

  window() = default;
  window(const window&) = delete;
  window& operator=(const window&) = delete;
  ~window() {
    if (context) SDL_GL_DeleteContext(context);
    if (sdl) SDL_DestroyWindow(sdl);
    SDL_Quit();
  }
};

// Opens it, or says why not on stderr under `who` and returns false.
inline bool open(window& w, const char* who, const char* title, int width, int height) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "%s: no display (%s)\n", who, SDL_GetError());
    return false;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
  w.sdl = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                           SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  w.context = w.sdl ? SDL_GL_CreateContext(w.sdl) : nullptr;
  if (!w.context) {
    std::fprintf(stderr, "%s: no OpenGL ES 3.0 context (%s)\n", who, SDL_GetError());
    return false;
  }
  return true;
}

}  // namespace yardstick
