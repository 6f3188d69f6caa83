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
    picture_prefetch::picture p;
    if (m_ahead) p = m_ahead->take(name);
    // A picture read ahead without its repeated columns cannot have mipmaps made of it.
    if (p.surface && m_minified && (p.cut_x.removed || p.cut_y.removed)) {
      SDL_FreeSurface(p.surface);
      p = {};
    }
    const std::filesystem::path file = m_dir / (std::string(name) + ".png");
    gl_texture t;
    // A background goes into its texture a strip at a time: a scene's first frame loads its
    // pictures while the whole of them is held, and a decoded background beside its texture
    // would be the top of the match's memory.
    if (!p.surface) t = upload_opaque_png(file, m_minified);
    if (!t.id && !p.surface)
      if (SDL_Surface* s = IMG_Load(file.c_str())) {
        p.surface = premultiplied_rgba(s, p.opaque);
        if (p.surface != s) SDL_FreeSurface(s);
        if (p.surface && !m_minified) p.surface = without_repeats(p.surface, p.cut_x, p.cut_y);
      }
    if (p.surface) {
      t = upload_premultiplied(p.surface, p.opaque, m_minified);
      t.cut_x = p.cut_x;
      t.cut_y = p.cut_y;
      SDL_FreeSurface(p.surface);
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
