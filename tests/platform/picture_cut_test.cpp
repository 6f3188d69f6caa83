#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sdl/gl_texture.hpp"
#include "support/premultiplied.hpp"

namespace {

using platform::repeat_cut;
using platform::texture_span;

// The pixels of a 32-bit surface, rows packed.
struct pixels {
  int w = 0, h = 0;
  std::vector<Uint8> rgba;

  explicit pixels(const SDL_Surface* s) : w(s->w), h(s->h), rgba(std::size_t(w) * h * 4) {
    for (int y = 0; y < h; ++y)
      std::memcpy(&rgba[std::size_t(y) * w * 4],
                  static_cast<const Uint8*>(s->pixels) + y * s->pitch, std::size_t(w) * 4);
  }
  float at(int x, int y, int c) const {
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    return rgba[(std::size_t(y) * w + x) * 4 + c];
  }
  // Linear filtering with the edges clamped, as the UI's textures are read; u and v from 0 to
  // 1 across the picture.
  float sample(float u, float v, int c) const {
    const float x = u * w - 0.5f, y = v * h - 0.5f;
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    const auto row = [&](int yy) { return at(x0, yy, c) * (1 - fx) + at(x0 + 1, yy, c) * fx; };
    return row(y0) * (1 - fy) + row(y0 + 1) * fy;
  }
};

// The texture coordinate at a position along a side drawn as the spans, which must follow
// one another without a gap or an overlap.
float along(const std::vector<texture_span>& spans, float p) {
  for (std::size_t i = 1; i < spans.size(); ++i)
    if (spans[i].lo != spans[i - 1].hi) ADD_FAILURE() << "spans apart at " << spans[i].lo;
  for (const texture_span& s : spans)
    if (p >= s.lo && p < s.hi) return s.t_lo + (p - s.lo) / (s.hi - s.lo) * (s.t_hi - s.t_lo);
  ADD_FAILURE() << "position " << p << " falls in no span";
  return 0;
}

using ludo_test::premultiplied;

// A picture with flat runs across and up, rounded-looking corners and soft edges around
// them, the runs' ends against texels of other colours.
SDL_Surface* card(int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int dx = std::min({x, w - 1 - x, 40}), dy = std::min({y, h - 1 - y, 30});
      auto* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
      p[0] = Uint8(dx * 6);
      p[1] = Uint8(dy * 8);
      p[2] = Uint8((dx * dy) % 251);
      p[3] = Uint8(std::min(255, 60 + dx * dy));
    }
  return premultiplied(s);
}

struct placement {
  float scale;
  float x, y;   // the quad's bottom left corner, in window pixels
  float u_end;  // how far across the picture the quad reaches (a bar's fill)
};

// A picture drawn from its texture without its repeated columns and rows shows the very
// colours the whole picture would at every pixel: at its own size and scaled (a panel's pop),
// on whole and half pixels, cut short like a progress bar's fill, and read upside down as the
// canvas reads the pictures (y up, v down).
void expect_same_colours(const std::string& name, SDL_Surface* whole, bool cut_expected) {
  const pixels before(whole);
  repeat_cut cx, cy;
  SDL_Surface* cut = platform::without_repeats(whole, cx, cy);
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cx.removed > 0 || cy.removed > 0, cut_expected) << name;
  const pixels after(cut);
  EXPECT_EQ(after.w, before.w - cx.removed) << name;
  EXPECT_EQ(after.h, before.h - cy.removed) << name;
  for (const placement& at :
       {placement{1.0f, 0.0f, 0.0f, 1.0f}, placement{1.0f, 0.5f, 0.5f, 1.0f},
        placement{1.13f, 0.3f, 0.7f, 1.0f}, placement{0.91f, 0.0f, 0.25f, 1.0f},
        placement{1.0f, 0.0f, 0.0f, 0.6f}}) {
    const float x1 = at.x + before.w * at.scale * at.u_end, y1 = at.y + before.h * at.scale;
    std::vector<texture_span> across, up;
    platform::spans_across_cut(at.x, x1, 0, at.u_end, before.w, cx, across);
    platform::spans_across_cut(at.y, y1, 1, 0, before.h, cy, up);
    // At the picture's own size every span lands a texel on a pixel, as the whole would.
    if (at.scale == 1.0f) {
      for (const auto& [spans, texels] : {std::pair{&across, after.w}, {&up, after.h}})
        for (const texture_span& span : *spans)
          EXPECT_NEAR(std::abs(span.t_hi - span.t_lo) * texels, span.hi - span.lo, 1e-3f) << name;
    }
    int wrong = 0;
    for (int py = int(std::ceil(at.y - 0.5f)); py + 0.5f < y1; ++py)
      for (int px = int(std::ceil(at.x - 0.5f)); px + 0.5f < x1; ++px) {
        const float cxp = px + 0.5f, cyp = py + 0.5f;
        const float u = (cxp - at.x) / (x1 - at.x) * at.u_end, v = 1 - (cyp - at.y) / (y1 - at.y);
        const float tu = along(across, cxp), tv = along(up, cyp);
        for (int c = 0; c < 4; ++c)
          if (std::abs(before.sample(u, v, c) - after.sample(tu, tv, c)) > 0.05f && ++wrong <= 3)
            ADD_FAILURE() << name << " at scale " << at.scale << ", pixel " << px << "," << py
                          << " channel " << c << ": " << before.sample(u, v, c) << " drawn as "
                          << after.sample(tu, tv, c);
      }
    EXPECT_EQ(wrong, 0) << name << " at scale " << at.scale;
  }
  SDL_FreeSurface(cut);
}

TEST(picture_cut, pictures_drawn_without_their_repeated_runs_show_the_same_colours) {
  IMG_Init(IMG_INIT_PNG);
  for (const char* name : {"panel_consent", "btn_green", "ad_banner", "quiz_1"}) {
    const std::string file = std::string(LUDO_ASSET_DIR) + "/" + name + ".png";
    SDL_Surface* s = IMG_Load(file.c_str());
    ASSERT_NE(s, nullptr) << file << ": " << IMG_GetError();
    // The quiz picture is detailed all over: it has nothing to cut and stays as it is.
    expect_same_colours(name, premultiplied(s), std::string(name) != "quiz_1");
  }
  expect_same_colours("a card cut both ways", card(400, 300), true);
}

}  // namespace
