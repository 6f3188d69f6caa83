/*
 * Holds the restart callback from ask until the player answers: confirming runs it, keeping on
 * drops it, and both hide the panel.
 */
#include "frontend/restart_question.hpp"

#include <utility>

#include "platform/engine.hpp"
#include "platform/record.hpp"

namespace ludo {

void restart_question::ask(std::function<void()> restart) {
  m_restart = std::move(restart);
  show(true);
}

void restart_question::restart_btn_clicked() {
  if (!is_showing) return;
  show(false);
  // Emptying m_restart before the call lets the callback ask again without losing the new one.
  if (auto restart = std::exchange(m_restart, nullptr)) restart();
}

void restart_question::keep_playing_btn_clicked() {
  m_restart = nullptr;
  show(false);
}

void restart_question::update() {
  if (is_showing && input().back_pressed) keep_playing_btn_clicked();
}

void restart_question::show(bool shown) {
  is_showing = shown;
  if (panel) panel->set_active(shown);
}

void restart_question::write_record(platform::record_writer& w) const {
  w.field("is_showing", is_showing);
}

}  // namespace ludo
