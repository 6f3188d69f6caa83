#include "platform/sdl/png_strips.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const std::filesystem::path assets = LUDO_ASSET_DIR;

// What a read by strips gave: the size told, and the texels put together in order.
struct strips_read {
  bool read = false;
  int begun = 0;
  int w = 0, h = 0;
  int next_row = 0;
  bool in_order = true;
  std::vector<Uint8> rgba;
};

strips_read read(const std::filesystem::path& file, int strip_rows) {
  strips_read r;
  r.read = platform::read_opaque_png(
      file, strip_rows,
      [&](int w, int h) {
        ++r.begun;
        r.w = w;
        r.h = h;
        return true;
      },
      [&](int y, int rows, const std::uint8_t* texels) {
        r.in_order = r.in_order && y == r.next_row && rows > 0 && rows <= strip_rows;
        r.next_row = y + rows;
        r.rgba.insert(r.rgba.end(), texels, texels + std::size_t(r.w) * 4 * rows);
      });
  return r;
}

// The picture as the usual reading gives it, as RGBA rows packed.
std::vector<Uint8> read_whole(const std::filesystem::path& file, int& w, int& h) {
  SDL_Surface* loaded = IMG_Load(file.c_str());
  EXPECT_NE(loaded, nullptr) << IMG_GetError();
  if (!loaded) return {};
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  w = s->w;
  h = s->h;
  std::vector<Uint8> out(std::size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    std::memcpy(&out[std::size_t(y) * w * 4], static_cast<const Uint8*>(s->pixels) + y * s->pitch,
                std::size_t(w) * 4);
  SDL_FreeSurface(s);
  return out;
}

}  // namespace

// The backgrounds read a strip at a time are the very texels of the whole picture, every
// row once and in order, the last strip short where the height is not a whole number of
// strips.
TEST(png_strips, opaque_pictures_read_in_strips_are_the_whole_pictures_texels) {
  for (const auto& [name, strip_rows] :
       {std::pair{"bg_match", 64}, {"bg_match", 100}, {"board", 7}, {"ad_banner", 64}}) {
    const strips_read r = read(assets / (std::string(name) + ".png"), strip_rows);
    ASSERT_TRUE(r.read) << name;
    EXPECT_EQ(r.begun, 1) << name;
    EXPECT_TRUE(r.in_order) << name << " in strips of " << strip_rows;
    EXPECT_EQ(r.next_row, r.h) << name;
    int w = 0, h = 0;
    const std::vector<Uint8> whole = read_whole(assets / (std::string(name) + ".png"), w, h);
    EXPECT_EQ(r.w, w) << name;
    EXPECT_EQ(r.h, h) << name;
    EXPECT_TRUE(r.rgba == whole) << name << " in strips of " << strip_rows
                                 << " differs from the picture read whole";
  }
}

// A picture with an alpha channel is left to the usual reading before anything is told;
// a missing or cut-off file is refused without harm (a cut-off one perhaps part-way).
TEST(png_strips, other_files_are_refused) {
  const strips_read with_alpha = read(assets / "logo.png", 64);
  EXPECT_FALSE(with_alpha.read);
  EXPECT_EQ(with_alpha.begun, 0);
  EXPECT_FALSE(read(assets / "no_such_picture.png", 64).read);

  const std::filesystem::path cut = std::filesystem::temp_directory_path() /
                                    ("png_strips_cut_" + std::to_string(getpid()) + ".png");
  {
    std::ifstream in(assets / "bg_match.png", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(cut, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size() / 2));
  }
  const strips_read cut_off = read(cut, 64);
  std::filesystem::remove(cut);
  EXPECT_FALSE(cut_off.read);
  EXPECT_LT(cut_off.next_row, cut_off.h);
}
