#include "platform/sdl/png_strips.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

#ifndef __EMSCRIPTEN__
#include <png.h>
#endif

namespace platform {

#ifdef __EMSCRIPTEN__
// A page reads its pictures the usual way.
bool read_opaque_png(const std::filesystem::path&, int, const std::function<bool(int, int)>&,
                     const std::function<void(int, int, const std::uint8_t*)>&) {
  return false;
}
#else

namespace {

// A picture that reads fine but for a note (a colour profile it knows to be off) is read
// without a word; one that cannot be read is left to the usual reading, which says why.
void no_warning(png_structp, png_const_charp) {}
[[noreturn]] void quiet_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// The reading itself. The PNG reader reports a damaged file by a long jump back into
// read_opaque_png, past this frame: nothing here may need destroying, so the buffers are the
// caller's.
bool read_strips(png_structp png, png_infop info, int strip_rows,
                 const std::function<bool(int, int)>& begin,
                 const std::function<void(int, int, const std::uint8_t*)>& strip,
                 std::vector<std::uint8_t>& texels, std::vector<png_bytep>& rows) {
  png_read_info(png, info);
  const int type = png_get_color_type(png, info);
  if ((type & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS) ||
      png_get_interlace_type(png, info) != PNG_INTERLACE_NONE)
    return false;
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (type == PNG_COLOR_TYPE_GRAY) {
    png_set_expand_gray_1_2_4_to_8(png);
    png_set_gray_to_rgb(png);
  }
  png_set_strip_16(png);
  png_set_filler(png, 0xff, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  const auto w = static_cast<int>(png_get_image_width(png, info));
  const auto h = static_cast<int>(png_get_image_height(png, info));
  if (w <= 0 || h <= 0 || png_get_rowbytes(png, info) != static_cast<std::size_t>(w) * 4)
    return false;
  if (!begin(w, h)) return false;
  texels.resize(static_cast<std::size_t>(w) * 4 * static_cast<std::size_t>(strip_rows));
  rows.resize(static_cast<std::size_t>(strip_rows));
  for (int r = 0; r < strip_rows; ++r)
    rows[r] = texels.data() + static_cast<std::size_t>(w) * 4 * r;
  for (int y = 0; y < h; y += strip_rows) {
    const int n = std::min(strip_rows, h - y);
    png_read_rows(png, rows.data(), nullptr, static_cast<png_uint_32>(n));
    strip(y, n, texels.data());
  }
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

bool read_opaque_png(const std::filesystem::path& file, int strip_rows,
                     const std::function<bool(int, int)>& begin,
                     const std::function<void(int, int, const std::uint8_t*)>& strip) {
  if (strip_rows <= 0) return false;
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quiet_error, no_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<std::uint8_t> texels;
  std::vector<png_bytep> rows;
  bool read = false;
  if (info && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f);
    read = read_strips(png, info, strip_rows, begin, strip, texels, rows);
  }
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  std::fclose(f);
  return read;
}

#endif

}  // namespace platform
