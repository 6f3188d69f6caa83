#include "platform/sdl/text_prefetch.hpp"

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/ui.hpp"

namespace {

using platform::text_align;
using platform::text_request;

class text_prefetch_test : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(TTF_Init(), 0) << TTF_GetError(); }
  void TearDown() override { TTF_Quit(); }

  // The same text drawn here and now, with a font of this thread's own.
  static std::vector<Uint8> drawn_on_the_spot(const text_request& t, int& w, int& h,
                                              bool& opaque) {
    TTF_Font* f = platform::open_font(LUDO_ASSET_DIR, t.pixel_size, t.bold);
    EXPECT_NE(f, nullptr) << TTF_GetError();
    if (!f) return {};
    SDL_Surface* s = platform::draw_text(f, t, opaque);
    platform::close_font(f);
    EXPECT_NE(s, nullptr);
    if (!s) return {};
    w = s->w;
    h = s->h;
    std::vector<Uint8> rows = pixels(s);
    SDL_FreeSurface(s);
    return rows;
  }

  static std::vector<Uint8> pixels(SDL_Surface* s) {
    std::vector<Uint8> rows(static_cast<std::size_t>(s->w) * s->h * 4);
    for (int y = 0; y < s->h; ++y)
      std::memcpy(rows.data() + static_cast<std::size_t>(y) * s->w * 4,
                  static_cast<const Uint8*>(s->pixels) + y * s->pitch,
                  static_cast<std::size_t>(s->w) * 4);
    return rows;
  }
};

// Texts drawn on the workers, each with fonts of its own, are the very pixels the first
// frame would have drawn itself: plain and outlined, bold or not, one line or several, in
// each alignment.
TEST_F(text_prefetch_test, texts_drawn_ahead_are_the_pixels_drawn_on_the_spot) {
  const std::vector<text_request> texts{
      {"Ludo Offline", 46, true, 0, text_align::center},
      {"Options", 26, true, 2, text_align::center},
      {"We show ads to keep this game free.", 29, false, 0, text_align::center},
      {"Two lines\nleft", 30, false, 0, text_align::left},
      {"Two lines\nright, outlined", 30, true, 1, text_align::right},
      {"Options", 44, true, 2, text_align::center},
  };
  platform::text_prefetch ahead(LUDO_ASSET_DIR, texts);
  ahead.wait_all();
  for (const auto& t : texts) {
    bool opaque_ahead = true;
    SDL_Surface* s = ahead.take(t, opaque_ahead);
    ASSERT_NE(s, nullptr) << t.text << " at " << t.pixel_size;
    int w = 0, h = 0;
    bool opaque = true;
    const std::vector<Uint8> expected = drawn_on_the_spot(t, w, h, opaque);
    EXPECT_EQ(s->w, w) << t.text;
    EXPECT_EQ(s->h, h) << t.text;
    EXPECT_EQ(opaque_ahead, opaque) << t.text;
    EXPECT_TRUE(pixels(s) == expected) << t.text << " at " << t.pixel_size;
    SDL_FreeSurface(s);
  }
}

// Each text is handed over once; a text drawn otherwise (another size, outline or
// alignment) is not among them, and the caller draws it itself.
TEST_F(text_prefetch_test, each_text_is_given_once_and_only_as_it_was_asked_for) {
  const text_request yes{"Yes, I agree", 38, true, 2, text_align::center};
  platform::text_prefetch ahead(LUDO_ASSET_DIR,
                                {yes, yes, {"No, thanks", 38, true, 2, text_align::center}});
  ahead.wait_all();
  bool opaque = false;
  for (const text_request& other :
       {text_request{"Yes, I agree", 39, true, 2, text_align::center},
        text_request{"Yes, I agree", 38, true, 0, text_align::center},
        text_request{"Yes, I agree", 38, true, 2, text_align::left},
        text_request{"Yes, I agree", 38, false, 2, text_align::center}})
    EXPECT_EQ(ahead.take(other, opaque), nullptr) << other.pixel_size << " " << other.outline_px;
  SDL_Surface* s = ahead.take(yes, opaque);
  EXPECT_NE(s, nullptr);
  SDL_FreeSurface(s);
  EXPECT_EQ(ahead.take(yes, opaque), nullptr);
  // "No, thanks" is never taken: the prefetch frees it when it goes.
}

}  // namespace
