/*
 * Switches a scene's mark objects on and off with the option, touching only those whose state
 * differs.
 */
#include "frontend/colour_marks.hpp"

#include "frontend/options.hpp"
#include "platform/engine.hpp"

namespace ludo {

const char* colour_marks::sprite(int colour) {
  static const char* const shapes[] = {"mark_circle", "mark_triangle", "mark_square",
                                       "mark_diamond"};
  return shapes[colour & 3];
}

void colour_marks::start() { show(options::colour_marks(eng())); }

void colour_marks::update() { show(options::colour_marks(eng())); }

void colour_marks::show(bool on) {
  const bool any_follow = !follows.empty();
  // With followed pieces the loop runs every frame, since a piece can appear or vanish without the
  // option changing. m_started lets the first call through, although m_shown already equals false.
  if (on == m_shown && m_started && !any_follow) return;
  m_shown = on;
  m_started = true;
  for (std::size_t i = 0; i < marks.size(); ++i) {
    platform::object* m = marks[i];
    if (!m) continue;
    platform::object* f = i < follows.size() ? follows[i] : nullptr;
    const bool shown = on && (!f || f->active_in_hierarchy());
    if (m->active_self() != shown) m->set_active(shown);
  }
}

}  // namespace ludo
