#include "platform/sdl/text_prefetch.hpp"

#include <SDL.h>

#include <algorithm>
#include <map>
#include <utility>

namespace platform {

namespace {
// A first screen has a score of short texts; a few workers draw them well before the
// window is open.
constexpr std::size_t most_workers = 3;
}  // namespace

text_prefetch::text_prefetch(std::filesystem::path asset_dir, std::vector<text_request> texts)
    : m_dir(std::move(asset_dir)) {
  for (auto& t : texts)
    if (std::none_of(m_slots.begin(), m_slots.end(), [&](const slot& s) { return s.text == t; }))
      m_slots.push_back(slot{std::move(t)});
  const std::size_t workers = std::min(most_workers, m_slots.size());
  for (std::size_t i = 0; i < workers; ++i) m_workers.emplace_back([this] { work(); });
}

text_prefetch::~text_prefetch() {
  {
    // Texts not started yet are not drawn at all.
    std::lock_guard lock(m_mutex);
    m_next = m_slots.size();
  }
  for (auto& w : m_workers) w.join();
  for (auto& s : m_slots)
    if (s.surface) SDL_FreeSurface(s.surface);
}

void text_prefetch::work() {
  std::map<std::pair<int, bool>, TTF_Font*> fonts;
  for (;;) {
    std::size_t i = 0;
    {
      std::lock_guard lock(m_mutex);
      // A text that was asked for before a worker came to it is drawn by the one who asked.
      while (m_next < m_slots.size() && m_slots[m_next].taken) ++m_next;
      if (m_next >= m_slots.size()) break;
      i = m_next++;
    }
    const text_request& t = m_slots[i].text;
    const auto k = std::make_pair(t.pixel_size, t.bold);
    auto f = fonts.find(k);
    if (f == fonts.end()) f = fonts.emplace(k, open_font(m_dir, t.pixel_size, t.bold)).first;
    bool opaque = false;
    SDL_Surface* s = f->second ? draw_text(f->second, t, opaque) : nullptr;
    std::lock_guard lock(m_mutex);
    m_slots[i].surface = s;
    m_slots[i].opaque = opaque;
    m_slots[i].done = true;
    m_ready.notify_all();
  }
  for (auto& [k, f] : fonts) close_font(f);
}

SDL_Surface* text_prefetch::take(const text_request& text, bool& opaque) {
  std::unique_lock lock(m_mutex);
  const auto it = std::find_if(m_slots.begin(), m_slots.end(),
                               [&](const slot& s) { return s.text == text; });
  if (it == m_slots.end() || it->taken) return nullptr;
  const std::size_t i = static_cast<std::size_t>(it - m_slots.begin());
  if (i >= m_next) {
    // Not started yet: the caller draws it sooner than it would wait for a worker.
    it->taken = true;
    it->done = true;
    return nullptr;
  }
  m_ready.wait(lock, [&] { return m_slots[i].done; });
  it->taken = true;
  opaque = it->opaque;
  SDL_Surface* s = it->surface;
  it->surface = nullptr;
  return s;
}

void text_prefetch::wait_all() {
  std::unique_lock lock(m_mutex);
  m_ready.wait(lock, [&] {
    return std::all_of(m_slots.begin(), m_slots.end(), [](const slot& s) { return s.done; });
  });
}

}  // namespace platform
