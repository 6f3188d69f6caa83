/*
 * Stores bot strength under one settings key per seat and lets three buttons change it. A tap
 * writes all four keys, calls on_chosen if it is set, then has each bot_level_choice of the
 * current scene read seat 2's key back and redraw, so the settings hold the truth and `level` is
 * only a copy.
 */
#include "frontend/bot_level.hpp"

#include <cstdint>
#include <string>

#include "frontend/match_setup.hpp"
#include "frontend/options.hpp"
#include "platform/engine.hpp"
#include "platform/record.hpp"

namespace ludo {

namespace bots {

std::string_view level_key(int seat) {
  static const std::string keys[] = {"bot_level1", "bot_level2", "bot_level3", "bot_level4"};
  // A seat outside 0 to 3 falls back to the first key, so seat 7 gives "bot_level1". The view
  // stays valid because the strings are static.
  return keys[seat >= 0 && seat < 4 ? seat : 0];
}

int read_level(platform::engine& e, int seat) {
  const std::string_view key = level_key(seat);
  const std::int32_t v = e.settings().get_int(key, level_default);
  if (v == easy || v == normal || v == hard) return v;
  if (options::first_report(key, v))
    e.log("setting \"" + std::string(key) + "\" is " + std::to_string(v) +
          ", not 0, 1 or 2; using 1 (Normal)");
  return level_default;
}

void write_level_for_all(platform::engine& e, int level) {
  const int v = level == easy || level == hard ? level : normal;
  for (int seat = 0; seat < 4; ++seat) e.settings().set_int(level_key(seat), v);
}

const char* level_name(int level) {
  if (level == easy) return "Easy";
  if (level == hard) return "Hard";
  return "Normal";
}

}  // namespace bots

void bot_level_choice::start() { refresh(); }

void bot_level_choice::refresh() {
  level = bots::read_level(eng(), bots::shown_seat);
  show();
}

void bot_level_choice::level_btn_clicked(int chosen) {
  if (chosen != bots::easy && chosen != bots::normal && chosen != bots::hard) return;
  // Must come before the refresh loop: refresh reads the level from the settings, not from
  // `chosen`.
  bots::write_level_for_all(eng(), chosen);
  if (on_chosen) on_chosen(chosen);
  // Another Bots choice of the same screen (the launcher's and its options') shows the new
  // level as well.
  for (bot_level_choice* c : eng().current_scene().find_all<bot_level_choice>()) c->refresh();
}

void bot_level_choice::show() {
  highlight_choice(level_btn_img, level_btn_selected_img, level, highlight_img, normal_img);
}

void bot_level_choice::write_record(platform::record_writer& w) const {
  w.field("level", level);
  w.field("level_name", std::string(bots::level_name(level)));
}

}  // namespace ludo
