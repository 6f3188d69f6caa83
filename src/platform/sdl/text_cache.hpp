#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

#include "platform/sdl/gl_texture.hpp"

typedef struct _TTF_Font TTF_Font;
struct SDL_Surface;

namespace platform {

enum class text_align;
class text_prefetch;

// A text as it is drawn: its pixel size, weight, outline in pixels and alignment.
struct text_request {
  std::string text;
  int pixel_size = 0;
  bool bold = false;
  int outline_px = 0;
  text_align align{};
  bool operator==(const text_request&) const = default;
};

// The font file of the weight at a pixel size (nullptr when it can't be opened). Fonts are
// opened and closed one at a time whatever the thread, as the font library wants; drawing
// with different fonts may go on at once.
TTF_Font* open_font(const std::filesystem::path& asset_dir, int pixel_size, bool bold);
void close_font(TTF_Font* font);
// Draws a text in white (with a black outline when it has one) into a premultiplied RGBA
// surface, or nullptr; `opaque` says whether every pixel is. Touches no GL, so any thread
// may draw with its own fonts.
SDL_Surface* draw_text(TTF_Font* font, const text_request& t, bool& opaque);

// Rendered texts, one texture per text, pixel size, weight, outline and alignment. Texts are
// drawn white (with a black outline when they have one), so the label's colour is a tint
// and does not need a texture of its own. A text not drawn for a while is let go, so that
// a running clock does not pile up textures.
class text_cache {
 public:
  using log_fn = std::function<void(const std::string&)>;
  text_cache(std::filesystem::path asset_dir, log_fn log);
  text_cache(const text_cache&) = delete;
  text_cache& operator=(const text_cache&) = delete;
  ~text_cache();

  // The texture of a text at a pixel size, or nullptr (empty text, font missing).
  const gl_texture* get(const std::string& text, int pixel_size, bool bold, int outline_px,
                        text_align align);
  // Called once a frame: releases the texts unused for a few seconds.
  void end_frame();
  // How many textures were let go so far: a texture name may since stand for another text.
  std::uint64_t releases() const { return m_releases; }
  // Texts being drawn ahead of their first frame: those asked for are taken from it.
  void read_ahead(std::unique_ptr<text_prefetch> texts);
  // Frees what was drawn ahead and was not asked for.
  void drop_read_ahead();

 private:
  struct entry {
    gl_texture texture;
    std::int64_t last_used = 0;
  };
  using key = std::tuple<std::string, int, bool, int, int>;

  TTF_Font* font(int pixel_size, bool bold);

  std::filesystem::path m_dir;
  log_fn m_log;
  std::map<std::pair<int, bool>, TTF_Font*> m_fonts;
  std::map<key, entry> m_entries;
  std::unique_ptr<text_prefetch> m_ahead;
  std::int64_t m_frame = 0;
  std::uint64_t m_releases = 0;
  bool m_font_reported = false;
};

}  // namespace platform
