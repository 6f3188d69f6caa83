/*
 * Gives the quiz button a random picture at start and opens the quiz page when it is pressed.
 */
#include "frontend/quiz.hpp"

#include "frontend/web_config.hpp"
#include "platform/engine.hpp"
#include "platform/random_source.hpp"

namespace ludo {

void quiz::start() {
  // An empty list has nothing to index.
  if (quizSprite.empty() || !quizBtnImg) return;
  const int i = random().range(0, static_cast<int>(quizSprite.size()));
  quizBtnImg->sprite = quizSprite[i];
}

void quiz::take_quiz_btn_clicked() { eng().open_url(web_config::quiz_site_url); }

}  // namespace ludo
