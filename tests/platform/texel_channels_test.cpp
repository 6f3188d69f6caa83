/*
 * Checks that a picture stored in one, two or four channels loses nothing. Each case pairs an RGBA
 * surface, drawn as text or filled by a formula, with the channel count expected for it. The test
 * asks for the count and swizzle, packs the surface when fewer than four channels suffice, and
 * compares each byte read back with the original. SDL_ttf has to be running before the cases are
 * built, since building them draws the texts.
 */
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/sdl/gl_texture.hpp"
#include "support/premultiplied.hpp"
#include "platform/sdl/text_cache.hpp"
#include "platform/ui.hpp"

namespace {

using platform::text_align;

// One channel of a texel as a texture of `use.count` channels, holding `packed`, reads it back
// through its swizzle.
Uint8 read_back(const platform::texel_channels& use, const std::vector<Uint8>& packed,
                std::size_t texel, int channel) {
  // Texels lie one after another with `use.count` bytes each: with two channels, texel 5 has red
  // at byte 10 and green at byte 11. GL_ONE takes no stored byte and reads as 255.
  switch (use.swizzle[channel]) {
    case GL_RED:
      return packed[texel * use.count];
    case GL_GREEN:
      return packed[texel * use.count + 1];
    case GL_ONE:
      return 255;
    default:
      ADD_FAILURE() << "swizzle " << use.swizzle[channel];
      return 0;
  }
}

using ludo_test::premultiplied;

// Returns null when the font does not open; otherwise the caller frees the surface. The font is
// opened and closed on each call.
SDL_Surface* text(const std::string& words, int outline_px) {
  TTF_Font* f = platform::open_font(LUDO_ASSET_DIR, 30, true);
  EXPECT_NE(f, nullptr) << TTF_GetError();
  if (!f) return nullptr;
  bool opaque = false;
  SDL_Surface* s =
      platform::draw_text(f, {words, 30, true, outline_px, text_align::center}, opaque);
  platform::close_font(f);
  return s;
}

// A picture made texel by texel: `texel(x, y, rgba)` sets its straight (not premultiplied)
// colour.
template <typename F>
SDL_Surface* picture(int w, int h, F texel) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) texel(x, y, static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4);
  return premultiplied(s);
}

// The casts keep only the low eight bits, so values must stay within 0 to 255. The ramps here do:
// x * 6 ends at 234 and y * 8 at 232.
void set(Uint8* p, int r, int g, int b, int a) {
  p[0] = Uint8(r), p[1] = Uint8(g), p[2] = Uint8(b), p[3] = Uint8(a);
}

}  // namespace

// Texts and grey pictures go to the card in one or two channels and read back, through the
// swizzle, the very texels of the RGBA picture; a picture with any colour in it, however
// little and wherever, keeps four.
TEST(texel_channels, pictures_in_fewer_channels_read_back_as_their_four) {
  ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
  struct picture_case {
    std::string what;
    SDL_Surface* rgba;
    int channels;
  };
  const std::vector<picture_case> cases{
      {"a plain text", text("Ludo Offline", 0), 1},
      {"an outlined text", text("Options", 2), 2},
      {"an opaque grey ramp",
       picture(40, 30,
               [](int x, int y, Uint8* p) {
                 set(p, x * 6, x * 6, x * 6, 255);
                 (void)y;
               }),
       1},
      {"a grey picture with a soft edge",
       picture(40, 30,
               [](int x, int y, Uint8* p) {
                 set(p, 200, 200, 200, y * 8);
                 (void)x;
               }),
       2},
      {"a coloured picture",
       picture(40, 30, [](int x, int y, Uint8* p) { set(p, x * 6, y * 8, 90, 255); }), 4},
      {"a grey picture but for its last texel",
       picture(
           40, 30,
           [](int x, int y, Uint8* p) { set(p, 120, 120, x == 39 && y == 29 ? 121 : 120, 255); }),
       4},
      {"white glyphs but for one grey texel at the end",
       picture(40, 30,
               [](int x, int y, Uint8* p) {
                 // White premultiplied by its alpha has the same value in all four channels, so
                 // one would do. The last texel is black with alpha 234, which takes a second
                 // channel.
                 const int g = x == 39 && y == 29 ? 0 : 255;
                 set(p, g, g, g, x * 6);
               }),
       2},
  };
  for (const picture_case& c : cases) {
    ASSERT_NE(c.rgba, nullptr) << c.what;
    const platform::texel_channels use = platform::channels_of(c.rgba);
    EXPECT_EQ(use.count, c.channels) << c.what;
    if (use.count < 4) {
      const std::vector<Uint8> packed = platform::packed_texels(c.rgba, use.count);
      // Packed rows have no padding, unlike the surface's, which are stepped by pitch: 40 by 30
      // texels in two channels make 2400 bytes.
      ASSERT_EQ(packed.size(), std::size_t(c.rgba->w) * c.rgba->h * use.count) << c.what;
      // Counts mismatches so that only the first three of a picture are reported.
      int wrong = 0;
      for (int y = 0; y < c.rgba->h; ++y)
        for (int x = 0; x < c.rgba->w; ++x) {
          const Uint8* p = static_cast<const Uint8*>(c.rgba->pixels) + y * c.rgba->pitch + x * 4;
          for (int k = 0; k < 4; ++k)
            if (read_back(use, packed, std::size_t(y) * c.rgba->w + x, k) != p[k] && ++wrong <= 3)
              ADD_FAILURE() << c.what << ": texel " << x << "," << y << " channel " << k
                            << " reads "
                            << int(read_back(use, packed, std::size_t(y) * c.rgba->w + x, k))
                            << " for " << int(p[k]);
        }
    }
    SDL_FreeSurface(c.rgba);
  }
  TTF_Quit();
}
