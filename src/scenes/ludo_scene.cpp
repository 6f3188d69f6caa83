#include "scenes/ludo_scene.hpp"

#include <array>
#include <string>
#include <vector>

#include "board/Dice.hpp"
#include "board/avatar_rule.hpp"
#include "board/dice_controller.hpp"
#include "board/game_controller.hpp"
#include "board/game_variables.hpp"
#include "board/path.hpp"
#include "board/player_animation_controller.hpp"
#include "board/players_controller.hpp"
#include "board/set_player.hpp"
#include "board/winner.hpp"
#include "board/winner_UI.hpp"
#include "frontend/outcome_caption.hpp"
#include "menus/avatar_img.hpp"
#include "menus/pause_menu.hpp"
#include "platform/engine.hpp"
#include "platform/settings_store.hpp"
#include "save/saved_match_keeper.hpp"
#include "scenes/ludo_dice_roll.hpp"
#include "scenes/ludo_menus.hpp"
#include "scenes/options_ui.hpp"
#include "scenes/ui_kit.hpp"

namespace ludo {

namespace ludo_layout {

namespace {

struct grid {
  int col;
  int row;
};

// The main track in clockwise order from seat 0's start square, as (column, row) of the
// 15 x 15 grid counted from the bottom left. Element c - 1 is cube c.
constexpr std::array<grid, 52> track = {{
    {6, 1},  {6, 2},  {6, 3},  {6, 4},  {6, 5},  {5, 6},  {4, 6},  {3, 6},  {2, 6},
    {1, 6},  {0, 6},  {0, 7},  {0, 8},  {1, 8},  {2, 8},  {3, 8},  {4, 8},  {5, 8},
    {6, 9},  {6, 10}, {6, 11}, {6, 12}, {6, 13}, {6, 14}, {7, 14}, {8, 14}, {8, 13},
    {8, 12}, {8, 11}, {8, 10}, {8, 9},  {9, 8},  {10, 8}, {11, 8}, {12, 8}, {13, 8},
    {14, 8}, {14, 7}, {14, 6}, {13, 6}, {12, 6}, {11, 6}, {10, 6}, {9, 6},  {8, 5},
    {8, 4},  {8, 3},  {8, 2},  {8, 1},  {8, 0},  {7, 0},  {6, 0},
}};

// The four yard spots of each seat, in pawn order, in half squares so that the spots
// between grid lines stay exact.
// clang-format off
constexpr std::array<std::array<int, 2>, 16> yard_half_squares = {{
    {3, 7},   {7, 7},   {3, 3},   {7, 3},    // seat 0, bottom left
    {7, 25},  {7, 21},  {3, 25},  {3, 21},   // seat 1, top left
    {25, 21}, {21, 21}, {25, 25}, {21, 25},  // seat 2, top right
    {21, 3},  {21, 7},  {25, 3},  {25, 7},   // seat 3, bottom right
}};
// clang-format on

glm::vec2 at(float col, float row) { return {(col - 7.0f) * square, (row - 7.0f) * square}; }

}  // namespace

glm::vec2 cube_offset(int cube) {
  if (cube >= 1 && cube <= 52) {
    const grid g = track[static_cast<std::size_t>(cube - 1)];
    return at(static_cast<float>(g.col), static_cast<float>(g.row));
  }
  if (cube < 53 || cube > 76) return {0.0f, 0.0f};
  // Each home column runs from the seat's entry square towards the centre, and its home
  // cube is the square next to the centre.
  const int seat = (cube - 53) / 6;
  const float k = static_cast<float>((cube - 53) % 6);
  switch (seat) {
    case 0:
      return at(7.0f, 1.0f + k);
    case 1:
      return at(1.0f + k, 7.0f);
    case 2:
      return at(7.0f, 13.0f - k);
    default:
      return at(13.0f - k, 7.0f);
  }
}

glm::vec2 yard_offset(int pawn) {
  if (pawn < 0 || pawn > 15) return {0.0f, 0.0f};
  const auto& h = yard_half_squares[static_cast<std::size_t>(pawn)];
  return at(static_cast<float>(h[0]) / 2.0f, static_cast<float>(h[1]) / 2.0f);
}

namespace {
constexpr float seat_row_bottom = 150.0f;
constexpr float seat_row_top = 1050.0f;
bool top_seat(int seat) { return seat == 1 || seat == 2; }
bool left_seat(int seat) { return seat == 0 || seat == 1; }
}  // namespace

glm::vec2 dice_position(int seat) {
  return {left_seat(seat) ? 204.0f : 516.0f, top_seat(seat) ? seat_row_top : seat_row_bottom};
}

glm::vec2 avatar_position(int seat) {
  return {left_seat(seat) ? 72.0f : 648.0f, top_seat(seat) ? seat_row_top : seat_row_bottom};
}

}  // namespace ludo_layout

namespace {

using platform::object;
using namespace ludo_layout;

const glm::vec4 ink{0x26 / 255.0f, 0x32 / 255.0f, 0x38 / 255.0f, 1.0f};

std::string numbered(const std::string& name, int n) { return name + std::to_string(n); }

// The colour that a seat's own pieces (arrow, dice tile) take. The components read the
// stored choice themselves; the scene needs it only to pick these pictures.
int stored_color(platform::scene& s) {
  const int c = s.eng().settings().get_int("my_color", 0);
  return c >= 0 && c <= 3 ? c : 0;
}

object& hidden(object& o) {
  o.set_active(false);
  return o;
}

// An avatar in the four colour frames, all hidden; the avatar rule shows one and gives it
// the bot or the human picture. Each frame carries its picture on a child, drawn over it.
std::vector<object*> avatar_frames(platform::scene& s, const std::string& name, object& parent,
                                   glm::vec2 pos, float scale) {
  std::vector<object*> frames;
  for (int c = 0; c < 4; ++c) {
    object& frame =
        hidden(ui::picture(s, numbered(name + "_frame", c), &parent,
                           std::string("avatar_frame_") + ui::colour_names[c], pos, {112, 112}));
    frame.local_scale = {scale, scale, 1.0f};
    ui::picture(s, numbered(name + "_picture", c), &frame, "avatar_human", {0, 1}, {96, 96});
    frames.push_back(&frame);
  }
  return frames;
}

struct seat_pieces {
  std::vector<object*> dice, dice_bg, arrows, avatars;
};

seat_pieces build_seats(platform::scene& s, int my_color) {
  seat_pieces out;
  object& seats = ui::group(s, "seats", nullptr);
  for (int seat = 0; seat < 4; ++seat) {
    const std::string colour =
        ui::colour_names[static_cast<std::size_t>(seat_color(seat, my_color))];
    const glm::vec2 dice_at = dice_position(seat);

    object& tile =
        ui::picture(s, numbered("dice_bg", seat), &seats, "dice_bg_" + colour, dice_at, {120, 120});
    // A faint dice marks the tile as the seat's dice place while another seat is on turn.
    ui::picture(s, numbered("dice_bg", seat) + "_mark", &tile, "dice_6", {0, -2}, {80, 80})
        .get<platform::image>()
        ->color.a = 0.3f;
    out.dice_bg.push_back(&tile);

    object& avatar =
        ui::group(s, numbered("avatar", seat), &seats, avatar_position(seat), {112, 112});
    auto& a = avatar.add<avatar_img>();
    a.avatar_img_obj = avatar_frames(s, numbered("avatar", seat), avatar, {0, 0}, 1.0f);
    a.avatar_num = seat;
    out.avatars.push_back(&avatar);

    // The whole tile takes the tap, not only the dice picture on it.
    object& dice = ui::group(s, numbered("dice", seat), &seats, dice_at, {120, 120});
    dice.add<platform::button>();
    auto& d = dice.add<Dice>();
    for (int v = 0; v <= 6; ++v) {
      // The dice picture is drawn a little high in its box to leave room for its shadow.
      object& face = ui::picture(s, numbered(dice.name() + "_face", v), &dice, numbered("dice_", v),
                                 {0, -2}, {80, 80});
      if (v != 0) face.set_active(false);
      d.dice_value_obj.push_back(&face);
    }
    object& rolling =
        hidden(ui::picture(s, dice.name() + "_rolling", &dice, "dice_roll_1", {0, -2}, {80, 80}));
    rolling.add<ludo_dice_roll>().frames = {"dice_roll_1", "dice_roll_2", "dice_roll_3",
                                            "dice_roll_4"};
    d.dice_anim_obj = &rolling;
    d.dice_num = seat;
    d.dice_roll_audio = &ui::sound(s, dice.name() + "_sound", &dice, "dice_roll");
    out.dice.push_back(&dice);

    // The arrow sits on the far side of the tile from the board and points at it.
    const bool top = seat == 1 || seat == 2;
    object& arrow = hidden(ui::picture(s, numbered("arrow", seat), &seats, "arrow_" + colour,
                                       dice_at + glm::vec2(0, top ? 96.0f : -104.0f), {64, 64}));
    arrow.set_rotation_z(top ? 0.0f : 180.0f);
    out.arrows.push_back(&arrow);
  }
  return out;
}

struct pawn_pieces {
  std::vector<object*> pawns;
  std::vector<platform::button*> buttons;
};

pawn_pieces build_pawns(platform::scene& s) {
  pawn_pieces out;
  object& pawns = ui::group(s, "pawns", nullptr, board_centre);
  for (int p = 0; p < 16; ++p) {
    const std::string name = numbered("pawn", p);
    object& pawn = ui::group(s, name, &pawns, yard_offset(p), {40, 48});
    out.buttons.push_back(&pawn.add<platform::button>());
    auto& anim = pawn.add<player_animation_controller>();

    object& ring = ui::group(s, name + "_ring", &pawn);
    // The star peeks out behind the body; full size it would bristle around every pawn.
    object& star = ui::group(s, name + "_star", &pawn, {0, 6});
    star.local_scale = {0.85f, 0.85f, 1.0f};
    for (int c = 0; c < 4; ++c) {
      const std::string colour = ui::colour_names[static_cast<std::size_t>(c)];
      anim.ring_color.push_back(&hidden(
          ui::picture(s, numbered(name + "_ring", c), &ring, "ring_" + colour, {0, 0}, {64, 64})));
      anim.star_color.push_back(&hidden(
          ui::picture(s, numbered(name + "_star", c), &star, "star_" + colour, {0, 0}, {56, 56})));
    }
    for (int c = 0; c < 4; ++c) {
      // The body is raised so that its base stands on the square's centre; it takes the
      // taps for its pawn's control.
      anim.main_color.push_back(
          &hidden(ui::picture(s, numbered(name + "_body", c), &pawn,
                              std::string("pawn_") + ui::colour_names[static_cast<std::size_t>(c)],
                              {0, 8}, {40, 48}, true)));
    }
    ring.set_active(false);
    anim.star_obj = &star;
    anim.ring_obj = &ring;
    anim.mycolor = p / 4;
    anim.player_number = p;
    out.pawns.push_back(&pawn);
  }
  return out;
}

std::vector<object*> build_rank_badges(platform::scene& s) {
  std::vector<object*> badges;
  object& layer = ui::group(s, "rank_badges", nullptr, board_centre);
  for (int seat = 0; seat < 4; ++seat) {
    // A finished seat's pawns leave its yard; its badge takes their place there.
    glm::vec2 yard{0, 0};
    for (int k = 0; k < 4; ++k) yard += yard_offset(4 * seat + k) / 4.0f;
    for (int rank = 1; rank <= 4; ++rank) {
      object& b = hidden(ui::picture(s, numbered("rank_badge", 4 * seat + rank - 1), &layer,
                                     numbered("rank_", rank), yard, {64, 64}));
      b.local_scale = {2.0f, 2.0f, 1.0f};
      badges.push_back(&b);
    }
  }
  return badges;
}

object& build_winner_panel(platform::scene& s) {
  object& panel = ui::group(s, "winner_panel", nullptr, ui::screen_centre, ui::screen_size);
  ui::cover(s, "winner_cover", &panel, 1.0f);
  object& card = ui::picture(s, "winner_card", &panel, "panel_winner", {0, 0}, {640, 920}, true);
  auto& title = ui::label(s, "winner_title", &card, "Game Over", {0, 392}, {600, 100}, 54);
  title.get<platform::text_label>()->outline = 3.0f;
  ui::picture(s, "winner_trophy", &card, "trophy", {0, 258}, {160, 160}).local_scale = {0.8f, 0.8f,
                                                                                        1.0f};

  for (int seat = 0; seat < 4; ++seat) {
    const std::string name = numbered("winner_row", seat);
    object& row = ui::picture(s, name, &card, "winner_row",
                              {0, 124.0f - 122.0f * static_cast<float>(seat)}, {520, 112});
    auto& w = row.add<winner_UI>();
    w.avatar_img_obj = avatar_frames(s, name + "_avatar", row, {-194, 0}, 0.82f);
    w.avatar_num = seat;
    auto& who = ui::label(s, name + "_name", &row, numbered("Player ", seat + 1), {-50, 0},
                          {180, 50}, 30, ink);
    who.get<platform::text_label>()->align = platform::text_align::left;
    w.rank_txt = ui::label(s, name + "_rank", &row, "0", {104, 0}, {80, 80}, 56, ink)
                     .get<platform::text_label>();
    for (int k = 0; k < 5; ++k) {
      object& icon =
          hidden(ui::picture(s, numbered(name + "_icon", k), &row,
                             k < 4 ? numbered("rank_", k + 1) : "rank_none", {190, 0}, {64, 64}));
      icon.local_scale = {1.2f, 1.2f, 1.0f};
      w.icon_img_obj.push_back(&icon);
    }
    w.overlap_obj = &hidden(ui::picture(s, name + "_cover", &row, "row_cover", {0, 0}, {520, 112}));
  }
  ui::button(s, "winner_home_button", &card, "winner_home", {-110, -376}, {120, 120});
  ui::button(s, "winner_replay_button", &card, "winner_replay", {110, -376}, {120, 120});
  panel.set_active(false);
  return panel;
}

}  // namespace

void build_ludo_scene(platform::scene& s) {
  const int my_color = stored_color(s);

  ui::picture(s, "background", nullptr, "bg_match", ui::screen_centre, ui::screen_size);
  // The board picture alone turns with the colour choice; the squares, yards and pawns are
  // separate layers at the same centre, so they keep their screen places.
  object& board = ui::picture(s, "board", nullptr, "board", board_centre, {720, 720});
  object& squares = ui::group(s, "board_squares", nullptr, board_centre);
  std::vector<object*> cubes;
  for (int c = 1; c <= 76; ++c)
    cubes.push_back(&ui::group(s, numbered("cube", c), &squares, cube_offset(c), {48, 48}));
  std::vector<object*> yards;
  for (int p = 0; p < 16; ++p)
    yards.push_back(&ui::group(s, numbered("yard", p), &squares, yard_offset(p), {48, 48}));

  const seat_pieces seats = build_seats(s, my_color);
  const pawn_pieces pawns = build_pawns(s);
  const std::vector<object*> badges = build_rank_badges(s);

  // What a roll came to, for a moment over the middle of the board, where no pawn rests but
  // at home; it takes no taps, so the pawns under it can still be chosen.
  object& toast = ui::picture(s, "outcome_toast", nullptr, "message_box", board_centre, {470, 100});
  object& toast_text = ui::label(s, "outcome_toast_text", &toast, "", {0, 0}, {450, 70}, 38);
  toast_text.get<platform::text_label>()->outline = 3.0f;
  auto& caption = s.create("outcome_caption").add<outcome_caption>();
  caption.shown_obj = &toast;
  caption.text = toast_text.get<platform::text_label>();

  auto& pause_btn = ui::button(s, "pause_button", nullptr, "btn_pause", {360, 1050}, {96, 96});
  auto& resume_btn = ui::button(s, "resume_button", nullptr, "btn_play", {360, 1050}, {96, 96});
  resume_btn.game_object().set_active(false);

  auto& step_sound = ui::sound(s, "pawn_step_sound", nullptr, "pawn_step");
  auto& capture_sound = ui::sound(s, "pawn_capture_sound", nullptr, "pawn_capture");
  auto& home_sound = ui::sound(s, "pawn_home_sound", nullptr, "pawn_home");

  object& winner_panel = build_winner_panel(s);

  // The match components, one object each.
  s.create("game_variables").add<game_variables>();
  s.create("game_controller").add<game_controller>();

  auto& pm = s.create("pause_menu").add<pause_menu>();
  pm.pause_menu_btn_obj = &pause_btn.game_object();
  pm.resume_menu_btn_obj = &resume_btn.game_object();

  auto& mover = s.create("path").add<path>();
  mover.path_obj = cubes;
  mover.player_obj = pawns.pawns;
  mover.home_location = yards;
  mover.player_move_audio = &step_sound;
  mover.player_kill_audio = &capture_sound;
  mover.player_safe_or_home_audio = &home_sound;

  auto& chooser = s.create("players_controller").add<players_controller>();
  chooser.player_btn = pawns.buttons;
  chooser.player_obj = pawns.pawns;
  for (int p = 0; p < 16; ++p)
    pawns.buttons[static_cast<std::size_t>(p)]->on_click(
        [&chooser, p] { chooser.player_clicked(p); });

  auto& hand_over = s.create("dice_controller").add<dice_controller>();
  hand_over.dice_obj = seats.dice;
  hand_over.arrow_obj = seats.arrows;

  auto& orientation = s.create("set_player").add<set_player>();
  orientation.board_img = &board;
  orientation.player_obj = pawns.pawns;
  orientation.dice_obj = seats.dice;
  orientation.dice_background_obj = seats.dice_bg;
  orientation.avatar_obj = seats.avatars;

  auto& result = s.create("winner").add<winner>();
  result.pause_menu_btn_obj = &pause_btn.game_object();
  result.resume_menu_btn_obj = &resume_btn.game_object();
  result.rank_ui_obj = badges;
  result.player_obj = pawns.pawns;
  result.arrow_obj = seats.arrows;
  result.dice_obj = seats.dice;
  result.dice_bgr_obj = seats.dice_bg;
  result.avater_obj = seats.avatars;
  result.winner_ui_panel = &winner_panel;

  build_ludo_menus(s, {&pause_btn.game_object(), &resume_btn.game_object(), &winner_panel,
                       seats.dice, seats.dice_bg, pawns.pawns});
  add_ludo_options(s, my_color);
  s.create("saved_match_keeper").add<saved_match_keeper>();
}

}  // namespace ludo
