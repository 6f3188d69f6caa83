/*
 * Turns a stored match into an offer to continue it and guards the start of new matches. The build
 * functions make the widgets and hand them to the component, which start() then fills and shows
 * according to what read_saved_match returns. Presses that begin a match go through ask_first,
 * which either starts at once or parks the callbacks until the question is answered by continuing,
 * discarding or closing. Both ways of continuing end in resume(), which prepares the settings and
 * loads the match's scene. The button handlers hold the component by reference, so it has to
 * outlive the buttons.
 */
#include "save/continue_offer.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "frontend/async_load.hpp"
#include "frontend/scene_names.hpp"
#include "platform/engine.hpp"
#include "platform/record.hpp"
#include "platform/ui.hpp"
#include "save/saved_match_store.hpp"
#include "scenes/ui_kit.hpp"

namespace ludo {

namespace {

constexpr glm::vec4 ink{0x26 / 255.0f, 0x32 / 255.0f, 0x38 / 255.0f, 1.0f};
constexpr glm::vec4 white{1.0f};

// Null is accepted because a screen may lack the object, as the setup screen lacks the Continue
// button.
void show(platform::object* o, bool shown) {
  if (o) o->set_active(shown);
}

// The object must carry a text_label: the pointer is dereferenced unchecked.
platform::text_label& text_of(platform::object& o) { return *o.get<platform::text_label>(); }

// Writes the saved setup to the settings, asks the store for a resume and gives the match's
// scene, whose keeper then puts the saved match back at its first frame.
const char* prepare_resume(platform::engine& e, const saved_match& m) {
  platform::settings_store& settings = e.settings();
  // The next scene's keeper takes this request back at its first frame, and the 2D keeper reads
  // the seat settings in its start(), so all of it must be in place before the scene is loaded.
  e.saved_matches().request_resume(true);
  if (const auto* a = std::get_if<saved_match_2d>(&m)) {
    settings.set_int("my_color", a->my_color);
    for (int s = 0; s < 4; ++s) {
      // Seats count from 0 in the match and from 1 in the keys, so seat 2 is "is_bot3". The
      // setup's bots are written, not the current ones: a seat handed to the bot later comes back
      // through the keeper's restore.
      settings.set_int("is_bot" + std::to_string(s + 1),
                       a->setup_bots[static_cast<std::size_t>(s)] ? 1 : 0);
      settings.set_int("is_player_playing" + std::to_string(s + 1),
                       a->seated[static_cast<std::size_t>(s)] ? 1 : 0);
    }
    return scene_ludo;
  }
  settings.set_int("players", std::get<saved_match_3d>(m).Number_of_players);
  return scene_main;
}

}  // namespace

std::string describe_saved_match(const saved_match& m, std::int64_t saved_at, std::int64_t now) {
  std::string line;
  if (const auto* a = std::get_if<saved_match_2d>(&m)) {
    // Counts the seats taken at setup, so a player who has since finished or been removed is still
    // included.
    const auto seats = std::count(a->seated.begin(), a->seated.end(), true);
    line = "2D, " + std::to_string(seats) + " players";
  } else {
    const int n = std::get<saved_match_3d>(m).Number_of_players;
    line = n == 1 ? std::string("3D, vs Computer") : "3D, " + std::to_string(n) + " players";
  }
  // A clock set back since the save reads as just now rather than as a time to come. Any
  // 64-bit time can stand in the file: the difference is taken without overflowing.
  std::int64_t elapsed = 0;
  // With saved_at = -10 and now at the 64-bit maximum, the difference would overflow; max +
  // saved_at is max - 10, which is below now, so the maximum is used instead.
  if (saved_at < now)
    elapsed = saved_at < 0 && now > std::numeric_limits<std::int64_t>::max() + saved_at
                  ? std::numeric_limits<std::int64_t>::max()
                  : now - saved_at;
  const std::int64_t minutes = elapsed / 60;
  // Divisions round down: 59 seconds is "just now" and 119 minutes "1 h ago". Hours run up to 47,
  // and 2880 minutes gives "2 days ago", so "1 days" cannot appear.
  if (minutes < 1)
    line += ", just now";
  else if (minutes < 60)
    line += ", " + std::to_string(minutes) + " min ago";
  else if (minutes < 48 * 60)
    line += ", " + std::to_string(minutes / 60) + " h ago";
  else
    line += ", " + std::to_string(minutes / (24 * 60)) + " days ago";
  return line;
}

void continue_offer::start() {
  m_saved = read_saved_match(eng());
  is_offered = m_saved.has_value();
  if (is_offered) {
    // Loaded a second time for the save time alone, which the decoded match does not carry.
    const auto stored = eng().saved_matches().load();
    line =
        describe_saved_match(*m_saved, stored ? stored->saved_at : 0, eng().saved_matches().now());
  }
  if (continue_line) continue_line->text = line;
  if (prompt_line) prompt_line->text = line;
  show(continue_obj, is_offered);
  show(prompt_panel, false);
  // The other objects move only when the button really takes up space; otherwise the scene's own
  // layout stays.
  if (!is_offered || !continue_obj) return;
  for (const room& r : make_room) {
    if (!r.obj) continue;
    r.obj->local_position = {r.position, r.obj->local_position.z};
    r.obj->size = r.size;
  }
}

void continue_offer::update() {
  if (is_prompt_showing && input().back_pressed) close_prompt_btn_clicked();
}

void continue_offer::show_prompt(bool shown) {
  // The flag, the panel and the screen's back-key flags change together here; setting one alone
  // would let a back press reach the wrong handler.
  is_prompt_showing = shown;
  show(prompt_panel, shown);
  for (bool* taken : take_back_key_from)
    if (taken) *taken = shown;
}

void continue_offer::continue_btn_clicked() {
  if (is_offered) resume();
}

void continue_offer::ask_first(std::function<void()> start_new, std::function<bool()> may_start) {
  // An empty may_start counts as permission. Once a resume is loading its scene, new starts are
  // ignored.
  if (m_leaving || (may_start && !may_start())) return;
  if (!is_offered) {
    start_new();
    return;
  }
  m_start_new = std::move(start_new);
  m_may_start = std::move(may_start);
  show_prompt(true);
}

void continue_offer::continue_saved_btn_clicked() {
  if (!is_prompt_showing) return;
  show_prompt(false);
  resume();
}

void continue_offer::discard_saved_btn_clicked() {
  if (!is_prompt_showing) return;
  show_prompt(false);
  // Both callbacks are moved out first, so the members are empty whichever way this returns.
  // may_start is asked again because the screen may have changed while the question was open.
  const auto start_new = std::exchange(m_start_new, nullptr);
  const auto may_start = std::exchange(m_may_start, nullptr);
  // The saved match goes only for a new match that really starts now.
  if (!start_new || (may_start && !may_start())) return;
  eng().saved_matches().clear();
  // Cleared before start_new runs, so a callback that comes back through ask_first is not asked
  // again.
  is_offered = false;
  show(continue_obj, false);
  start_new();
}

void continue_offer::close_prompt_btn_clicked() {
  m_start_new = nullptr;
  m_may_start = nullptr;
  show_prompt(false);
}

void continue_offer::resume() {
  // m_leaving is not reset, so a second press during loading cannot start a second load.
  if (m_leaving || !m_saved) return;
  m_leaving = true;
  const char* scene = prepare_resume(eng(), *m_saved);
  // The loading sequence needs both the screen and its bar; with either missing the scene loads
  // without them.
  if (loading_screen && slider)
    start_sequence(AsyncLoad(*this, scene, loading_screen, slider));
  else
    eng().load_scene_async(scene);
}

void continue_offer::write_record(platform::record_writer& w) const {
  w.field("is_offered", is_offered);
  w.field("is_prompt_showing", is_prompt_showing);
  w.field("line", line);
}

continue_offer& add_continue_offer(platform::scene& s) {
  return s.create("continue_offer").add<continue_offer>();
}

void build_continue_button(platform::scene& s, continue_offer& offer) {
  // Two lines on one button: what it does, and which match it brings back.
  auto& b = ui::button(s, "continue_button", nullptr, "btn_green", {360, 862}, {500, 150});
  auto& caption =
      ui::label(s, "continue_button_text", &b.game_object(), "Continue", {0, 22}, {460, 60}, 46);
  text_of(caption).outline = 2.0f;
  auto& what = ui::label(s, "continue_line", &b.game_object(), "", {0, -30}, {460, 36}, 27, white);
  text_of(what).outline = 1.5f;
  b.on_click([&offer] { offer.continue_btn_clicked(); });
  offer.continue_obj = &b.game_object();
  offer.continue_line = &text_of(what);
  // Hidden until start() has found a usable save.
  b.game_object().set_active(false);
}

void build_continue_prompt(platform::scene& s, continue_offer& offer) {
  // Everything hangs under this one root, so show_prompt switches the whole question with a single
  // call.
  auto& root = ui::group(s, "saved_match_prompt", nullptr);
  ui::cover(s, "saved_match_prompt_cover", &root, 0.75f);
  auto& card = ui::picture(s, "saved_match_prompt_card", &root, "panel", ui::screen_centre,
                           {600, 620}, true);
  auto& title = ui::label(s, "saved_match_prompt_title", &card, "Unfinished match", {-24, 254},
                          {440, 64}, 38, white);
  text_of(title).outline = 2.0f;
  auto& close =
      ui::button(s, "saved_match_prompt_close_button", &card, "btn_close", {244, 254}, {80, 80});
  close.on_click([&offer] { offer.close_prompt_btn_clicked(); });
  auto& lead = ui::label(s, "saved_match_prompt_text", &card,
                         "You have a match in progress:", {0, 150}, {560, 42}, 29, ink);
  text_of(lead).bold = false;
  auto& which = ui::label(s, "saved_match_prompt_line", &card, "", {0, 98}, {560, 46}, 33, ink);
  auto& warn = ui::label(s, "saved_match_prompt_warning", &card, "A new match replaces it.",
                         {0, 40}, {560, 42}, 29, ink);
  text_of(warn).bold = false;
  // The two answers sit 122 apart and are 104 high, which leaves a gap of 18 between them.
  auto& keep = ui::button(s, "continue_saved_button", &card, "btn_green", {0, -82}, {420, 104},
                          "Continue it", 38);
  keep.on_click([&offer] { offer.continue_saved_btn_clicked(); });
  auto& discard = ui::button(s, "discard_saved_button", &card, "btn_red", {0, -204}, {420, 104},
                             "Start new match", 36);
  discard.on_click([&offer] { offer.discard_saved_btn_clicked(); });
  offer.prompt_panel = &root;
  offer.prompt_line = &text_of(which);
  root.set_active(false);
}

}  // namespace ludo
