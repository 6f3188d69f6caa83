#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/sdl/gl_api.hpp"

struct SDL_Surface;

namespace platform {

// A run of equal columns (or rows) that a picture's texture leaves out but for a stretch at
// its end: the panels are flat colour across most of their width, and a texture of their two
// edges and `repeat_kept` columns of the run draws the same pixels for a fraction of the
// memory. `at` is the first column of the picture left out, `removed` how many; the texture
// keeps `repeat_kept` - 1 columns of the run before the gap and one after it.
constexpr int repeat_kept = 64;
struct repeat_cut {
  int at = 0;
  int removed = 0;
  bool operator==(const repeat_cut&) const = default;
};

// A picture on the graphics card, its colours premultiplied by alpha: filtering then mixes
// a transparent edge texel as "nothing" instead of as black, so edges have no dark fringe.
struct gl_texture {
  GLuint id = 0;
  int width = 0;
  int height = 0;
  // Every texel is fully opaque: the picture can be drawn without blending.
  bool opaque = false;
  // The columns and rows of the picture the texture leaves out (none for most).
  repeat_cut cut_x;
  repeat_cut cut_y;
  // The size of the picture itself, which its texture coordinates are given in.
  int picture_width() const { return width + cut_x.removed; }
  int picture_height() const { return height + cut_y.removed; }
};

// Uploads a surface of any format; an RGBA one is premultiplied in place (its pixels are
// changed). With mipmaps the picture stays smooth when the window is smaller than the
// canvas. A grey picture (a text, white over black) goes up in one or two channels, which
// the texture reads back as the four it stands for.
gl_texture upload_texture(SDL_Surface* surface, bool mipmaps);
// The two halves of it. The first touches no GL (any thread may call it): it returns the
// surface itself, premultiplied in place, when it is RGBA already, and otherwise a
// premultiplied RGBA copy (nullptr when there is no memory for it), and says whether every
// pixel is opaque. The second uploads such a surface.
SDL_Surface* premultiplied_rgba(SDL_Surface* surface, bool& opaque);
gl_texture upload_premultiplied(SDL_Surface* rgba, bool opaque, bool mipmaps);
void release_texture(gl_texture& t);
// An opaque PNG file (no alpha channel, no transparent colour) read into a texture a strip of
// rows at a time, which spares the whole decoded picture held beside its texture while it
// goes up (3.5 MiB at once for a window-sized background). No texture (id 0) for any other
// file: those are read whole, as a surface.
gl_texture upload_opaque_png(const std::filesystem::path& file, bool mipmaps);

// What a premultiplied RGBA picture needs of its four channels on the card, and how a texture
// of that many reads back as the four (the GL_TEXTURE_SWIZZLE_R, G, B and A of it): a text is
// white glyphs (every texel a white of some coverage, r = g = b = a: one channel) or white
// over a black outline (grey, r = g = b: the grey and the alpha), which one or two bytes a
// texel hold exactly where four would be spent; an opaque grey picture is one channel too.
// Any other picture keeps all four. Touches no GL.
struct texel_channels {
  int count;
  GLint swizzle[4];
};
texel_channels channels_of(const SDL_Surface* rgba);
// The picture's texels in `count` (1 or 2) channels as channels_of gives them, rows packed.
std::vector<std::uint8_t> packed_texels(const SDL_Surface* rgba, int count);

// A premultiplied RGBA picture without most of its longest run of equal columns and of equal
// rows (`repeat_kept` of each stay), where that run is long enough to be worth it: a new,
// smaller surface (the one given is then freed) with `x` and `y` saying what was left out,
// or the surface itself. Touches no GL. Only for pictures drawn without mipmaps: a smaller
// level would mix texels from either side of the gap.
SDL_Surface* without_repeats(SDL_Surface* rgba, repeat_cut& x, repeat_cut& y);

// A stretch of a quad along one side, and the texture coordinates (0 to 1 across the texture)
// at its two ends.
struct texture_span {
  float lo, hi, t_lo, t_hi;
};
// A quad's side from `lo` to `hi` showing the picture from `uv_lo` to `uv_hi` (0 to 1 across
// the picture, `size` texels long, either way round), as spans (in `out`, in order along the
// side) where its texture leaves out `cut`: the part before the run reads the texture as it
// is, the run is tiled with the stretch of it the texture keeps (each tile reads texels whose
// neighbours are the run's too, so filtering mixes only equal texels), the part after reads
// the texture shifted by the gap. Tiles drawn at the picture's size land a texel on a pixel,
// as the whole picture would, which a software rasteriser draws fastest. The spans meet where
// the whole quad would cross their ends, so every pixel is drawn once and takes the colour
// the whole picture gives it.
void spans_across_cut(float lo, float hi, float uv_lo, float uv_hi, int size, const repeat_cut& cut,
                      std::vector<texture_span>& out);

}  // namespace platform
