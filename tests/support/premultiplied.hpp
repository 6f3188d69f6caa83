#pragma once

#include <SDL.h>

#include "platform/sdl/gl_texture.hpp"

namespace ludo_test {

// A picture as the texture uploader takes it (premultiplied RGBA); the surface handed in is
// freed when a new one is made.
inline SDL_Surface* premultiplied(SDL_Surface* s) {
  bool opaque = false;
  SDL_Surface* rgba = platform::premultiplied_rgba(s, opaque);
  if (rgba != s) SDL_FreeSurface(s);
  return rgba;
}

}  // namespace ludo_test
