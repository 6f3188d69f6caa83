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
// The two halves of it. The first touches no GL (any thread may call it): it returns the
// surface itself, premultiplied in place, when it is RGBA already, and otherwise a
// premultiplied RGBA copy (nullptr when there is no memory for it), and says whether every
// pixel is opaque. The second uploads such a surface.
SDL_Surface* premultiplied_rgba(SDL_Surface* surface, bool& opaque);
gl_texture upload_premultiplied(SDL_Surface* rgba, bool opaque, bool mipmaps);
void release_texture(gl_texture& t);

}  // namespace platform
