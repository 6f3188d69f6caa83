/*
 * Puts together a modal yes-or-no card whose two buttons only call the restart_question component,
 * which decides what each answer does and gets the panel's root to work with.
 */
#include "scenes/match_prompts.hpp"

#include "frontend/restart_question.hpp"
#include "platform/ui.hpp"
#include "scenes/ui_kit.hpp"

namespace ludo {

namespace {
constexpr glm::vec4 ink{0x26 / 255.0f, 0x32 / 255.0f, 0x38 / 255.0f, 1.0f};
}  // namespace

restart_question& build_restart_question(platform::scene& s, platform::object* parent) {
  // Sits beside the panel, not inside it, so hiding the panel leaves this component's object
  // active.
  auto& q = s.create("restart_question", parent).add<restart_question>();
  platform::object& root = ui::group(s, "restart_question_panel", parent);
  // Made before the card, so that it is drawn beneath it.
  ui::cover(s, "restart_question_cover", &root, 0.6f);
  platform::object& card = ui::picture(s, "restart_question_card", &root, "panel_pause",
                                       ui::screen_centre, {560, 560}, true);
  platform::object& title =
      ui::label(s, "restart_question_title", &card, "Restart?", {0, 236}, {520, 70}, 44);
  title.get<platform::text_label>()->outline = 3.0f;
  ui::label(s, "restart_question_text", &card, "This match will be lost", {0, 110}, {520, 56}, 32,
            ink);
  auto& yes = ui::button(s, "restart_confirm_button", &card, "btn_red", {0, -20}, {360, 104},
                         "Restart", 36);
  auto& no = ui::button(s, "restart_keep_playing_button", &card, "btn_green", {0, -150}, {360, 104},
                        "Keep playing", 36);
  // `q` refers to the component in the scene, not to a local, so the capture outlives this call.
  yes.on_click([&q] { q.restart_btn_clicked(); });
  no.on_click([&q] { q.keep_playing_btn_clicked(); });
  q.panel = &root;
  root.set_active(false);
  return q;
}

}  // namespace ludo
