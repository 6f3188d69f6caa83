/*
 * Builds the menus that lie over a 2D match and connects their buttons to the components that act
 * on them. The last function drives the rest: it makes the reward button, then the pause panel,
 * then the three sub-panels inside it, and finally the reward panel and message box. Panels are
 * built once and start hidden; the components receive pointers to them. Creation order matters
 * because it settles what is drawn over what. A pause_menu must already be in the scene, since the
 * builders wire their buttons to it.
 */
#include "scenes/ludo_menus.hpp"

#include <array>
#include <cassert>
#include <string>
#include <utility>
#include <vector>

#include "ads/rewarded_ad.hpp"
#include "frontend/restart_question.hpp"
#include "menus/Remove_player.hpp"
#include "menus/change_player_to_bot.hpp"
#include "menus/change_player_to_bot_UI.hpp"
#include "menus/change_to_player.hpp"
#include "menus/change_to_player_UI.hpp"
#include "menus/pause_menu.hpp"
#include "menus/quit_to_home.hpp"
#include "menus/remove_player_ui.hpp"
#include "menus/seat_level_caption.hpp"
#include "scenes/match_prompts.hpp"
#include "scenes/ui_kit.hpp"

namespace ludo {

namespace {

using platform::object;

// Channels are bytes scaled to the range 0 to 1: 0x26 is 38, so red is about 0.15.
const glm::vec4 ink{0x26 / 255.0f, 0x32 / 255.0f, 0x38 / 255.0f, 1.0f};
// The lighter tone for the small second line of a seat row.
const glm::vec4 soft_ink{0x45 / 255.0f, 0x55 / 255.0f, 0x5c / 255.0f, 1.0f};

// The panels stand a little below the canvas centre, so that the resume button, which
// replaces the pause button above the board, stays clear of them.
constexpr glm::vec2 panel_centre{360.0f, 590.0f};
// Row centres of a sub-panel, from the top, relative to its card.
constexpr std::array<float, 4> row_y = {220.0f, 90.0f, -40.0f, -170.0f};
// A switch row's action words and the lock of its cover, relative to the row's centre.
constexpr glm::vec2 action_centre{100.0f, 0.0f};
constexpr glm::vec2 action_size{170.0f, 50.0f};
// The words span 100 - 85 = 15 to 185 and the 40 wide lock 196 to 236, which leaves 11 between
// them. Widening the action box by more than 22 would run it under the lock.
constexpr glm::vec2 lock_centre{216.0f, 0.0f};

// Makes both object names and sprite names, as in "dice_" and 3 giving "dice_3", so its format has
// to match the names of the pictures.
std::string numbered(const std::string& name, int n) { return name + std::to_string(n); }

// Returns the object it was given, so a builder call can be wrapped in it and the result still
// used.
object& hidden(object& o) {
  o.set_active(false);
  return o;
}

// A heading keeps the label's default colour and gets an outline, where a caption is plain ink.
// Its height is measured from the card's centre.
object& title(platform::scene& s, const std::string& name, object& card, const std::string& text,
              float y, float font_size) {
  object& t = ui::label(s, name, &card, text, {0, y}, {520, 80}, font_size);
  t.get<platform::text_label>()->outline = 3.0f;
  return t;
}

object& caption(platform::scene& s, const std::string& name, object& parent,
                const std::string& text, glm::vec2 pos, glm::vec2 size, float font_size,
                platform::text_align align = platform::text_align::center) {
  object& o = ui::label(s, name, &parent, text, pos, size, font_size, ink);
  o.get<platform::text_label>()->align = align;
  return o;
}

// A seat row's name with, under it, what plays the seat: a human or a bot of some strength.
object& seat_name(platform::scene& s, const std::string& name, object& parent, int seat,
                  const platform::button* greyed_with = nullptr) {
  // Seats count from 0 in the code and from 1 on screen, so seat 0 reads "Player 1".
  object& who = caption(s, name, parent, numbered("Player ", seat + 1), {-50, 14}, {180, 44}, 30,
                        platform::text_align::left);
  // Created empty; the seat_level_caption added below is given this label and the seat it speaks
  // for.
  object& kind = ui::label(s, name + "_level", &parent, "", {-50, -24}, {180, 30}, 21, soft_ink);
  auto* text = kind.get<platform::text_label>();
  text->align = platform::text_align::left;
  text->bold = false;
  auto& level = kind.add<seat_level_caption>();
  level.avatar_num = seat;
  level.label = text;
  // Null for the switch panels. The remove panel passes the row's own button here.
  level.greyed_with = greyed_with;
  // The name object is returned because the remove panel puts a button on it.
  return who;
}

// A seat row's avatar: the four colour frames, all hidden (the avatar rule shows one), each
// with its picture on a child.
std::vector<object*> row_avatar(platform::scene& s, const std::string& name, object& row,
                                bool frames_take_taps) {
  // The index is the colour, in the order of ui::colour_names, and the row components receive the
  // frames in that order.
  std::vector<object*> frames;
  for (int c = 0; c < 4; ++c) {
    object& frame = hidden(ui::picture(s, numbered(name + "_frame", c), &row,
                                       std::string("avatar_frame_") + ui::colour_names[c],
                                       {-194, 0}, {112, 112}));
    // The scale carries over to the child picture: the 112 frame shows at about 92 and the 96
    // picture at about 79.
    frame.local_scale = {0.82f, 0.82f, 1.0f};
    // Wanted only in the remove panel. In a switch row the avatar lies on the row's control, and a
    // button here would come between the tap and that control.
    if (frames_take_taps) frame.add<platform::button>();
    ui::picture(s, numbered(name + "_picture", c), &frame, "avatar_human", {0, 1}, {96, 96});
    frames.push_back(&frame);
  }
  return frames;
}

// A sub-panel over the pause panel: its own light cover, so that the pause panel's controls
// cannot be reached through it, and the card. Returns the card.
object& sub_panel(platform::scene& s, const std::string& name, object& pause_panel,
                  const std::string& heading) {
  // The group is a child of the pause panel, so hiding the pause panel hides this one too,
  // whatever its own state.
  object& panel = hidden(ui::group(s, name, &pause_panel, {0, 0}, ui::screen_size));
  ui::cover(s, name + "_cover", &panel, 0.5f);
  object& card = ui::picture(s, name + "_card", &panel, "panel_sub", {0, 0}, {600, 840}, true);
  // Placed in world coordinates after it has its parent, so the card lands on the same point as
  // the pause card however the groups above it are positioned.
  card.set_world_position({panel_centre, 0.0f});
  title(s, name + "_title", card, heading, 364, 42);
  return card;
}

// Carries the pieces of the pause panel to the builders that wire them. The pointers do not own
// anything: the objects belong to the scene.
struct pause_panel_parts {
  object* panel = nullptr;
  object* card = nullptr;
  platform::button* resume = nullptr;
  platform::button* remove_open = nullptr;
  platform::button* to_bot_open = nullptr;
  platform::button* to_human_open = nullptr;
  object* to_bot_feature_cover = nullptr;
  object* to_human_feature_cover = nullptr;
  platform::button* home = nullptr;
  platform::button* replay = nullptr;
};

// A greyed copy of a pause-panel entry, laid over it when the feature is unavailable; it
// takes the taps meant for the entry.
object& feature_cover(platform::scene& s, const std::string& name, object& card, glm::vec2 pos,
                      const std::string& text) {
  // Has the size of an entry, 320 by 96, and must be given the entry's position and words, so that
  // switching between the two changes only the colour.
  object& c = hidden(ui::picture(s, name, &card, "btn_grey", pos, {320, 96}, true));
  object& t = ui::label(s, name + "_text", &c, text, {0, 4}, {320, 96}, 30);
  t.get<platform::text_label>()->outline = 2.0f;
  return c;
}

// Lays out the panel but attaches no handlers. Remove, bot and human entries are wired by their
// own sub-panel builders, the others at the end by build_ludo_menus. The four entries stand 120
// apart, from 200 down to -160.
pause_panel_parts build_pause_panel(platform::scene& s) {
  pause_panel_parts p;
  p.panel = &hidden(ui::group(s, "pause_panel", nullptr, ui::screen_centre, ui::screen_size));
  ui::cover(s, "pause_cover", p.panel, 1.0f);
  p.card = &ui::picture(s, "pause_card", p.panel, "panel_pause", {0, 0}, {560, 780}, true);
  p.card->set_world_position({panel_centre, 0.0f});
  title(s, "pause_title", *p.card, "Paused", 334, 48);
  p.resume =
      &ui::button(s, "resume_panel_button", p.card, "btn_green", {0, 200}, {320, 96}, "Resume", 32);
  p.remove_open = &ui::button(s, "remove_open_button", p.card, "btn_orange", {0, 80}, {320, 96},
                              "Remove player", 30);
  p.to_bot_open = &ui::button(s, "to_bot_open_button", p.card, "btn_blue", {0, -40}, {320, 96},
                              "Switch to bot", 30);
  // Made after the button it covers, at the same place, so it lies on top. Moving one entry means
  // moving its cover as well.
  p.to_bot_feature_cover =
      &feature_cover(s, "to_bot_feature_cover", *p.card, {0, -40}, "Switch to bot");
  p.to_human_open = &ui::button(s, "to_human_open_button", p.card, "btn_purple", {0, -160},
                                {320, 96}, "Switch to human", 30);
  p.to_human_feature_cover =
      &feature_cover(s, "to_human_feature_cover", *p.card, {0, -160}, "Switch to human");
  p.home = &ui::button(s, "home_button", p.card, "btn_home", {-90, -276}, {96, 96});
  p.replay = &ui::button(s, "replay_button", p.card, "btn_replay", {90, -276}, {96, 96});
  caption(s, "home_caption", *p.card, "Home", {-90, -344}, {160, 36}, 24);
  caption(s, "replay_caption", *p.card, "Replay", {90, -344}, {160, 36}, 24);
  return p;
}

// Each row has several buttons: the row, its name, four avatar frames and the red control. The
// first three kinds share one handler, and only the red control calls the removal.
void build_remove_panel(platform::scene& s, object& pause_panel, const pause_panel_parts& pp,
                        pause_menu& pm, const ludo_menu_pieces& pieces) {
  object& card = sub_panel(s, "remove_panel", pause_panel, "Remove a player");
  auto& rp = s.create("remove_player").add<Remove_player>();
  // sub_panel returns the card; its parent is the whole panel with the cover, which is what has to
  // be shown and hidden.
  rp.remove_player_panel = card.parent();
  rp.remove_player_btn = pp.remove_open;
  rp.player_obj = pieces.pawns;
  for (int seat = 0; seat < 4; ++seat) {
    const std::string name = numbered("remove_row", seat);
    platform::button& bg = ui::button(s, name, &card, "row_remove", {0, row_y[seat]}, {520, 112});
    object& row = bg.game_object();
    auto& ui_row = row.add<remove_player_ui>();
    ui_row.avatar_num = seat;
    ui_row.background = &bg;
    ui_row.avatar_img = row_avatar(s, name + "_avatar", row, true);
    object& who = seat_name(s, name + "_name", row, seat, &bg);
    // The name lies over the row's background, so it needs a button of its own for a tap on it to
    // count as a tap on the row.
    ui_row.remove_player_panel_btn = &who.add<platform::button>();
    platform::button& remove = ui::button(s, numbered("remove_row_button", seat), &row,
                                          "btn_round_red", {190, 0}, {80, 80});
    ui::picture(s, numbered("remove_row_icon", seat), &remove.game_object(), "icon_close", {0, 1},
                {54, 54});
    ui_row.remove_btn = &remove;
    // The dice lists may be shorter than four. With one shared dice only seat 0 gets it in its
    // list, and the other seats are given nothing to hide.
    if (seat < static_cast<int>(pieces.dice.size()))
      ui_row.dice_objects_to_hide.push_back(pieces.dice[seat]);
    if (seat < static_cast<int>(pieces.dice_bg.size()))
      ui_row.dice_objects_to_hide.push_back(pieces.dice_bg[seat]);
    rp.remove_player_obj.push_back(&row);
    // Touching the row or its avatar only redraws it; removing takes the red control.
    for (platform::button* b : {&bg, ui_row.remove_player_panel_btn})
      b->on_click([&ui_row] { ui_row.check_other_to_activate(); });
    // The frames have a button to fetch only because row_avatar was called with true; with false
    // this would dereference null.
    for (object* frame : ui_row.avatar_img)
      frame->get<platform::button>()->on_click([&ui_row] { ui_row.check_other_to_activate(); });
    remove.on_click([&ui_row] { ui_row.remove_player_btn_clicked(); });
  }
  platform::button& close =
      ui::button(s, "remove_close_button", &card, "btn_close", {0, -320}, {96, 96});
  rp.close_btn = &close;
  // Opening involves two components: pause_menu is told first, then Remove_player. Closing below
  // keeps the same order, and a change to one path usually needs its counterpart in the other.
  pp.remove_open->on_click([&pm, &rp] {
    pm.remove_player_btn_clicked();
    rp.remove_player_btn_clicked();
  });
  close.on_click([&pm, &rp] {
    pm.remove_player_close_btn_clicked();
    rp.close_remove_panel();
  });
}

// The objects of one switch sub-panel; the two directions differ only in their classes,
// names and words.
template <class row_t>
struct switch_panel_parts {
  // Here too the scene owns the objects. Rows, covers and controls are filled in step, so index 2
  // is seat 2 in all three.
  object* panel = nullptr;
  std::vector<object*> rows;
  std::vector<object*> covers;
  std::vector<std::pair<platform::button*, row_t*>> controls;
  platform::button* close = nullptr;
};

// Works for any row class with avatar_num, avatar_img_obj and overlap_obj. The click methods
// differ in name between the two classes, so the caller attaches them using the returned pairs.
// The prefix starts the object names: "to_bot" yields "to_bot_panel" and "to_bot_row0".
template <class row_t>
switch_panel_parts<row_t> build_switch_panel(platform::scene& s, object& pause_panel,
                                             const std::string& prefix, const std::string& heading,
                                             const std::string& row_sprite,
                                             const std::string& action) {
  switch_panel_parts<row_t> out;
  object& card = sub_panel(s, prefix + "_panel", pause_panel, heading);
  out.panel = card.parent();
  for (int seat = 0; seat < 4; ++seat) {
    // The row is a plain group: its control and its cover are siblings inside it, so a tap
    // on a shown cover reaches no control.
    object& row =
        ui::group(s, numbered(prefix + "_row", seat), &card, {0, row_y[seat]}, {520, 112});
    // Everything visible in the row hangs from this control, while the row component sits on the
    // group above it.
    platform::button& control = ui::button(s, numbered(prefix + "_row_control", seat), &row,
                                           row_sprite, {0, 0}, {520, 112});
    object& face = control.game_object();
    auto& ui_row = row.add<row_t>();
    ui_row.avatar_num = seat;
    ui_row.avatar_img_obj = row_avatar(s, row.name() + "_avatar", face, false);
    seat_name(s, row.name() + "_name", face, seat);
    // The action words end before the strip at the row's right end where the cover's lock
    // sits, so a covered row still reads in full.
    caption(s, row.name() + "_action", face, action, action_centre, action_size, 22);
    // Created after the control so that it lies over it, and with the same 520 by 112 size so that
    // no edge of the control stays open to taps.
    object& cover = hidden(ui::picture(s, numbered(prefix + "_row_cover", seat), &row, "row_cover",
                                       {0, 0}, {520, 112}, true));
    ui::picture(s, numbered(prefix + "_row_lock", seat), &cover, "icon_lock", lock_centre,
                {40, 40});
    ui_row.overlap_obj = &cover;
    out.rows.push_back(&row);
    out.covers.push_back(&cover);
    out.controls.push_back({&control, &ui_row});
  }
  out.close = &ui::button(s, prefix + "_close_button", &card, "btn_close", {0, -320}, {96, 96});
  return out;
}

// The row handlers act on one seat; the panel component, on an object of its own, handles opening
// and closing and holds the rows and covers of all four seats.
void build_to_bot_panel(platform::scene& s, object& pause_panel, const pause_panel_parts& pp) {
  auto parts = build_switch_panel<change_player_to_bot_UI>(
      s, pause_panel, "to_bot", "Switch to bot", "row_to_bot", "Make bot");
  auto& panel = s.create("change_player_to_bot").add<change_player_to_bot>();
  panel.overlap_obj = parts.covers;
  panel.change_bot_btn = parts.rows;
  // A copy of the heights the rows were built at, so the component and the layout agree on the
  // four slots.
  panel.row_slot_y = {row_y.begin(), row_y.end()};
  panel.change_player_to_bot_panel = parts.panel;
  panel.overlap_change_to_bot = pp.to_bot_feature_cover;
  // The pointer is copied into the handler by name, since the loop's binding is gone once the loop
  // ends.
  for (auto [control, row] : parts.controls)
    control->on_click([row = row] { row->change_to_bot_btn_clicked(); });
  pp.to_bot_open->on_click([&panel] { panel.change_player_to_bot_btn_clicked(); });
  parts.close->on_click([&panel] { panel.close_change_player_to_bot_btn_clicked(); });
}

void build_to_human_panel(platform::scene& s, object& pause_panel, const pause_panel_parts& pp) {
  auto parts = build_switch_panel<change_to_player_UI>(
      s, pause_panel, "to_human", "Switch to human", "row_to_human", "Make human");
  auto& panel = s.create("change_to_player").add<change_to_player>();
  panel.overlap_obj = parts.covers;
  panel.change_to_player_btn = parts.rows;
  panel.row_slot_y = {row_y.begin(), row_y.end()};
  panel.change_to_player_panel = parts.panel;
  panel.overlap_change_to_player = pp.to_human_feature_cover;
  // Row and panel each have a change_to_player_btn_clicked. The row's belongs to the control of
  // one seat, the panel's to the entry in the pause panel, so they must not be swapped.
  for (auto [control, row] : parts.controls)
    control->on_click([row = row] { row->change_to_player_btn_clicked(); });
  pp.to_human_open->on_click([&panel] { panel.change_to_player_btn_clicked(); });
  parts.close->on_click([&panel] { panel.close_change_player_to_bot_btn_clicked(); });
}

// Stands directly on the canvas and, unlike the panels, is visible from the start. The component
// gets the button, its object and the count label, so it can change each of them later.
object& build_reward_button(platform::scene& s, rewarded_ad& ra) {
  platform::button& b =
      ui::button(s, "reward_button", nullptr, "btn_reward", {360, 150}, {140, 140});
  object& left = ui::label(s, "rewards_left_text", &b.game_object(), "4", {44, 44}, {60, 50}, 32);
  left.get<platform::text_label>()->outline = 3.0f;
  ra.rewarded_ad_btn = &b;
  ra.rewarded_ad_btn_obj = &b.game_object();
  ra.rewarded_left_txt = left.get<platform::text_label>();
  b.on_click([&ra] { ra.rewarded_ad_btn_clicked(); });
  return b.game_object();
}

void build_reward_panel(platform::scene& s, rewarded_ad& ra) {
  object& panel = hidden(ui::group(s, "reward_panel", nullptr, ui::screen_centre, ui::screen_size));
  ui::cover(s, "reward_cover", &panel, 1.0f);
  object& card = ui::picture(s, "reward_card", &panel, "panel_reward", {0, 0}, {600, 640}, true);
  title(s, "reward_title", card, "Reward earned!", 264, 44);
  caption(s, "reward_hint", card, "Pick the value of your next roll", {0, 170}, {560, 50}, 28);
  for (int v = 1; v <= 6; ++v) {
    // Two rows of three: 1 is at -160, 10, 3 at 160, 10, and 5 at 0, -160, because (5 - 1) % 3 is
    // 1.
    const float x = -160.0f + 160.0f * static_cast<float>((v - 1) % 3);
    const float y = v <= 3 ? 10.0f : -160.0f;
    platform::button& b =
        ui::button(s, numbered("reward_value_button", v), &card, "btn_choice", {x, y}, {120, 120});
    ui::picture(s, numbered("reward_value_face", v), &b.game_object(), numbered("dice_", v), {0, 2},
                {80, 80});
    // The value is copied into each handler; a reference to the loop variable would not outlive
    // the loop.
    b.on_click([&ra, v] { ra.reward_dice_clicked(v); });
  }
  ra.reward_user_panel_congratulation = &panel;
}

void build_message_box(platform::scene& s, rewarded_ad& ra) {
  // Has no cover behind it, unlike the panels. The text starts empty and both objects are handed
  // to rewarded_ad.
  object& box =
      hidden(ui::picture(s, "message_box", nullptr, "message_box", {360, 330}, {600, 120}));
  object& text = ui::label(s, "message_text", &box, "", {0, 0}, {580, 60}, 20);
  ra.message_obj = &box;
  ra.messege_txt = text.get<platform::text_label>();
}

}  // namespace

void build_ludo_menus(platform::scene& s, const ludo_menu_pieces& pieces) {
  assert(pieces.pause_button && pieces.resume_button && pieces.winner_panel);
  pause_menu* pm = s.find<pause_menu>();
  assert(pm);

  // The component comes first because the button, panel and message box builders all fill in its
  // fields. Its button is made before the panels so that they are drawn over it.
  auto& ra = s.create("rewarded_ad").add<rewarded_ad>();
  // Without a first dice the component's dice_btn is left as it was.
  if (!pieces.dice.empty() && pieces.dice[0]) ra.dice_btn = pieces.dice[0]->get<platform::button>();
  build_reward_button(s, ra);

  const pause_panel_parts pp = build_pause_panel(s);
  build_remove_panel(s, *pp.panel, pp, *pm, pieces);
  build_to_bot_panel(s, *pp.panel, pp);
  build_to_human_panel(s, *pp.panel, pp);
  pm->pause_menu_panel = pp.panel;
  // Found by name, so the names given to the sub-panel builders must stay "remove", "to_bot" and
  // "to_human" with "_panel" after them.
  pm->remove_change_to_bot_player_plane = {s.find_object("remove_panel"),
                                           s.find_object("to_bot_panel"),
                                           s.find_object("to_human_panel")};
  pm->pause_menu_btn_obj = pieces.pause_button;
  pm->resume_menu_btn_obj = pieces.resume_button;
  pieces.pause_button->get<platform::button>()->on_click([pm] { pm->pause_btn_clicked(); });
  // This resume button above the board and the one inside the panel call different methods of
  // pause_menu, so the two handlers are not interchangeable.
  pieces.resume_button->get<platform::button>()->on_click([pm] { pm->resume_menu_btn_clicked(); });
  pp.resume->on_click([pm] { pm->resume_btn_clicked(); });

  // Drawing order: the result goes over the pause panel, and the resume button, which takes
  // the pause button's place, over both; the question before a replay over those (the match
  // cannot be resumed behind it), the reward panel and the message box over all.
  pieces.winner_panel->bring_to_front();
  // Must follow the winner panel's own move to the front, as the later call ends up on top.
  pieces.resume_button->bring_to_front();
  restart_question& question = build_restart_question(s, nullptr);

  auto& leave = s.create("quit_to_home").add<quit_to_home>();
  // Gives null when the winner panel has no child of that name or the child has no button; both
  // uses below then skip the wiring.
  const auto winner_button = [&](const char* name) -> platform::button* {
    object* o = pieces.winner_panel->find_child(name);
    return o ? o->get<platform::button>() : nullptr;
  };
  for (platform::button* b : {pp.home, winner_button("winner_home_button")})
    if (b) b->on_click([&leave] { leave.quit_to_home_btn_clicked(); });
  // A replay from the pause panel throws away a match under way, so it asks first; from the
  // result there is nothing left to lose.
  pp.replay->on_click([&leave, &question, pm] {
    // Read at the moment of the tap, not when the menus are built, which is why the handler holds
    // pm. The question gets the replay as an action to run later.
    if (pm->is_winner_showing)
      leave.replay_btn_clicked();
    else
      question.ask([&leave] { leave.replay_btn_clicked(); });
  });
  if (platform::button* b = winner_button("winner_replay_button"))
    b->on_click([&leave] { leave.replay_btn_clicked(); });

  // These two stay last: built any earlier, they would be drawn beneath the question.
  build_reward_panel(s, ra);
  build_message_box(s, ra);
}

}  // namespace ludo
