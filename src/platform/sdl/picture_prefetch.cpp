#include "platform/sdl/picture_prefetch.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

#include "platform/sdl/gl_texture.hpp"

namespace platform {

namespace {
// The largest picture takes about half of the time of all of a screen's; more workers
// than a few would only wait for it.
constexpr std::size_t most_workers = 3;
}  // namespace

picture_prefetch::picture_prefetch(std::filesystem::path asset_dir, std::vector<std::string> names)
    : m_dir(std::move(asset_dir)) {
  // The PNG reader sets itself up on first use, which is not safe from several threads at
  // once: it is done here, before any worker starts.
  IMG_Init(IMG_INIT_PNG);
  for (auto& n : names) m_slots.push_back(slot{std::move(n), {}, false, false});
  const std::size_t workers = std::min(most_workers, m_slots.size());
  for (std::size_t i = 0; i < workers; ++i) m_workers.emplace_back([this] { work(); });
}

picture_prefetch::~picture_prefetch() {
  {
    // Pictures not started yet are not read at all.
    std::lock_guard lock(m_mutex);
    m_next = m_slots.size();
  }
  for (auto& w : m_workers) w.join();
  for (auto& s : m_slots)
    if (s.pixels.surface) SDL_FreeSurface(s.pixels.surface);
}

void picture_prefetch::work() {
  for (;;) {
    std::size_t i = 0;
    {
      std::lock_guard lock(m_mutex);
      // A picture that was asked for before a worker came to it is read by the one who asked.
      while (m_next < m_slots.size() && m_slots[m_next].taken) ++m_next;
      if (m_next >= m_slots.size()) return;
      i = m_next++;
    }
    const std::filesystem::path file = m_dir / (m_slots[i].name + ".png");
    picture p;
    if (SDL_Surface* s = IMG_Load(file.c_str())) {
      bool opaque = false;
      SDL_Surface* rgba = premultiplied_rgba(s, opaque);
      if (rgba != s) SDL_FreeSurface(s);
      p = {rgba, opaque};
    }
    std::lock_guard lock(m_mutex);
    m_slots[i].pixels = p;
    m_slots[i].done = true;
    m_ready.notify_all();
  }
}

picture_prefetch::picture picture_prefetch::take(std::string_view name) {
  std::unique_lock lock(m_mutex);
  const auto it = std::find_if(m_slots.begin(), m_slots.end(),
                               [&](const slot& s) { return s.name == name; });
  if (it == m_slots.end() || it->taken) return {};
  const std::size_t i = static_cast<std::size_t>(it - m_slots.begin());
  if (i >= m_next) {
    // Not started yet: the caller reads it sooner than it would wait for a worker.
    it->taken = true;
    it->done = true;
    return {};
  }
  m_ready.wait(lock, [&] { return m_slots[i].done; });
  it->taken = true;
  const picture p = it->pixels;
  it->pixels = {};
  return p;
}

}  // namespace platform
