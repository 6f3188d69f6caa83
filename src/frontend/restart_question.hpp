#pragma once

#include <functional>

#include "platform/component.hpp"

namespace ludo {

// Asks before a match under way is thrown away by a restart: "Restart? This match will be
// lost", with Restart and Keep playing. Going home needs no question, since the match is kept
// for Continue. The back key closes the question as Keep playing does.
class restart_question : public platform::component {
 public:
  // Set with the scene: the question, over everything that can ask for a restart.
  platform::object* panel = nullptr;
  bool is_showing = false;

  // Shows the question; `restart` runs if the player confirms.
  void ask(std::function<void()> restart);
  void restart_btn_clicked();
  void keep_playing_btn_clicked();

  // Runs after the menus' own back-key steps, which leave the key alone while the question
  // shows, so that one press closes only the question.
  void update() override;
  int execution_order() const override { return 1000; }
  const char* record_name() const override { return "restart_question"; }
  void write_record(platform::record_writer& w) const override;

 private:
  void show(bool shown);
  std::function<void()> m_restart;
};

}  // namespace ludo
