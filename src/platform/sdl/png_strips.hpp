#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

namespace platform {

// Reads an opaque PNG (no alpha channel, no transparent colour, not interlaced) a strip of
// `strip_rows` rows at a time, as RGBA, so that a large background never lies in memory whole
// beside the texture it goes into. `begin(w, h)` is called once the size is known (false
// stops the read), then `strip(y, rows, texels)` for each strip, top first, with `rows` rows
// of `w` RGBA texels packed. Returns false when the file is not such a picture (before any
// call) or cannot be read (perhaps part-way): the caller then reads it the usual way.
bool read_opaque_png(const std::filesystem::path& file, int strip_rows,
                     const std::function<bool(int w, int h)>& begin,
                     const std::function<void(int y, int rows, const std::uint8_t* rgba)>& strip);

}  // namespace platform
