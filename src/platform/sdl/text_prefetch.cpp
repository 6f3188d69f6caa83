#include "platform/sdl/text_prefetch.hpp"

#include <SDL.h>

#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace platform {

namespace {
// A first screen has a score of short texts; a few workers draw them well before the
// window is open.
constexpr std::size_t most_workers = 3;
}  // namespace

namespace {

// A worker's fonts, one for each size and weight it was asked for, closed when it ends.
struct worker_fonts {
  explicit worker_fonts(std::filesystem::path d) : dir(std::move(d)) {}
  worker_fonts(const worker_fonts&) = delete;
  worker_fonts& operator=(const worker_fonts&) = delete;
  ~worker_fonts() {
    for (auto& [k, f] : fonts) close_font(f);
  }
  TTF_Font* get(int pixel_size, bool bold) {
    const auto k = std::make_pair(pixel_size, bold);
    auto f = fonts.find(k);
    if (f == fonts.end()) f = fonts.emplace(k, open_font(dir, pixel_size, bold)).first;
    return f->second;
  }
  std::filesystem::path dir;
  std::map<std::pair<int, bool>, TTF_Font*> fonts;
};

}  // namespace

text_prefetch::text_prefetch(std::filesystem::path asset_dir, std::vector<text_request> texts)
    : m_queue(
          std::move(texts), most_workers,
          [dir = std::move(asset_dir)]() -> prefetch_queue<text_request, drawn>::make_fn {
            auto fonts = std::make_shared<worker_fonts>(dir);
            return [fonts](const text_request& t) {
              drawn d;
              if (TTF_Font* f = fonts->get(t.pixel_size, t.bold))
                d.surface = draw_text(f, t, d.opaque);
              return d;
            };
          },
          [](drawn& d) {
            if (d.surface) SDL_FreeSurface(d.surface);
          }) {}

text_prefetch::~text_prefetch() = default;

SDL_Surface* text_prefetch::take(const text_request& text, bool& opaque) {
  const std::optional<drawn> d = m_queue.take(text);
  if (!d) return nullptr;
  opaque = d->opaque;
  return d->surface;
}

void text_prefetch::wait_all() { m_queue.wait_all(); }

}  // namespace platform
