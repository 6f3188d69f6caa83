#pragma once

#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/ui.hpp"

namespace ludo {

// Decorates the quiz button with one of several pictures, picked at random each time the
// launcher starts, and opens the quiz site when the button is pressed.
class quiz : public platform::component {
 public:
  // Set in the scene; at least one sprite.
  std::vector<std::string> quizSprite;
  platform::image* quizBtnImg = nullptr;

  void take_quiz_btn_clicked();

  void start() override;
};

}  // namespace ludo
