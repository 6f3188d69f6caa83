#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sdl/gl_texture.hpp"
#include "platform/sdl/prefetch_queue.hpp"

struct SDL_Surface;

namespace platform {

// Pictures read from `<assets>/<name>.png`, turned to premultiplied RGBA and kept in memory
// on worker threads, so that a screen's first frame only has to upload them. The game
// starts one for its first screen before it opens the window, which takes longer than the
// decoding. Nothing here touches GL.
class picture_prefetch {
 public:
  // A picture ready to upload: RGBA, premultiplied, without the inside of its runs of equal
  // columns and rows (`cut_x`, `cut_y`). The taker frees the surface.
  struct picture {
    SDL_Surface* surface = nullptr;
    bool opaque = false;
    repeat_cut cut_x;
    repeat_cut cut_y;
  };

  picture_prefetch(std::filesystem::path asset_dir, std::vector<std::string> names);
  picture_prefetch(const picture_prefetch&) = delete;
  picture_prefetch& operator=(const picture_prefetch&) = delete;
  // Waits for the workers and frees what nobody took.
  ~picture_prefetch();

  // The picture of that name, waiting for it when it is still being read. Empty when the
  // name is not among them, was taken already or could not be read (the caller then loads
  // it the usual way and reports the failure).
  picture take(std::string_view name);

 private:
  prefetch_queue<std::string, picture> m_queue;
};

}  // namespace platform
