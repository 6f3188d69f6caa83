#include "frontend/quiz_panel_layout.hpp"

#include <cassert>

#include "frontend/loading_game.hpp"

namespace ludo {

void quiz_panel_layout::start() {
  assert(launcher && heading && quit_section && quiz_section && quit_question && quiz_offer);
  arrange(false);
}

void quiz_panel_layout::opened_for_quiz() { m_for_quiz = true; }

void quiz_panel_layout::update() {
  // Once the panel closes, the next opening comes from the Quit button or the back key
  // unless the Quiz button says otherwise.
  if (!launcher->is_quiz_panel_showing) m_for_quiz = false;
  if (m_for_quiz != m_arranged_for_quiz) arrange(m_for_quiz);
}

void quiz_panel_layout::arrange(bool for_quiz) {
  m_arranged_for_quiz = for_quiz;
  if (for_quiz) {
    heading->text = "Fancy a quiz?";
    quit_question->text = "Or are you leaving the game?";
    quiz_section->local_position.y = quiz_first_y;
    quit_section->local_position.y = quit_second_y;
  } else {
    heading->text = "Leaving the game?";
    quit_question->text = "Quit now, or stay and play?";
    quit_section->local_position.y = first_y;
    quiz_section->local_position.y = quiz_second_y;
  }
  // Whoever asked for the quiz needs no second invitation to it.
  quiz_offer->set_active(!for_quiz);
}

}  // namespace ludo
