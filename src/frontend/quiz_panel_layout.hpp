#pragma once

#include <string>

#include "platform/component.hpp"
#include "platform/object.hpp"
#include "platform/ui.hpp"

namespace ludo {

class loading_game;

// Orders the launcher's quiz panel after what opened it. The panel both confirms leaving the
// game and offers the quiz; its heading is the question the player's own action raised.
// Opened by the Quit button or the back key, it asks about leaving first and offers the
// quiz below; opened by the Quiz button, it leads with the quiz and keeps the way out below.
class quiz_panel_layout : public platform::component {
 public:
  // Set in the scene: the launcher whose panel this is, the panel's heading, the two
  // sections (the quit question with its buttons, the quiz picture with its hint), the words
  // of the quit section and the line that offers the quiz to someone about to leave.
  loading_game* launcher = nullptr;
  platform::text_label* heading = nullptr;
  platform::object* quit_section = nullptr;
  platform::object* quiz_section = nullptr;
  platform::text_label* quit_question = nullptr;
  platform::object* quiz_offer = nullptr;

  // The heights of the two sections in the card when they come first and second.
  static constexpr float first_y = 150.0f;
  static constexpr float quit_second_y = -215.0f;
  static constexpr float quiz_second_y = -165.0f;
  static constexpr float quiz_first_y = 100.0f;

  // The Quiz button calls this just before it opens the panel.
  void opened_for_quiz();
  bool leads_with_quiz() const { return m_for_quiz; }

  void start() override;
  void update() override;

 private:
  void arrange(bool for_quiz);

  bool m_for_quiz = false;
  bool m_arranged_for_quiz = true;
};

}  // namespace ludo
