/*
 * Draws texts into surfaces and keeps the textures made from them, along with the fonts they need.
 * A lookup that misses takes the surface drawn ahead, or draws it here with a cached font, then
 * uploads it and stores the entry. Each lookup stamps its entry with the frame counter, which
 * end_frame advances and compares to let old entries go. The free functions touch no cache state;
 * opening and closing fonts share one mutex.
 */
#include "platform/sdl/text_cache.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include "platform/sdl/text_prefetch.hpp"
#include "platform/ui.hpp"

namespace platform {

namespace {
// Frames a text may go undrawn before its texture is released (five seconds at 60 fps).
constexpr std::int64_t keep_frames = 300;

std::mutex& font_files() {
  static std::mutex m;
  return m;
}

std::filesystem::path font_file(const std::filesystem::path& asset_dir, bool bold) {
  return asset_dir / (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
}
}  // namespace

TTF_Font* open_font(const std::filesystem::path& asset_dir, int pixel_size, bool bold) {
  const auto file = font_file(asset_dir, bold);
  std::lock_guard lock(font_files());
  return TTF_OpenFont(file.c_str(), pixel_size);
}

void close_font(TTF_Font* font) {
  if (!font) return;
  std::lock_guard lock(font_files());
  TTF_CloseFont(font);
}

SDL_Surface* draw_text(TTF_Font* f, const text_request& t, bool& opaque) {
  TTF_SetFontWrappedAlign(f, t.align == text_align::left    ? TTF_WRAPPED_ALIGN_LEFT
                             : t.align == text_align::right ? TTF_WRAPPED_ALIGN_RIGHT
                                                            : TTF_WRAPPED_ALIGN_CENTER);
  // A wrap length of 0 breaks lines only at the text's own line breaks.
  const auto render = [&](SDL_Color c) {
    return TTF_RenderUTF8_Blended_Wrapped(f, t.text.c_str(), c, 0);
  };
  SDL_Surface* fill = render({255, 255, 255, 255});
  if (fill && t.outline_px > 0) {
    TTF_SetFontOutline(f, t.outline_px);
    SDL_Surface* outline = render({0, 0, 0, 255});
    // The font is reused for later texts, so an outline left set would thicken their white fill
    // too.
    TTF_SetFontOutline(f, 0);
    if (outline) {
      // The outlined glyphs are larger by the outline on every side; the plain ones go
      // on top, centred.
      SDL_SetSurfaceBlendMode(fill, SDL_BLENDMODE_BLEND);
      // With an outline of 2, a 40 x 20 fill goes at (2, 2) in a 44 x 24 surface.
      SDL_Rect at{t.outline_px, t.outline_px, fill->w, fill->h};
      SDL_BlitSurface(fill, nullptr, outline, &at);
      SDL_FreeSurface(fill);
      fill = outline;
    }
  }
  if (!fill) return nullptr;
  SDL_Surface* rgba = premultiplied_rgba(fill, opaque);
  // The conversion may hand back the same surface, which is then the result and must not be freed.
  if (rgba != fill) SDL_FreeSurface(fill);
  return rgba;
}

text_cache::text_cache(std::filesystem::path asset_dir, log_fn log)
    : m_dir(std::move(asset_dir)), m_log(std::move(log)) {}

text_cache::~text_cache() {
  m_ahead.reset();
  for (auto& [k, e] : m_entries) release_texture(e.texture);
  for (auto& [k, f] : m_fonts) close_font(f);
}

void text_cache::read_ahead(std::unique_ptr<text_prefetch> texts) { m_ahead = std::move(texts); }

void text_cache::drop_read_ahead() { m_ahead.reset(); }

TTF_Font* text_cache::font(int pixel_size, bool bold) {
  const auto k = std::make_pair(pixel_size, bold);
  auto it = m_fonts.find(k);
  if (it != m_fonts.end()) return it->second;
  TTF_Font* f = open_font(m_dir, pixel_size, bold);
  if (!f && !m_font_reported) {
    m_font_reported = true;
    m_log("Font " + font_file(m_dir, bold).string() + " couldn't be opened: " + TTF_GetError());
  }
  // A failed open is stored as null too, so this size and weight is not tried again.
  m_fonts.emplace(k, f);
  return f;
}

// The pointer survives later insertions, as map nodes do not move, but not the end_frame that
// erases its entry.
const gl_texture* text_cache::get(const std::string& text, int pixel_size, bool bold,
                                  int outline_px, text_align align) {
  if (text.empty() || pixel_size <= 0) return nullptr;
  key k{text, pixel_size, bold, outline_px, static_cast<int>(align)};
  auto it = m_entries.find(k);
  if (it != m_entries.end()) {
    it->second.last_used = m_frame;
    return it->second.texture.id ? &it->second.texture : nullptr;
  }

  entry e;
  e.last_used = m_frame;
  const text_request request{text, pixel_size, bold, outline_px, align};
  bool opaque = false;
  SDL_Surface* drawn = m_ahead ? m_ahead->take(request, opaque) : nullptr;
  if (!drawn)
    if (TTF_Font* f = font(pixel_size, bold)) {
      drawn = draw_text(f, request, opaque);
      if (!drawn) m_log("Text '" + text + "' couldn't be drawn: " + TTF_GetError());
    }
  if (drawn) {
    e.texture = upload_premultiplied(drawn, opaque, false);
    SDL_FreeSurface(drawn);
  }
  // Stored even without a texture, so a text that failed is not drawn and logged again every
  // frame.
  it = m_entries.emplace(std::move(k), e).first;
  return it->second.texture.id ? &it->second.texture : nullptr;
}

void text_cache::end_frame() {
  ++m_frame;
  // Sweeps run only every 300 frames: a text last used at frame 10 stays at frame 300 (290 unused)
  // and goes at 600 (590 unused).
  if (m_frame % keep_frames) return;
  for (auto it = m_entries.begin(); it != m_entries.end();) {
    if (m_frame - it->second.last_used > keep_frames) {
      release_texture(it->second.texture);
      it = m_entries.erase(it);
      ++m_releases;
    } else {
      ++it;
    }
  }
}

}  // namespace platform
