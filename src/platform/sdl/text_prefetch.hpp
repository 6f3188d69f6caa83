#pragma once

#include <filesystem>
#include <vector>

#include "platform/sdl/prefetch_queue.hpp"

#include "platform/sdl/text_cache.hpp"

struct SDL_Surface;

namespace platform {

// Texts drawn into premultiplied RGBA surfaces on worker threads, each worker with fonts of
// its own, so that a screen's first frame only has to upload them. The game starts one for
// the texts of its first screen before it opens the window, which takes longer than the
// drawing. Nothing here touches GL.
class text_prefetch {
 public:
  text_prefetch(std::filesystem::path asset_dir, std::vector<text_request> texts);
  text_prefetch(const text_prefetch&) = delete;
  text_prefetch& operator=(const text_prefetch&) = delete;
  // Waits for the workers and frees what nobody took.
  ~text_prefetch();

  // The surface of that text, waiting for it when it is still being drawn; the taker frees
  // it. Null when the text is not among them, was taken already, was not started yet or
  // could not be drawn (the caller then draws it the usual way and reports a failure).
  SDL_Surface* take(const text_request& text, bool& opaque);
  // Waits until the workers have drawn every text not taken yet, for a caller with nothing
  // better to do meanwhile.
  void wait_all();

 private:
  struct drawn {
    SDL_Surface* surface = nullptr;
    bool opaque = false;
  };
  prefetch_queue<text_request, drawn> m_queue;
};

}  // namespace platform
