#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/sdl/gl_texture.hpp"
#include "platform/sdl/picture_prefetch.hpp"

namespace platform {

// The sprites by name, each loaded from `<assets>/<name>.png` the first time it is drawn and
// kept until cleared. A sprite that cannot be loaded is reported once and then drawn as
// nothing.
class sprite_cache {
 public:
  using log_fn = std::function<void(const std::string&)>;
  sprite_cache(std::filesystem::path asset_dir, log_fn log);
  sprite_cache(const sprite_cache&) = delete;
  sprite_cache& operator=(const sprite_cache&) = delete;
  ~sprite_cache();

  // The texture, or nullptr when the sprite is missing.
  const gl_texture* get(std::string_view name);
  // A 1 x 1 white texture, for images without a sprite (plain coloured rectangles).
  const gl_texture& white();
  // Whether pictures are drawn smaller than their own size (a window smaller than the
  // canvas). Only then do they need mipmaps, which are slow to make on a software
  // rasteriser; a change reloads the pictures as they are next drawn.
  void set_minified(bool minified);
  // Lets every picture go; they load again as they are next drawn.
  void clear();
  // Pictures being read ahead of their first drawing: those asked for are taken from it.
  void read_ahead(std::unique_ptr<picture_prefetch> pictures) { m_ahead = std::move(pictures); }
  // Frees what was read ahead and was not asked for.
  void drop_read_ahead() { m_ahead.reset(); }
  // How many times textures were let go so far: a texture name may since stand for
  // another picture.
  std::uint64_t releases() const { return m_releases; }

 private:
  std::filesystem::path m_dir;
  log_fn m_log;
  std::map<std::string, gl_texture, std::less<>> m_textures;
  gl_texture m_white;
  bool m_minified = false;
  std::unique_ptr<picture_prefetch> m_ahead;
  std::uint64_t m_releases = 0;
};

}  // namespace platform
