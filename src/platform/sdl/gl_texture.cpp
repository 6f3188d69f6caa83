#include "platform/sdl/gl_texture.hpp"

#include <SDL.h>

namespace platform {

SDL_Surface* premultiplied_rgba(SDL_Surface* surface, bool& opaque) {
  // Most pictures load as RGBA already; those are premultiplied where they are, which
  // spares a copy of every picture at the moment memory is at its fullest.
  const bool in_place = surface->format->format == SDL_PIXELFORMAT_RGBA32 &&
                        !SDL_MUSTLOCK(surface) && surface->pitch % 4 == 0;
  SDL_Surface* rgba =
      in_place ? surface : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  opaque = true;
  if (!rgba) return nullptr;
  auto* bytes = static_cast<Uint8*>(rgba->pixels);
  for (int y = 0; y < rgba->h; ++y) {
    Uint8* p = bytes + y * rgba->pitch;
    for (int x = 0; x < rgba->w; ++x, p += 4) {
      const unsigned a = p[3];
      opaque = opaque && a == 255;
      p[0] = static_cast<Uint8>((p[0] * a + 127) / 255);
      p[1] = static_cast<Uint8>((p[1] * a + 127) / 255);
      p[2] = static_cast<Uint8>((p[2] * a + 127) / 255);
    }
  }
  return rgba;
}

gl_texture upload_premultiplied(SDL_Surface* rgba, bool opaque, bool mipmaps) {
  gl_texture t;
  gl::GenTextures(1, &t.id);
  gl::BindTexture(GL_TEXTURE_2D, t.id);
  gl::PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  gl::PixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba->pixels);
  gl::PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (mipmaps) {
    gl::GenerateMipmap(GL_TEXTURE_2D);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  } else {
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  }
  t.width = rgba->w;
  t.opaque = opaque;
  t.height = rgba->h;
  return t;
}

gl_texture upload_texture(SDL_Surface* surface, bool mipmaps) {
  bool opaque = false;
  SDL_Surface* rgba = premultiplied_rgba(surface, opaque);
  if (!rgba) return {};
  const gl_texture t = upload_premultiplied(rgba, opaque, mipmaps);
  if (rgba != surface) SDL_FreeSurface(rgba);
  return t;
}

void release_texture(gl_texture& t) {
  if (t.id) gl::DeleteTextures(1, &t.id);
  t = {};
}

}  // namespace platform
