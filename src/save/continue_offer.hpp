#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/component.hpp"
#include "save/saved_match.hpp"

namespace platform {
class progress_bar;
class text_label;
}  // namespace platform

namespace ludo {

// The saved match on the screens that start matches. On the launcher it shows the Continue
// button with a line saying which match it is; wherever a new match is started it asks
// first, when starting would replace a saved match: continue that one, or discard it and
// start the new one.
class continue_offer : public platform::component {
 public:
  // Set with the scene: the Continue button (none on the setup screen) and its line.
  platform::object* continue_obj = nullptr;
  platform::text_label* continue_line = nullptr;
  // Set with the scene: the question and the line in it naming the saved match.
  platform::object* prompt_panel = nullptr;
  platform::text_label* prompt_line = nullptr;
  // Set with the scene: the loading screen a resume shows, if the screen has one.
  platform::object* loading_screen = nullptr;
  platform::progress_bar* slider = nullptr;
  // Set with the scene: objects that move to make room for the Continue button while it is
  // shown, with the places they move to.
  struct room {
    platform::object* obj;
    glm::vec2 position;
    glm::vec2 size;
  };
  std::vector<room> make_room;
  // Set with the scene: the flags by which the screen's own back-key handler leaves the back
  // key to the question while it is shown.
  std::vector<bool*> take_back_key_from;

  bool is_offered = false;
  bool is_prompt_showing = false;
  std::string line;

  // Reads the save: shows the Continue button for a usable one (and makes room for it).
  void start() override;
  // The back key closes the question. Runs after the screen's own handler, which leaves that
  // press alone while the question shows.
  void update() override;
  int execution_order() const override { return 1000; }
  const char* record_name() const override { return "continue_offer"; }
  void write_record(platform::record_writer& w) const override;

  void continue_btn_clicked();
  // Runs start_new at once when no match is saved; otherwise asks first. While may_start says
  // that the screen would not start the match yet, the press does nothing, the question
  // included: the screen ignores it without a sign, and a saved match discarded for a match
  // that does not start would be lost for nothing.
  void ask_first(std::function<void()> start_new, std::function<bool()> may_start = {});
  void continue_saved_btn_clicked();
  void discard_saved_btn_clicked();
  void close_prompt_btn_clicked();

 private:
  void resume();
  void show_prompt(bool shown);

  std::optional<saved_match> m_saved;
  std::function<void()> m_start_new;
  std::function<bool()> m_may_start;
  bool m_leaving = false;
};

// What the launcher says about a save, e.g. "2D, 3 players, 14 min ago".
std::string describe_saved_match(const saved_match& m, std::int64_t saved_at, std::int64_t now);

// The pieces, made in drawing order: the component on an object of its own, the Continue
// button among the launcher's buttons, and the question over every panel that can start a
// match (under the loading screen). The scene routes its start buttons through ask_first.
continue_offer& add_continue_offer(platform::scene& s);
void build_continue_button(platform::scene& s, continue_offer& offer);
void build_continue_prompt(platform::scene& s, continue_offer& offer);

}  // namespace ludo
