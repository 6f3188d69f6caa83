#include "platform/sdl/sprite_cache.hpp"

#include <SDL.h>
#include <SDL_image.h>

namespace platform {

sprite_cache::sprite_cache(std::filesystem::path asset_dir, log_fn log)
    : m_dir(std::move(asset_dir)), m_log(std::move(log)) {}

sprite_cache::~sprite_cache() {
  for (auto& [name, t] : m_textures) release_texture(t);
  release_texture(m_white);
}

const gl_texture* sprite_cache::get(std::string_view name) {
  auto it = m_textures.find(name);
  if (it == m_textures.end()) {
    gl_texture t;
    if (m_ahead) {
      if (const picture_prefetch::picture p = m_ahead->take(name); p.surface) {
        t = upload_premultiplied(p.surface, p.opaque, m_minified);
        SDL_FreeSurface(p.surface);
      }
    }
    const std::filesystem::path file = m_dir / (std::string(name) + ".png");
    if (!t.id)
      if (SDL_Surface* s = IMG_Load(file.c_str())) {
        t = upload_texture(s, m_minified);
        SDL_FreeSurface(s);
      }
    if (!t.id)
      m_log("Sprite '" + std::string(name) + "' couldn't be loaded from " + file.string() + ": " +
            IMG_GetError());
    it = m_textures.emplace(std::string(name), t).first;
  }
  return it->second.id ? &it->second : nullptr;
}

void sprite_cache::set_minified(bool minified) {
  if (minified == m_minified) return;
  m_minified = minified;
  clear();
}

void sprite_cache::clear() {
  if (m_textures.empty()) return;
  for (auto& [name, t] : m_textures) release_texture(t);
  m_textures.clear();
  ++m_releases;
}

const gl_texture& sprite_cache::white() {
  if (!m_white.id) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 255));
    m_white = upload_texture(s, false);
    SDL_FreeSurface(s);
  }
  return m_white;
}

}  // namespace platform
