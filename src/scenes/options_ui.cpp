#include "scenes/options_ui.hpp"

#include <string>

#include "board/avatar_rule.hpp"
#include "board/game_variables.hpp"
#include "frontend/bot_level.hpp"
#include "frontend/colour_marks.hpp"
#include "frontend/dice_stats.hpp"
#include "frontend/options_panel.hpp"
#include "platform/engine.hpp"
#include "scenes/bot_level_ui.hpp"
#include "scenes/ui_kit.hpp"

namespace ludo {

namespace {

using platform::object;

constexpr glm::vec4 ink{0x26 / 255.0f, 0x32 / 255.0f, 0x38 / 255.0f, 1.0f};
constexpr glm::vec4 soft_ink{0x26 / 255.0f, 0x32 / 255.0f, 0x38 / 255.0f, 0.75f};
constexpr glm::vec4 white{1.0f};

platform::text_label& text_of(object& o) { return *o.get<platform::text_label>(); }

platform::text_label& line(platform::scene& s, const std::string& name, object* parent,
                           const std::string& text, glm::vec2 pos, glm::vec2 size, float font,
                           glm::vec4 colour = ink, bool bold = true,
                           platform::text_align align = platform::text_align::center) {
  auto& l = text_of(ui::label(s, name, parent, text, pos, size, font, colour));
  l.bold = bold;
  l.align = align;
  return l;
}

void title(platform::scene& s, const std::string& name, object* card, const std::string& text,
           float y) {
  text_of(ui::label(s, name, card, text, {0, y}, {500, 64}, 44, white)).outline = 2.0f;
}

// One switch row: the option's name and what it does on the left, the switch on the right.
options_panel::toggle_parts switch_row(platform::scene& s, object& card, const std::string& name,
                                       const std::string& caption, const std::string& hint, float y,
                                       options_panel& panel, void (options_panel::*flip)()) {
  line(s, name + "_caption", &card, caption, {-90, y + 20}, {380, 46}, 34, ink, true,
       platform::text_align::left);
  line(s, name + "_hint", &card, hint, {-90, y - 22}, {380, 34}, 22, soft_ink, false,
       platform::text_align::left);
  auto& b = ui::button(s, name, &card, "toggle_off", {196, y}, {132, 72});
  b.on_click([&panel, flip] { (panel.*flip)(); });
  options_panel::toggle_parts t;
  t.look = b.game_object().get<platform::image>();
  t.state = &line(s, name + "_state", &b.game_object(), "Off", {0, -52}, {120, 30}, 22, ink);
  return t;
}

// Columns of the statistics tables: the name, six faces, the rolls in all.
constexpr float name_x = -318.0f;
constexpr float face_x0 = -104.0f;
constexpr float face_dx = 68.0f;
constexpr float total_x = 296.0f;
float face_x(int f) { return face_x0 + face_dx * static_cast<float>(f); }

void face_header(platform::scene& s, const std::string& name, object& card, float y) {
  line(s, name + "_who", &card, "", {name_x + 75, y}, {150, 34}, 22, soft_ink, true,
       platform::text_align::left);
  for (int f = 0; f < 6; ++f)
    ui::picture(s, name + "_face" + std::to_string(f + 1), &card, "dice_" + std::to_string(f + 1),
                {face_x(f), y}, {42, 42});
  line(s, name + "_rolls", &card, "Rolls", {total_x, y}, {70, 34}, 20, soft_ink);
}

options_panel::row_parts figures_row(platform::scene& s, const std::string& name, object& card,
                                     float y, float font) {
  options_panel::row_parts r;
  r.row = &ui::group(s, name, &card, {0, y});
  r.name = &line(s, name + "_name", r.row, "", {name_x + 80, 0}, {160, 38}, 24, ink, true,
                 platform::text_align::left);
  for (int c = 0; c < 7; ++c) {
    const float x = c < 6 ? face_x(c) : total_x;
    r.cells[static_cast<std::size_t>(c)] =
        &line(s, name + "_cell" + std::to_string(c), r.row, "0", {x, 0},
              {c < 6 ? 68.0f : 70.0f, 38}, font, ink, c == 6);
  }
  return r;
}

void build_stats_panel(platform::scene& s, object& root, options_panel& panel) {
  object& stats = ui::group(s, "stats_panel", &root);
  ui::cover(s, "stats_cover", &stats, 0.6f);
  object& card =
      ui::picture(s, "stats_card", &stats, "panel", ui::screen_centre, {700, 1000}, true);
  title(s, "stats_title", &card, "Dice statistics", 448);
  auto& close = ui::button(s, "stats_close_button", &card, "btn_close", {282, 448}, {84, 84});
  close.on_click([&panel] { panel.close_stats(); });

  line(s, "stats_match_heading", &card, "This match", {0, 332}, {600, 44}, 32);
  face_header(s, "stats_match_header", card, 284);
  for (int seat = 0; seat < 4; ++seat) {
    auto r = figures_row(s, "stats_seat" + std::to_string(seat), card, 240, 26);
    // The pawn before the name; the name moves over to make room for it.
    r.chip = ui::picture(s, "stats_seat" + std::to_string(seat) + "_pawn", r.row, "pawn_red",
                         {name_x + 14, 2}, {26, 31})
                 .get<platform::image>();
    r.name->game_object().local_position.x += 34.0f;
    panel.match_rows[static_cast<std::size_t>(seat)] = r;
  }
  panel.match_note =
      &line(s, "stats_match_note", &card, "", {0, 62}, {640, 32}, 22, soft_ink, false);

  line(s, "stats_device_heading", &card, "All matches on this device", {0, 4}, {640, 44}, 32);
  face_header(s, "stats_device_header", card, -48);
  const char* kinds[] = {"Human", "Bot"};
  for (int k = 0; k < 2; ++k) {
    auto r = figures_row(s, std::string("stats_") + (k == 0 ? "human" : "bot"), card,
                         -96.0f - 46.0f * static_cast<float>(k), 20);
    r.name->text = kinds[k];
    panel.device_rows[static_cast<std::size_t>(k)] = r;
  }
  // A fair die, for comparison: each face one roll in six.
  auto fair = figures_row(s, "stats_fair", card, -188, 20);
  fair.name->text = "Fair die";
  for (int f = 0; f < 6; ++f) fair.cells[static_cast<std::size_t>(f)]->text = "16.7%";
  fair.cells[6]->text = "";
  for (auto* l : fair.cells) l->color = soft_ink;
  fair.name->color = soft_ink;
  panel.device_note =
      &line(s, "stats_device_note", &card, "", {0, -248}, {640, 32}, 22, soft_ink, false);
  const char* notes[] = {"Every roll counts as it came: the faces the",
                         "game's dice drew and the faces chosen after",
                         "a video, which are also counted as picked."};
  for (int i = 0; i < 3; ++i)
    line(s, "stats_explain" + std::to_string(i), &card, notes[i],
         {0, -318.0f - 34.0f * static_cast<float>(i)}, {640, 32}, 22, soft_ink, false);
  panel.forced_note =
      &line(s, "stats_forced_note", &card, "", {0, -436}, {640, 32}, 22, ink, false);
  stats.set_active(false);
  panel.stats_panel = &stats;
}

}  // namespace

options_panel& build_options_panel(platform::scene& s) {
  // The component stays on an object of its own that is never hidden: it keeps the sound
  // in step with the setting while the panel is closed.
  auto& panel = s.create("options").add<options_panel>();
  object& root = ui::group(s, "options_panel", nullptr);
  ui::cover(s, "options_cover", &root, 0.75f);
  object& card =
      ui::picture(s, "options_card", &root, "panel", ui::screen_centre, {640, 840}, true);
  title(s, "options_title", &card, "Options", 370);
  auto& close = ui::button(s, "options_close_button", &card, "btn_close", {256, 370}, {84, 84});
  close.on_click([&panel] { panel.close(); });

  panel.sound = switch_row(s, card, "sound_toggle", "Sound", "Every sound of the game", 254, panel,
                           &options_panel::toggle_sound);
  panel.fast =
      switch_row(s, card, "fast_toggle", "Fast moves", "Dice, pawns and bots twice as fast", 134,
                 panel, &options_panel::toggle_fast);
  panel.marks = switch_row(s, card, "marks_toggle", "Colour-blind marks", "A shape for each colour",
                           14, panel, &options_panel::toggle_marks);
  // The four shapes, so that the player sees what the marks look like before turning them on.
  const char* marks[] = {"mark_circle", "mark_triangle", "mark_square", "mark_diamond"};
  const char* pawns[] = {"pawn_red", "pawn_green", "pawn_yellow", "pawn_blue"};
  for (int c = 0; c < 4; ++c) {
    object& pawn = ui::picture(s, "options_marks_pawn" + std::to_string(c), &card, pawns[c],
                               {-250.0f + 60.0f * static_cast<float>(c), -48}, {40, 48});
    ui::picture(s, "options_marks_shape" + std::to_string(c), &pawn, marks[c], {0, 10}, {22, 22});
  }

  // How strong the bots play. Outside a match the choice is for the matches to come; a match
  // gives it to its own bots as well and says so on the hint.
  line(s, "options_bots_caption", &card, "Bots", {-90, -110}, {380, 46}, 34, ink, true,
       platform::text_align::left);
  line(s, "options_bots_hint", &card, "How bots play in new matches", {-90, -150}, {380, 34}, 22,
       soft_ink, false, platform::text_align::left);
  panel.bots = &build_bot_level_choice(s, "options_", &card, {0, -210}, {168, 68}, 18, 28);

  auto& stats =
      ui::button(s, "stats_button", &card, "btn_blue", {0, -296}, {420, 88}, "Dice statistics", 34);
  stats.on_click([&panel] { panel.open_stats(); });
  line(s, "options_note", &card, "Kept on this device.", {0, -370}, {560, 32}, 22, soft_ink, false);

  build_stats_panel(s, root, panel);
  panel.panel = &root;
  root.set_active(false);
  return panel;
}

namespace {

// A mark on a 2D piece: drawn over it, taking no taps, hidden until the option is on.
void mark_on(platform::scene& s, std::vector<object*>& marks, object* piece, int colour,
             glm::vec2 at, float size) {
  if (!piece) return;
  object& m = ui::picture(s, piece->name() + "_mark_shape", piece, colour_marks::sprite(colour), at,
                          {size, size});
  m.set_active(false);
  marks.push_back(&m);
}

object* named(platform::scene& s, const std::string& name) { return s.find_object(name); }

}  // namespace

void say_bots_change_now(platform::scene& s) {
  if (object* hint = named(s, "options_bots_hint"))
    if (auto* text = hint->get<platform::text_label>()) text->text = in_match_bots_hint;
}

void add_ludo_options(platform::scene& s, int my_color) {
  auto& stats = s.create("dice_stats").add<dice_stats>();
  for (int seat = 0; seat < 4; ++seat)
    stats.seat_colour[static_cast<std::size_t>(seat)] = seat_color(seat, my_color);

  auto& cm = s.create("colour_marks").add<colour_marks>();
  for (int seat = 0; seat < 4; ++seat) {
    const int colour = seat_color(seat, my_color);
    const std::string n = std::to_string(seat);
    // On the body of each pawn, where the eye looks for its colour.
    for (int k = 0; k < 4; ++k)
      mark_on(s, cm.marks, named(s, "pawn" + std::to_string(4 * seat + k)), colour, {0, 6}, 22);
    // In the middle of the yard, between its four spots.
    mark_on(s, cm.marks, named(s, "yard" + std::to_string(4 * seat)), colour,
            glm::vec2(named(s, "yard" + std::to_string(4 * seat + 3))->local_position) / 2.0f -
                glm::vec2(named(s, "yard" + std::to_string(4 * seat))->local_position) / 2.0f,
            52);
    // On each square of the home column.
    for (int k = 0; k < 5; ++k)
      mark_on(s, cm.marks, named(s, "cube" + std::to_string(53 + 6 * seat + k)), colour, {0, 0},
              22);
    // In the corner of the dice tile and of every avatar frame that shows this colour.
    mark_on(s, cm.marks, named(s, "dice_bg" + n), colour, {40, 40}, 30);
  }
  for (int seat = 0; seat < 4; ++seat)
    for (int c = 0; c < 4; ++c) {
      const std::string frame = "_frame" + std::to_string(c);
      mark_on(s, cm.marks, named(s, "avatar" + std::to_string(seat) + frame), c, {40, -40}, 30);
      mark_on(s, cm.marks, named(s, "winner_row" + std::to_string(seat) + "_avatar" + frame), c,
              {40, -40}, 30);
    }

  options_panel& panel = build_options_panel(s);
  // Every seat takes the level, a human one too: it is how the seat plays if it is handed
  // to the bot later in the match, as a level chosen on the setup screen is.
  if (game_variables* gv = s.find<game_variables>()) {
    panel.bots->on_chosen = [gv](int level) { gv->bot_level.fill(level); };
    say_bots_change_now(s);
  }
  // A round button in the top corner of the pause card, clear of its list of actions.
  if (object* card = named(s, "pause_card")) {
    auto& b = ui::button(s, "pause_options_button", card, "btn_options", {214, 334}, {84, 84});
    b.on_click([&panel] { panel.open(); });
  }
}

}  // namespace ludo
