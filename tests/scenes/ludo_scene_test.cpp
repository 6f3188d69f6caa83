// The 2D match scene: its named objects, the board geometry that the route rule relies on,
// the colour orientation, and the wiring of taps, stacking and the winner panel.
#include "scenes/ludo_scene.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "board/game_controller.hpp"
#include "board/game_variables.hpp"
#include "board/path.hpp"
#include "board/winner.hpp"
#include "menus/pause_menu.hpp"
#include "platform/ui.hpp"
#include "automation/autoplay.hpp"
#include "support/test_engine.hpp"

namespace {

using ludo::ludo_layout::board_centre;
using ludo::ludo_layout::cube_offset;

void count_names(const platform::object& o, std::map<std::string, int>& counts) {
  ++counts[o.name()];
  for (const platform::object* c : o.children()) count_names(*c, counts);
}

// A match with the seat settings of the setup screen.
struct match {
  explicit match(int my_color = 0, std::array<int, 4> bots = {0, 1, 1, 1},
                 std::array<int, 4> playing = {1, 1, 1, 1}) {
    t.settings.set_int("my_color", my_color);
    for (int s = 0; s < 4; ++s) {
      t.settings.set_int("is_bot" + std::to_string(s + 1), bots[s]);
      t.settings.set_int("is_player_playing" + std::to_string(s + 1), playing[s]);
    }
    t.start_scene("Ludo", ludo::build_ludo_scene);
    gv = t.eng.find<ludo::game_variables>();
    gc = t.eng.find<ludo::game_controller>();
  }
  platform::object& obj(const std::string& name) {
    platform::object* o = t.eng.find_object(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  glm::vec2 at(const std::string& name) {
    const glm::vec3 p = obj(name).world_position();
    return {p.x, p.y};
  }
  // The one visible child picture among `prefix`0..3, by its sprite.
  std::string shown_sprite(const std::string& prefix) {
    std::string shown;
    for (int c = 0; c < 4; ++c) {
      platform::object& o = obj(prefix + std::to_string(c));
      if (o.active_self()) {
        EXPECT_TRUE(shown.empty()) << "two pictures shown under " << prefix;
        shown = o.get<platform::image>()->sprite;
      }
    }
    return shown;
  }
  ludo_test::test_engine t;
  ludo::game_variables* gv = nullptr;
  ludo::game_controller* gc = nullptr;
};

TEST(ludo_scene, has_every_named_object_once) {
  match m;
  std::map<std::string, int> counts;
  for (const platform::object* r : m.t.eng.current_scene().roots()) count_names(*r, counts);
  std::vector<std::string> names = {"board", "pause_button", "resume_button", "winner_panel"};
  const auto series = [&](const std::string& base, int from, int to) {
    for (int i = from; i <= to; ++i) names.push_back(base + std::to_string(i));
  };
  series("cube", 1, 76);
  series("yard", 0, 15);
  series("pawn", 0, 15);
  series("dice", 0, 3);
  series("arrow", 0, 3);
  series("avatar", 0, 3);
  series("rank_badge", 0, 15);
  series("winner_row", 0, 3);
  for (const auto& n : names) EXPECT_EQ(counts[n], 1) << n;
  // The match records are there for the automation dump.
  EXPECT_NE(m.gv, nullptr);
  EXPECT_NE(m.gc, nullptr);
}

TEST(ludo_scene, every_route_walks_from_square_to_neighbouring_square) {
  match m;
  std::set<std::pair<int, int>> seen;
  for (int c = 1; c <= 76; ++c) {
    const glm::vec2 off = cube_offset(c);
    const glm::vec2 world = m.at("cube" + std::to_string(c)) - board_centre;
    EXPECT_NEAR(world.x, off.x, 1e-3) << c;
    EXPECT_NEAR(world.y, off.y, 1e-3) << c;
    // On the board, on a square centre, and no two cubes on one square.
    EXPECT_LE(std::abs(off.x), 336.0f) << c;
    EXPECT_LE(std::abs(off.y), 336.0f) << c;
    EXPECT_FLOAT_EQ(std::fmod(off.x + 336.0f, 48.0f), 0.0f) << c;
    EXPECT_FLOAT_EQ(std::fmod(off.y + 336.0f, 48.0f), 0.0f) << c;
    EXPECT_TRUE(seen.insert({int(off.x), int(off.y)}).second) << "two cubes on one square: " << c;
  }
  for (int seat = 0; seat < 4; ++seat) {
    for (int step = 1; step < 57; ++step) {
      const glm::vec2 a = cube_offset(ludo::path::cube_of(seat, step));
      const glm::vec2 b = cube_offset(ludo::path::cube_of(seat, step + 1));
      const float d = glm::length(b - a);
      // One square along a row or column; across the corner of an arm a diagonal one.
      EXPECT_TRUE(std::abs(d - 48.0f) < 1e-3 || std::abs(d - 48.0f * std::sqrt(2.0f)) < 1e-3)
          << "seat " << seat << " step " << step << " to " << step + 1 << ": " << d;
    }
    // The home cube is the square beside the centre; the home column ends next to it.
    EXPECT_FLOAT_EQ(glm::length(cube_offset(ludo::path::cube_of(seat, 57))), 48.0f) << seat;
  }
  // Seat 0 starts at the bottom left arm and every start square is a quarter turn on.
  EXPECT_EQ(cube_offset(1), glm::vec2(-48, -288));
  EXPECT_EQ(cube_offset(14), glm::vec2(-288, 48));
  EXPECT_EQ(cube_offset(27), glm::vec2(48, 288));
  EXPECT_EQ(cube_offset(40), glm::vec2(288, -48));
}

TEST(ludo_scene, yards_lie_in_their_seats_corners_and_pawns_start_there) {
  match m;
  const glm::vec2 corner[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
  for (int p = 0; p < 16; ++p) {
    const glm::vec2 y = m.at("yard" + std::to_string(p)) - board_centre;
    EXPECT_GT(y.x * corner[p / 4].x, 96.0f) << p;
    EXPECT_GT(y.y * corner[p / 4].y, 96.0f) << p;
    EXPECT_EQ(m.at("pawn" + std::to_string(p)), m.at("yard" + std::to_string(p))) << p;
  }
}

TEST(ludo_scene, colour_choice_turns_the_board_and_recolours_the_seats_only) {
  struct expectation {
    int my_color;
    float rotation;
    const char* seat0;  // the colour of seat 0's pieces
    const char* seat1;
  };
  for (const expectation e : {expectation{0, 0, "red", "green"}, expectation{3, 270, "blue", "red"},
                              expectation{1, 90, "green", "yellow"}}) {
    SCOPED_TRACE(e.my_color);
    match m(e.my_color);
    m.t.step();
    EXPECT_FLOAT_EQ(m.obj("board").rotation_z(), e.rotation);
    const std::string c0 = e.seat0, c1 = e.seat1;
    EXPECT_EQ(m.shown_sprite("pawn0_body"), "pawn_" + c0);
    EXPECT_EQ(m.shown_sprite("pawn4_body"), "pawn_" + c1);
    EXPECT_EQ(m.shown_sprite("pawn0_star"), "star_" + c0);
    EXPECT_EQ(m.obj("arrow0").get<platform::image>()->sprite, "arrow_" + c0);
    EXPECT_EQ(m.obj("dice_bg1").get<platform::image>()->sprite, "dice_bg_" + c1);
    EXPECT_EQ(m.shown_sprite("avatar0_frame"), "avatar_frame_" + c0);
    // The squares keep their screen places whatever the board picture shows.
    EXPECT_EQ(m.at("cube1") - board_centre, glm::vec2(-48, -288));
    EXPECT_EQ(m.at("yard0") - board_centre, glm::vec2(-264, -168));
  }
}

TEST(ludo_scene, tapping_the_dice_and_a_pawn_moves_that_pawn) {
  match m(0, {0, 0, 0, 0});
  m.t.step();
  ASSERT_TRUE(m.obj("dice0").active_in_hierarchy());
  EXPECT_TRUE(m.obj("arrow0").active_self());
  EXPECT_FALSE(m.obj("dice1").active_self());
  m.t.random.queue(6);
  m.t.tap("dice0");
  m.t.run_for(0.6f);
  // Four pawns may leave the yard: enlarged and waiting for a tap.
  ASSERT_EQ(m.gc->num_of_movable_player, 4);
  EXPECT_FLOAT_EQ(m.obj("pawn2").local_scale.x, 1.2f);
  m.t.tap("pawn2");
  EXPECT_EQ(m.gv->clicked_player, 2);
  m.t.run_for(0.3f);
  EXPECT_EQ(m.gv->player_pos[2], 1);
  EXPECT_EQ(m.at("pawn2"), m.at("cube1"));
  EXPECT_FLOAT_EQ(m.obj("pawn1").local_scale.x, 1.0f);
}

// The autoplayer gives up on a covered dice after one look and looks again a few frames
// later: it must still never tap through the pause panel, and must roll soon after it goes.
TEST(ludo_scene, the_autoplayer_waits_out_the_pause_panel_and_then_rolls) {
  match m(0, {0, 1, 1, 1});
  m.t.step();
  auto* pause = m.t.eng.find<ludo::pause_menu>();
  ASSERT_NE(pause, nullptr);
  m.t.back_key();
  ASSERT_TRUE(pause->paused());
  // The roll is the only draw while seat 0 is on turn: the queued value says when it came.
  m.t.random.queue(3);
  ludo::autoplayer player(m.t.eng);
  const auto play = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      player.play();
      m.t.step();
    }
  };
  play(120);
  EXPECT_EQ(m.t.random.queued(), 1u) << "the dice was rolled through the pause panel";
  m.t.back_key();
  ASSERT_FALSE(pause->paused());
  play(10);
  EXPECT_EQ(m.t.random.queued(), 0u) << "the dice was not rolled once the panel closed";
}

TEST(ludo_scene, pawns_sharing_a_square_stand_side_by_side_in_board_units) {
  match m(0, {0, 0, 0, 0});
  m.t.step();
  // Pawns 0 and 1 of seat 0 both on cube 9 (route step 9), laid out at the next hand-over.
  for (int p : {0, 1}) {
    m.gv->player_pos[p] = 9;
    m.gv->player_cube_num[p] = 9;
  }
  m.gc->cycleCompleted = true;
  m.t.step(2);
  const glm::vec2 cube = m.at("cube9");
  EXPECT_EQ(m.at("pawn0") - cube, glm::vec2(-15, -10));
  EXPECT_EQ(m.at("pawn1") - cube, glm::vec2(15, -10));
  EXPECT_FLOAT_EQ(m.obj("pawn0").world_scale().x, 0.75f);
}

TEST(ludo_scene, a_finished_human_against_bots_gets_the_winner_panel) {
  match m;
  m.t.step();
  for (int p = 0; p < 4; ++p) m.gv->player_pos[p] = 57;
  m.t.step();
  EXPECT_TRUE(m.obj("rank_badge0").active_self());
  EXPECT_FALSE(m.obj("pawn0").active_self());
  EXPECT_FALSE(m.obj("winner_panel").active_self());
  m.t.run_for(1.1f);
  EXPECT_TRUE(m.obj("winner_panel").active_in_hierarchy());
  EXPECT_FALSE(m.obj("pause_button").active_self());
  EXPECT_FALSE(m.obj("resume_button").active_self());
  EXPECT_EQ(m.t.eng.time_scale(), 0.0f);
  // Seat 0's row shows rank 1; the bots never left their yards and show the cover.
  EXPECT_EQ(m.obj("winner_row0_rank").get<platform::text_label>()->text, "1");
  EXPECT_TRUE(m.obj("winner_row0_icon0").active_self());
  EXPECT_FALSE(m.obj("winner_row0_cover").active_self());
  EXPECT_TRUE(m.obj("winner_row1_cover").active_self());
  EXPECT_TRUE(m.obj("winner_row1_icon4").active_self());
  EXPECT_EQ(m.shown_sprite("winner_row1_avatar_frame"), "avatar_frame_green");
  EXPECT_EQ(m.obj("winner_row1_avatar_picture1").get<platform::image>()->sprite, "avatar_bot");
}

TEST(ludo_scene, a_two_seat_match_hides_the_empty_seats) {
  match m(0, {0, 1, 1, 1}, {1, 0, 1, 0});
  m.t.step();
  for (const char* n : {"pawn4", "pawn15", "dice1", "dice_bg3", "avatar1", "avatar3"})
    EXPECT_FALSE(m.obj(n).active_in_hierarchy()) << n;
  for (const char* n : {"pawn8", "dice_bg2", "avatar2"})
    EXPECT_TRUE(m.obj(n).active_in_hierarchy()) << n;
}

}  // namespace
