#include "frontend/options_panel.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>

#include "frontend/bot_level.hpp"
#include "frontend/dice_stats.hpp"
#include "frontend/options.hpp"
#include "platform/engine.hpp"
#include "platform/settings_store.hpp"
#include "platform/ui.hpp"

namespace ludo {

namespace {

// Before the match records (-100) and everything else that reads the back key.
constexpr int first_of_all = -1000;

const char* const colour_words[] = {"Red", "Green", "Yellow", "Blue"};

void set_text(platform::text_label* l, const std::string& text) {
  if (l && l->text != text) l->text = text;
}

std::string percent(double share) {
  char buf[16];
  // Four characters at most, so that the six columns stay apart.
  if (share >= 0.9995)
    std::snprintf(buf, sizeof buf, "100%%");
  else
    std::snprintf(buf, sizeof buf, "%.1f%%", share * 100.0);
  return buf;
}

// Five characters at most, as the rolls column holds no more: 12345 reads "12.3k", and the
// largest a device can count (six faces at the largest stored count) "12.9B".
std::string roll_count(std::int64_t n) {
  if (n < 10000) return std::to_string(n);
  const char* units[] = {"k", "M", "B"};
  double v = static_cast<double>(n);
  std::size_t u = 0;
  for (v /= 1000.0; v >= 999.5 && u + 1 < std::size(units); ++u) v /= 1000.0;
  char buf[16];
  std::snprintf(buf, sizeof buf, v < 99.95 ? "%.1f%s" : "%.0f%s", v, units[u]);
  return buf;
}

std::string picked_phrase(int picked) {
  return picked == 1 ? "1 picked after a video" : std::to_string(picked) + " picked after a video";
}

}  // namespace

void options_panel::start() {
  m_stats = find<dice_stats>();
  eng().set_sound_on(options::sound_on(eng()));
}

int options_panel::execution_order() const { return first_of_all; }

bool options_panel::is_open() const { return panel && panel->active_self(); }
bool options_panel::stats_open() const {
  return is_open() && stats_panel && stats_panel->active_self();
}

void options_panel::update() {
  // Read every frame, so that sounds stop at once whoever wrote the setting.
  eng().set_sound_on(options::sound_on(eng()));
  if (!is_open()) return;
  if (input().back_pressed) {
    eng().consume_back();
    if (stats_open())
      close_stats();
    else
      close();
    return;
  }
  show_switches();
  if (stats_open()) show_stats();
}

void options_panel::open() {
  if (!panel) return;
  if (stats_panel) stats_panel->set_active(false);
  panel->set_active(true);
  // Over everything the scene has, the banner strip included.
  panel->bring_to_front();
  show_switches();
  if (bots) bots->refresh();
  click();
}

void options_panel::close() {
  if (stats_panel) stats_panel->set_active(false);
  if (panel) panel->set_active(false);
  click();
}

void options_panel::open_stats() {
  if (!stats_panel || !is_open()) return;
  stats_panel->set_active(true);
  m_shown_version = std::numeric_limits<std::uint64_t>::max();
  show_stats();
  click();
}

void options_panel::close_stats() {
  if (stats_panel) stats_panel->set_active(false);
  click();
}

void options_panel::flip(const char* key, bool now_on) {
  settings().set_int(key, now_on ? 0 : 1);
  show_switches();
}

void options_panel::toggle_sound() {
  const bool was_on = options::sound_on(eng());
  flip(options::sound_on_key, was_on);
  eng().set_sound_on(!was_on);
  // Turned on, the click is the first sound heard again.
  click();
}

void options_panel::toggle_fast() {
  flip(options::fast_moves_key, options::fast_moves(eng()));
  click();
}

void options_panel::toggle_marks() {
  flip(options::colour_marks_key, options::colour_marks(eng()));
  click();
}

void options_panel::click() { eng().play_sound("button_click"); }

void options_panel::show_switches() {
  const auto show = [](toggle_parts& t, bool on) {
    if (t.look) t.look->sprite = on ? "toggle_on" : "toggle_off";
    set_text(t.state, on ? "On" : "Off");
  };
  show(sound, options::sound_on(eng()));
  show(fast, options::fast_moves(eng()));
  show(marks, options::colour_marks(eng()));
}

void options_panel::show_stats() {
  // The device's figures change only with a roll, so a roll's version says when to look.
  const std::uint64_t version = m_stats ? m_stats->version() : 0;
  if (version == m_shown_version) return;
  m_shown_version = version;

  int seats_shown = 0;
  int match_picked = 0;
  int match_forced = 0;
  for (int s = 0; s < 4; ++s) {
    row_parts& r = match_rows[static_cast<std::size_t>(s)];
    const roll_counts* c = m_stats ? &m_stats->match(s) : nullptr;
    const bool shown = c && c->total() > 0;
    if (r.row) r.row->set_active(shown);
    if (!shown) continue;
    // Rows follow one another from the top, whichever seats have rolled.
    if (r.row && match_rows[0].row) {
      glm::vec3 p = match_rows[0].row->local_position;
      p.y -= 44.0f * static_cast<float>(seats_shown);
      r.row->local_position = p;
    }
    ++seats_shown;
    match_picked += c->picked;
    match_forced += c->forced;
    const int colour = m_stats->seat_colour[static_cast<std::size_t>(s)] & 3;
    static const char* const pawns[] = {"pawn_red", "pawn_green", "pawn_yellow", "pawn_blue"};
    if (r.chip) r.chip->sprite = pawns[colour];
    set_text(r.name, std::string(colour_words[colour]) +
                         (m_stats->kind_of(s) == seat_kind::bot ? " bot" : ""));
    for (int f = 0; f < 6; ++f)
      set_text(r.cells[static_cast<std::size_t>(f)],
               std::to_string(c->faces[static_cast<std::size_t>(f)]));
    set_text(r.cells[6], roll_count(c->total()));
  }
  if (!m_stats)
    set_text(match_note, "No match is being played.");
  else if (seats_shown == 0)
    set_text(match_note, "No rolls yet in this match.");
  else if (match_picked > 0)
    set_text(match_note, "Counts include " + picked_phrase(match_picked) + ".");
  else
    set_text(match_note, "Every roll counted; none picked after a video.");

  // The device's figures come from the settings store, with or without a match.
  const std::array<seat_kind, 2> kinds = {seat_kind::human, seat_kind::bot};
  int human_picked = 0;
  int device_forced = 0;
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    const roll_counts c =
        m_stats ? m_stats->device(kinds[k]) : dice_stats::stored_device(eng(), kinds[k]);
    if (kinds[k] == seat_kind::human) human_picked = c.picked;
    device_forced += c.forced;
    row_parts& r = device_rows[k];
    for (int f = 1; f <= 6; ++f)
      set_text(r.cells[static_cast<std::size_t>(f - 1)], c.total() > 0 ? percent(c.share(f)) : "-");
    set_text(r.cells[6], roll_count(c.total()));
  }
  set_text(device_note, human_picked > 0
                            ? "Human rolls include " + picked_phrase(human_picked) + "."
                            : "No roll here was picked after a video.");

  // The 3D dice gives a six after five rolls without one, so its sixes run well above a
  // fair die's; the line says so, and how many were given.
  const int forced = in_3d_match ? match_forced : device_forced;
  if (forced_note) {
    forced_note->game_object().set_active(in_3d_match || forced > 0);
    set_text(forced_note, "3D dice: a six comes at least every sixth roll; " +
                              std::to_string(forced) + " forced");
  }
}

void options_panel::write_record(platform::record_writer& w) const {
  platform::engine& e = eng();
  w.field("sound_on", options::sound_on(e) ? 1 : 0);
  w.field("fast_moves", options::fast_moves(e) ? 1 : 0);
  w.field("colour_marks", options::colour_marks(e) ? 1 : 0);
  w.field("open", stats_open() ? "stats" : is_open() ? "options" : "closed");
}

}  // namespace ludo
