#include "platform/sdl/gl_texture.hpp"

#include <SDL.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/sdl/png_strips.hpp"

namespace platform {

namespace {

// A run is cut only when it leaves out at least this many columns or rows: a smaller gain
// is not worth the extra quads the picture is then drawn with.
constexpr int least_removed = 32;

// The longest run of equal columns (or rows) of a 32-bit picture, as its first one and the one
// past its end.
std::pair<int, int> longest_run(const SDL_Surface* s, bool columns) {
  const auto* bytes = static_cast<const Uint8*>(s->pixels);
  const auto same = [&](int a, int b) {
    if (!columns)
      return std::memcmp(bytes + a * s->pitch, bytes + b * s->pitch,
                         static_cast<std::size_t>(s->w) * 4) == 0;
    for (int y = 0; y < s->h; ++y) {
      const Uint8* row = bytes + y * s->pitch;
      if (std::memcmp(row + 4 * a, row + 4 * b, 4) != 0) return false;
    }
    return true;
  };
  const int n = columns ? s->w : s->h;
  std::pair<int, int> best{0, n > 0 ? 1 : 0};
  for (int first = 0, i = 1; i <= n; ++i)
    if (i == n || !same(first, i)) {
      if (i - first > best.second - best.first) best = {first, i};
      first = i;
    }
  return best;
}

// Of a run of equal columns (or rows), what the texture leaves out: all but its first
// `repeat_kept` - 1 and its last.
repeat_cut inside_of(std::pair<int, int> run) {
  const int removed = run.second - run.first - repeat_kept;
  if (removed < least_removed) return {};
  return {run.first + repeat_kept - 1, removed};
}

// The bound texture's sampling, as every picture is drawn: its edges clamped, filtered
// linearly, with mipmaps made of it when asked for.
void sample_smoothly(bool mipmaps) {
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (mipmaps) {
    gl::GenerateMipmap(GL_TEXTURE_2D);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  } else {
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  }
}

// Rows of an opaque picture read at once on their way into its texture: 64 rows of a
// window-wide background are 180 KiB where the whole would be 3.5 MiB.
constexpr int strip_rows = 64;

}  // namespace

gl_texture upload_opaque_png(const std::filesystem::path& file, bool mipmaps) {
  gl_texture t;
  const bool read = read_opaque_png(
      file, strip_rows,
      [&](int w, int h) {
        gl::GenTextures(1, &t.id);
        gl::BindTexture(GL_TEXTURE_2D, t.id);
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        t.width = w;
        t.height = h;
        gl::PixelStorei(GL_UNPACK_ALIGNMENT, 4);
        return true;
      },
      [&](int y, int rows, const std::uint8_t* rgba) {
        gl::TexSubImage2D(GL_TEXTURE_2D, 0, 0, y, t.width, rows, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
      });
  if (!read) {
    release_texture(t);
    return {};
  }
  sample_smoothly(mipmaps);
  t.opaque = true;
  return t;
}

texel_channels channels_of(const SDL_Surface* rgba) {
  bool grey = true, white = true, opaque = true;
  const auto* bytes = static_cast<const Uint8*>(rgba->pixels);
  for (int y = 0; y < rgba->h && grey; ++y) {
    const Uint8* p = bytes + y * rgba->pitch;
    for (int x = 0; x < rgba->w && grey; ++x, p += 4) {
      grey = p[0] == p[1] && p[1] == p[2];
      white = white && p[0] == p[3];
      opaque = opaque && p[3] == 255;
    }
  }
  if (!grey) return {4, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}};
  if (white) return {1, {GL_RED, GL_RED, GL_RED, GL_RED}};
  if (opaque) return {1, {GL_RED, GL_RED, GL_RED, GL_ONE}};
  return {2, {GL_RED, GL_RED, GL_RED, GL_GREEN}};
}

std::vector<Uint8> packed_texels(const SDL_Surface* rgba, int count) {
  std::vector<Uint8> packed(static_cast<std::size_t>(rgba->w) * rgba->h * count);
  const auto* bytes = static_cast<const Uint8*>(rgba->pixels);
  Uint8* to = packed.data();
  for (int y = 0; y < rgba->h; ++y) {
    const Uint8* p = bytes + y * rgba->pitch;
    for (int x = 0; x < rgba->w; ++x, p += 4) {
      *to++ = p[0];
      if (count == 2) *to++ = p[3];
    }
  }
  return packed;
}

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
#ifdef __EMSCRIPTEN__
  // A browser's GL has no swizzles: every picture goes up in four channels there.
  const texel_channels use{4, {}};
#else
  const texel_channels use = channels_of(rgba);
#endif
  if (use.count == 4) {
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl::PixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   rgba->pixels);
    gl::PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  } else {
    const int n = use.count;
    const std::vector<Uint8> packed = packed_texels(rgba, n);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexImage2D(GL_TEXTURE_2D, 0, n == 1 ? GL_R8 : GL_RG8, rgba->w, rgba->h, 0,
                   n == 1 ? GL_RED : GL_RG, GL_UNSIGNED_BYTE, packed.data());
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    for (const auto& [name, k] : {std::pair{GL_TEXTURE_SWIZZLE_R, 0},
                                  {GL_TEXTURE_SWIZZLE_G, 1},
                                  {GL_TEXTURE_SWIZZLE_B, 2},
                                  {GL_TEXTURE_SWIZZLE_A, 3}})
      gl::TexParameteri(GL_TEXTURE_2D, name, use.swizzle[k]);
  }
  sample_smoothly(mipmaps);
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

SDL_Surface* without_repeats(SDL_Surface* rgba, repeat_cut& x, repeat_cut& y) {
  x = inside_of(longest_run(rgba, true));
  y = inside_of(longest_run(rgba, false));
  if (!x.removed && !y.removed) return rgba;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, rgba->w - x.removed, rgba->h - y.removed, 32,
                                                    SDL_PIXELFORMAT_RGBA32);
  if (!out) {
    x = y = {};
    return rgba;
  }
  const auto* from = static_cast<const Uint8*>(rgba->pixels);
  auto* to = static_cast<Uint8*>(out->pixels);
  const auto left = static_cast<std::size_t>(x.at) * 4;
  const auto right = static_cast<std::size_t>(out->w) * 4 - left;
  for (int row = 0; row < out->h; ++row) {
    const Uint8* src = from + (row < y.at ? row : row + y.removed) * rgba->pitch;
    Uint8* dst = to + row * out->pitch;
    std::memcpy(dst, src, left);
    std::memcpy(dst + left, src + left + static_cast<std::size_t>(x.removed) * 4, right);
  }
  SDL_FreeSurface(rgba);
  return out;
}

void spans_across_cut(float lo, float hi, float uv_lo, float uv_hi, int size, const repeat_cut& cut,
                      std::vector<texture_span>& out) {
  out.clear();
  if (!cut.removed) {
    out.push_back({lo, hi, uv_lo, uv_hi});
    return;
  }
  const float texture = static_cast<float>(size - cut.removed);
  const float s_lo = uv_lo * static_cast<float>(size), s_hi = uv_hi * static_cast<float>(size);
  // In texels of the picture: the tiled part of the run runs from the texel after its first
  // to its last; each tile reads the texture from `first` on.
  const int tile = repeat_kept - 2;
  const auto first = static_cast<float>(cut.at - tile);
  const auto last = static_cast<float>(cut.at + cut.removed);
  const auto texel = [&](float t, float mid) {
    if (mid < first) return t;
    if (mid > last) return t - static_cast<float>(cut.removed);
    const float start = first + std::floor((mid - first) / tile) * tile;
    return first + (t - start);
  };
  float from = s_lo;
  const auto end_at = [&](float to) {
    if (to == from) return;
    const float mid = (from + to) / 2;
    const auto at = [&](float t) {
      if (t == s_lo) return lo;
      if (t == s_hi) return hi;
      return lo + (t - s_lo) / (s_hi - s_lo) * (hi - lo);
    };
    out.push_back({at(from), at(to), texel(from, mid) / texture, texel(to, mid) / texture});
    from = to;
  };
  // The tiles' ends that fall inside the side, in its order (the picture may run either way).
  const auto seam = [&](float t) {
    if ((t - s_lo) * (s_hi - t) > 0.0f) end_at(t);
  };
  const int seams = (cut.removed + tile + tile - 1) / tile;
  if (s_hi > s_lo) {
    for (int k = 0; k < seams; ++k) seam(first + static_cast<float>(k * tile));
    seam(last);
  } else {
    seam(last);
    for (int k = seams - 1; k >= 0; --k) seam(first + static_cast<float>(k * tile));
  }
  end_at(s_hi);
}

void release_texture(gl_texture& t) {
  if (t.id) gl::DeleteTextures(1, &t.id);
  t = {};
}

}  // namespace platform
