#include "frontend/outcome_caption.hpp"

#include "platform/engine.hpp"
#include "platform/record.hpp"
#include "platform/ui.hpp"

namespace ludo {

roll_outcome outcome_of(bool moved, bool captured, bool reached_home, bool rolls_again) {
  // A capture always earns the extra roll, and it is the news of the move.
  if (captured) return roll_outcome::captured;
  // A roll that moved nothing still keeps the dice when it was a six (2D); otherwise the
  // turn passes with nothing to see on the board.
  if (!moved) return rolls_again ? roll_outcome::six : roll_outcome::no_move;
  if (!rolls_again) return roll_outcome::none;
  return reached_home ? roll_outcome::home : roll_outcome::six;
}

const char* outcome_text(roll_outcome o) {
  switch (o) {
    case roll_outcome::no_move:
      return "No move";
    case roll_outcome::six:
      return "Six! Roll again";
    case roll_outcome::captured:
      return "Captured! Roll again";
    case roll_outcome::home:
      return "Home! Roll again";
    case roll_outcome::none:
      break;
  }
  return "";
}

void outcome_caption::start() {
  if (shown_obj) shown_obj->set_active(false);
}

void outcome_caption::show(roll_outcome o) {
  if (o == roll_outcome::none) return;
  m_outcome = o;
  m_showing = true;
  m_until = eng().time() + hold_seconds;
  if (text) text->text = outcome_text(o);
  if (shown_obj) shown_obj->set_active(true);
}

void outcome_caption::update() {
  if (!m_showing || eng().time() < m_until) return;
  hide();
}

void outcome_caption::hide() {
  if (!m_showing) return;
  m_showing = false;
  if (shown_obj) shown_obj->set_active(false);
}

void outcome_caption::write_record(platform::record_writer& w) const {
  w.field("shown", outcome_text(shown()));
}

}  // namespace ludo
