#include "platform/web/web_stores.hpp"

#include <emscripten.h>

namespace platform {

// The copy itself is the page's (web/pre.js): one at a time, a request during a copy starts
// one more after it, so the last write is always in the last copy.
EM_JS(void, ludo_request_flush, (), {
  if (Module.ludoFlush) Module.ludoFlush();
});

void web_flush() { ludo_request_flush(); }

void flushing_settings_store::set_int(std::string_view key, std::int32_t value) {
  m_inner.set_int(key, value);
  web_flush();
}

bool flushing_match_store::save(const stored_match& m, const setting_rows& with) {
  const bool kept = m_inner.save(m, with);
  if (kept) web_flush();
  return kept;
}

bool flushing_match_store::clear(const setting_rows& with) {
  const bool cleared = m_inner.clear(with);
  web_flush();
  return cleared;
}

bool flushing_match_store::set_aside(std::string_view reason) {
  const bool moved = m_inner.set_aside(reason);
  web_flush();
  return moved;
}

}  // namespace platform
