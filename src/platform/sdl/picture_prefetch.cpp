#include "platform/sdl/picture_prefetch.hpp"

#include <SDL.h>
#include <SDL_image.h>

namespace platform {

namespace {
// The largest picture takes about half of the time of all of a screen's; more workers
// than a few would only wait for it.
constexpr std::size_t most_workers = 3;
}  // namespace

namespace {

// The PNG reader sets itself up on first use, which is not safe from several threads at
// once: it is done here, before any worker starts.
std::vector<std::string> png_ready(std::vector<std::string> names) {
  IMG_Init(IMG_INIT_PNG);
  return names;
}

}  // namespace

picture_prefetch::picture_prefetch(std::filesystem::path asset_dir, std::vector<std::string> names)
    : m_queue(
          png_ready(std::move(names)), most_workers,
          [dir = std::move(asset_dir)]() -> prefetch_queue<std::string, picture>::make_fn {
            return [dir](const std::string& name) {
              picture p;
              const std::filesystem::path file = dir / (name + ".png");
              if (SDL_Surface* s = IMG_Load(file.c_str())) {
                bool opaque = false;
                SDL_Surface* rgba = premultiplied_rgba(s, opaque);
                if (rgba != s) SDL_FreeSurface(s);
                p = {rgba, opaque, {}, {}};
                if (rgba) p.surface = without_repeats(rgba, p.cut_x, p.cut_y);
              }
              return p;
            };
          },
          [](picture& p) {
            if (p.surface) SDL_FreeSurface(p.surface);
          }) {}

picture_prefetch::~picture_prefetch() = default;

picture_prefetch::picture picture_prefetch::take(std::string_view name) {
  return m_queue.take(std::string(name)).value_or(picture{});
}

}  // namespace platform
