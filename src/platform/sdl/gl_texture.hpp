#pragma once

#include "platform/sdl/gl_api.hpp"

struct SDL_Surface;

namespace platform {

// A picture on the graphics card, its colours premultiplied by alpha: filtering then mixes
// a transparent edge texel as "nothing" instead of as black, so edges have no dark fringe.
struct gl_texture {
  GLuint id = 0;
  int width = 0;
  int height = 0;
  // Every texel is fully opaque: the picture can be drawn without blending.
  bool opaque = false;
};

// Uploads a surface of any format; an RGBA one is premultiplied in place (its pixels are
// changed). With mipmaps the picture stays smooth when the window is smaller than the
// canvas.
gl_texture upload_texture(SDL_Surface* surface, bool mipmaps);
void release_texture(gl_texture& t);

}  // namespace platform
