/*
 * Builds a complete match scene in code and gives tests the means to drive it. The constructor
 * stores the seating and then starts the scene, whose callback, build, creates the objects and
 * wires the components to one another by pointer. Afterwards put sets up a position directly,
 * while roll and the waiting helpers advance the engine frame by frame. They read the turn and the
 * dice lock from the same gv and gc records that build attaches to the match object, so they are
 * usable only once the scene has been built.
 */
#include "board/board_fixture.hpp"

#include "board/player_animation_controller.hpp"
#include "menus/avatar_img.hpp"
#include "platform/audio_source.hpp"
#include "platform/ui.hpp"

namespace board_test {

namespace {

platform::object& make(platform::scene& s, const std::string& name, platform::object* parent,
                       glm::vec2 pos, glm::vec2 size = {0, 0}) {
  platform::object& o = s.create(name, parent);
  o.local_position = glm::vec3(pos, 0.0f);
  o.size = size;
  return o;
}

// A tappable picture: what the hit test needs to find the button.
platform::button& tappable(platform::scene& s, const std::string& name, platform::object* parent,
                           glm::vec2 pos, glm::vec2 size, const std::string& sprite) {
  platform::object& o = make(s, name, parent, pos, size);
  o.add<platform::image>(sprite, true);
  return o.add<platform::button>();
}

// Four colour frames, each with the avatar picture as its child.
std::vector<platform::object*> frames(platform::scene& s, const std::string& name,
                                      platform::object* parent) {
  std::vector<platform::object*> out;
  for (int c = 0; c < 4; ++c) {
    platform::object& f = make(s, name + "_frame" + std::to_string(c), parent, {0, 0});
    f.add<platform::image>("avatar_frame", false);
    make(s, name + "_picture" + std::to_string(c), &f, {0, 0}).add<platform::image>("none", false);
    // Each frame starts hidden, and its picture, being a child, is hidden along with it.
    f.set_active(false);
    out.push_back(&f);
  }
  return out;
}

}  // namespace

board_fixture::board_fixture(const seats& s) {
  // Attached before the scene starts, so that sounds played during start-up are counted too.
  t.eng.add_observer(&sounds);
  for (int k = 0; k < 4; ++k) {
    // The stored keys count from 1 while seats count from 0: seat 2 writes is_player_playing3 and
    // is_bot3.
    const std::string d = std::to_string(k + 1);
    t.settings.set_int("is_player_playing" + d, s.playing[k] ? 1 : 0);
    t.settings.set_int("is_bot" + d, s.bot[k] ? 1 : 0);
  }
  t.settings.set_int("my_color", s.my_color);
  t.start_scene("Ludo", [this](platform::scene& sc) { build(sc); });
}

// sounds is declared after t and is therefore destroyed before it, so the engine must let go of
// the observer here, while both still exist.
board_fixture::~board_fixture() { t.eng.remove_observer(&sounds); }

void board_fixture::build(platform::scene& s) {
  platform::object& match = make(s, "match", nullptr, {0, 0});
  match.add<ludo::game_variables>();
  match.add<ludo::game_controller>();

  platform::object& board = make(s, "board", nullptr, {360, 640}, {720, 720});
  board.add<platform::image>("board", false);
  sp = &board.add<ludo::set_player>();

  // The cubes on a grid of 64 units, so that tapped pawns never overlap; the yards in a
  // row of their own.
  platform::object& cubes = make(s, "cubes", nullptr, {0, 0});
  std::vector<platform::object*> cube_objs;
  // Ten cubes to a row, numbered from 1 but stored from index 0. Cube 1 lies at (40, 200), cube 11
  // starts the second row at (40, 264), and cube 76 ends the grid at (360, 648).
  for (int c = 1; c <= 76; ++c)
    cube_objs.push_back(&make(s, "cube" + std::to_string(c), &cubes,
                              {40.0f + 64.0f * ((c - 1) % 10), 200.0f + 64.0f * ((c - 1) / 10)}));
  std::vector<platform::object*> yards;
  // The 44-unit spacing leaves room for pawns 40 wide, and 900 is well below the last cube row at
  // 648.
  for (int p = 0; p < 16; ++p)
    yards.push_back(&make(s, "yard" + std::to_string(p), &cubes, {30.0f + 44.0f * p, 900.0f}));

  platform::object& pawn_group = make(s, "pawns", nullptr, {0, 0});
  std::vector<platform::button*> pawn_btns;
  for (int p = 0; p < 16; ++p) {
    const std::string name = "pawn" + std::to_string(p);
    platform::button& b = tappable(s, name, &pawn_group, {0, 0}, {40, 48}, "pawn");
    platform::object& o = b.game_object();
    auto& anim = o.add<ludo::player_animation_controller>();
    anim.star_obj = &make(s, name + "_star", &o, {0, 0});
    anim.ring_obj = &make(s, name + "_ring", &o, {0, 0});
    // The ring starts hidden but the star object stays active; only its colour children are
    // switched off below.
    anim.ring_obj->set_active(false);
    for (int c = 0; c < 4; ++c) {
      const std::string col = std::to_string(c);
      anim.star_color.push_back(&make(s, name + "_star_c" + col, anim.star_obj, {0, 0}));
      anim.ring_color.push_back(&make(s, name + "_ring_c" + col, anim.ring_obj, {0, 0}));
      anim.main_color.push_back(&make(s, name + "_body_c" + col, &o, {0, 0}));
      anim.star_color.back()->set_active(false);
      anim.ring_color.back()->set_active(false);
      anim.main_color.back()->set_active(false);
    }
    // Pawns are grouped by four: 0 to 3 get colour 0, and pawn 13 gets colour 3. put relies on the
    // same grouping.
    anim.mycolor = p / 4;
    anim.player_number = p;
    pawns[p] = &o;
    pawn_btns.push_back(&b);
  }

  platform::object& seat_group = make(s, "seats", nullptr, {0, 0});
  std::vector<platform::object*> dice_objs, arrows, tiles, avatars, rank_badges;
  for (int seat = 0; seat < 4; ++seat) {
    const std::string n = std::to_string(seat);
    platform::object& tile = make(s, "dice_bg" + n, &seat_group, {100.0f + 160.0f * seat, 1100});
    tiles.push_back(&tile);
    platform::button& b =
        tappable(s, "dice" + n, &seat_group, {100.0f + 160.0f * seat, 1100}, {80, 80}, "dice_0");
    platform::object& d = b.game_object();
    auto& die = d.add<ludo::Dice>();
    // Seven faces, 0 to 6, pushed in order so that the index in dice_value_obj equals the face
    // value.
    for (int v = 0; v <= 6; ++v)
      die.dice_value_obj.push_back(&make(s, "dice" + n + "_face" + std::to_string(v), &d, {0, 0}));
    die.dice_anim_obj = &make(s, "dice" + n + "_anim", &d, {0, 0});
    die.dice_anim_obj->set_active(false);
    die.dice_num = seat;
    die.dice_roll_audio =
        &make(s, "dice" + n + "_sound", &d, {0, 0}).add<platform::audio_source>("dice_roll");
    dice[seat] = &die;
    dice_objs.push_back(&d);
    arrows.push_back(&make(s, "arrow" + n, &seat_group, {100.0f + 160.0f * seat, 1200}));

    platform::object& av = make(s, "avatar" + n, &seat_group, {100.0f + 160.0f * seat, 1000});
    auto& ai = av.add<ludo::avatar_img>();
    ai.avatar_img_obj = frames(s, "avatar" + n, &av);
    ai.avatar_num = seat;
    avatars.push_back(&av);
    // Badges are stored seat by seat, so rank r of a seat is at index 4 * seat + r - 1; rank 3 of
    // seat 2 is entry 10.
    for (int r = 1; r <= 4; ++r) {
      platform::object& badge = make(s, "rank" + n + "_" + std::to_string(r), &seat_group, {0, 0});
      badge.set_active(false);
      rank_badges.push_back(&badge);
    }
  }

  platform::object& movement = make(s, "movement", nullptr, {0, 0});
  board_path = &movement.add<ludo::path>();
  // Cube c is at index c - 1 here, because the list was filled from cube 1 without a placeholder.
  board_path->path_obj = cube_objs;
  board_path->player_obj.assign(pawns.begin(), pawns.end());
  board_path->home_location = yards;
  board_path->player_move_audio =
      &make(s, "move_sound", &movement, {0, 0}).add<platform::audio_source>("pawn_move");
  board_path->player_kill_audio =
      &make(s, "kill_sound", &movement, {0, 0}).add<platform::audio_source>("pawn_kill");
  board_path->player_safe_or_home_audio =
      &make(s, "home_sound", &movement, {0, 0}).add<platform::audio_source>("pawn_home");

  pc = &movement.add<ludo::players_controller>();
  pc->player_btn = pawn_btns;
  pc->player_obj.assign(pawns.begin(), pawns.end());
  // p is captured by value so that each button keeps its own pawn number. The handler also holds
  // this, so the fixture must stay at its address while the scene can deliver clicks.
  for (int p = 0; p < 16; ++p) pawn_btns[p]->on_click([this, p] { pc->player_clicked(p); });

  platform::object& said = make(s, "outcome_caption", nullptr, {0, 0});
  // The component sits on a different object from the toast it shows, so hiding the toast does not
  // deactivate the component's own object.
  caption = &said.add<ludo::outcome_caption>();
  caption->shown_obj = &make(s, "outcome_toast", nullptr, {360, 590});
  caption->text = &caption->shown_obj->add<platform::text_label>();

  dc = &movement.add<ludo::dice_controller>();
  dc->dice_obj = dice_objs;
  dc->arrow_obj = arrows;

  // sp was added together with the board, before pawns, dice, tiles and avatars existed, so its
  // lists can be filled only now.
  sp->player_obj.assign(pawns.begin(), pawns.end());
  sp->dice_obj = dice_objs;
  sp->dice_background_obj = tiles;
  sp->avatar_obj = avatars;
  sp->board_img = &board;

  platform::object& menu = make(s, "pause_menu", nullptr, {0, 0});
  pm = &menu.add<ludo::pause_menu>();
  pm->pause_menu_btn_obj = &make(s, "pause_btn", &menu, {0, 0});
  pm->resume_menu_btn_obj = &make(s, "resume_btn", &menu, {0, 0});
  pm->resume_menu_btn_obj->set_active(false);

  platform::object& result = make(s, "winner", nullptr, {0, 0});
  win = &result.add<ludo::winner>();
  // The winner component gets the very button objects made for the pause menu, so pm has to be
  // wired before this point.
  win->pause_menu_btn_obj = pm->pause_menu_btn_obj;
  win->resume_menu_btn_obj = pm->resume_menu_btn_obj;
  win->rank_ui_obj = rank_badges;
  win->player_obj.assign(pawns.begin(), pawns.end());
  win->arrow_obj = arrows;
  win->dice_obj = dice_objs;
  win->dice_bgr_obj = tiles;
  win->avater_obj = avatars;
  // The rows below are children of this hidden panel and stay out of the active hierarchy until it
  // is switched on.
  platform::object& panel = make(s, "winner_panel", nullptr, {0, 0});
  panel.set_active(false);
  win->winner_ui_panel = &panel;
  for (int seat = 0; seat < 4; ++seat) {
    const std::string n = "row" + std::to_string(seat);
    platform::object& row = make(s, n, &panel, {0, 0});
    auto& ui = row.add<ludo::winner_UI>();
    ui.avatar_img_obj = frames(s, n, &row);
    for (int i = 0; i < 5; ++i)
      ui.icon_img_obj.push_back(&make(s, n + "_icon" + std::to_string(i), &row, {0, 0}));
    ui.avatar_num = seat;
    ui.overlap_obj = &make(s, n + "_cover", &row, {0, 0});
    ui.rank_txt = &make(s, n + "_rank", &row, {0, 0}).add<platform::text_label>();
    rows[seat] = &ui;
  }

  gv = match.get<ludo::game_variables>();
  gc = match.get<ludo::game_controller>();
}

platform::object& board_fixture::obj(const std::string& name) const {
  platform::object* o = t.eng.find_object(name);
  EXPECT_NE(o, nullptr) << name;
  return *o;
}

glm::vec3 board_fixture::cube_position(int cube) const {
  return obj("cube" + std::to_string(cube)).world_position();
}

glm::vec3 board_fixture::pawn_position(int pawn) const { return pawns[pawn]->world_position(); }

// Writes the records and moves the picture without running any walk. The colour comes from pawn /
// 4, so pawn 5 is placed along the route of colour 1. Cube 0 means that the step has no cube on
// the board, and the pawn then goes to its own yard spot, yard5 in this case.
void board_fixture::put(int pawn, int step) {
  gv->player_pos[pawn] = step;
  const int cube = ludo::path::cube_of(pawn / 4, step);
  gv->player_cube_num[pawn] = cube;
  pawns[pawn]->set_world_position(cube == 0 ? obj("yard" + std::to_string(pawn)).world_position()
                                            : cube_position(cube));
}

bool board_fixture::offered(int seat) const {
  const ludo::Dice& d = *dice[seat];
  // build leaves dice_btn unset, so it is tested for null before is_enabled is called. An active
  // die alone is not enough: activate_dice_click must also be false.
  return d.game_object().active_in_hierarchy() && !gc->activate_dice_click && d.dice_btn &&
         d.dice_btn->is_enabled();
}

bool board_fixture::wait_for_offer(int max_frames) {
  // The turn is read afresh on each check, so if it passes to another seat during the wait, that
  // seat's die is the one tested.
  return run_until([this] { return offered(gv->turn); }, max_frames);
}

void board_fixture::roll(int value) {
  // A failed ASSERT leaves only this function; the calling test carries on unless it checks for
  // the failure itself.
  ASSERT_TRUE(wait_for_offer()) << "the dice of seat " << gv->turn << " was never offered";
  // Queued before the tap, so the value is already waiting when the throw asks for a number.
  t.random.queue(value);
  t.tap("dice" + std::to_string(gv->turn));
}

bool board_fixture::run_until(const std::function<bool()>& done, int max_frames) {
  // The condition is tested before each step, so one that already holds costs no frame. With
  // max_frames 2 the order is test, step, test, step, and the return below makes the last test, so
  // the effect of the final step still counts.
  for (int i = 0; i < max_frames; ++i) {
    if (done()) return true;
    t.step();
  }
  return done();
}

}  // namespace board_test
