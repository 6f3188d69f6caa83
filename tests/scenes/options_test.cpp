// The player's options on the launcher and in both matches: the panel and the back key,
// sound off and on, fast moves, colour-blind marks, the dice statistics, and bad stored
// values.
#include "frontend/options.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "art3d/palette.hpp"
#include "automation/autoplay3d.hpp"
#include "board/game_controller.hpp"
#include "board/game_variables.hpp"
#include "board3d/Player_click_controller.hpp"
#include "board3d/board_layout.hpp"
#include "board3d/move.hpp"
#include "board3d/ui_controller.hpp"
#include "frontend/bot_level.hpp"
#include "frontend/dice_stats.hpp"
#include "frontend/options_panel.hpp"
#include "platform/camera.hpp"
#include "platform/mesh.hpp"
#include "platform/physics.hpp"
#include "platform/record.hpp"
#include "scenes/ludo_scene.hpp"
#include "scenes/main_scene.hpp"
#include "scenes/start_scene.hpp"
#include "support/run_ludo.hpp"
#include "support/test_engine.hpp"

namespace {

using json = nlohmann::json;
using ludo::dice_stats;
using ludo::seat_kind;

bool shown(ludo_test::test_engine& t, const std::string& name) {
  platform::object* o = t.eng.find_object(name);
  EXPECT_NE(o, nullptr) << name;
  return o && o->active_in_hierarchy();
}

// A 2D match of seat 0 (human, red) against the bots of the other playing seats.
void start_ludo(ludo_test::test_engine& t, std::array<int, 4> playing = {1, 1, 1, 1}) {
  t.settings.set_int("my_color", 0);
  for (int s = 0; s < 4; ++s) {
    t.settings.set_int("is_bot" + std::to_string(s + 1), s == 0 ? 0 : 1);
    t.settings.set_int("is_player_playing" + std::to_string(s + 1), playing[s]);
  }
  t.start_scene("Ludo", ludo::build_ludo_scene);
}

// A 3D match of one human against the computer, with the options opened from its menu.
void open_3d_options(ludo_test::test_engine& t) {
  t.settings.set_int("players", 1);
  t.start_scene("main", ludo::build_main_scene);
  t.step(2);
  t.tap("menu_open_button");
  t.tap("menu_options_button");
}

TEST(options_panel, the_back_key_closes_the_statistics_then_the_options_before_anything_else) {
  {
    SCOPED_TRACE("launcher");
    ludo_test::test_engine t;
    t.settings.set_int("play_session", 1);
    t.start_scene("start", ludo::build_start_scene);
    t.step(2);
    ASSERT_FALSE(shown(t, "consent_panel"));
    t.tap("options_button");
    EXPECT_TRUE(shown(t, "options_panel"));
    t.tap("stats_button");
    EXPECT_TRUE(shown(t, "stats_panel"));
    t.back_key();
    EXPECT_FALSE(shown(t, "stats_panel"));
    EXPECT_TRUE(shown(t, "options_panel"));
    t.back_key();
    EXPECT_FALSE(shown(t, "options_panel"));
    // Neither press reached the launcher, whose back key offers the way out.
    EXPECT_FALSE(shown(t, "quiz_panel"));
    t.back_key();
    EXPECT_TRUE(shown(t, "quiz_panel"));
  }
  {
    SCOPED_TRACE("2D pause panel");
    ludo_test::test_engine t;
    start_ludo(t);
    t.step(2);
    t.tap("pause_button");
    t.tap("pause_options_button");
    EXPECT_TRUE(shown(t, "options_panel"));
    t.back_key();
    EXPECT_FALSE(shown(t, "options_panel"));
    EXPECT_TRUE(shown(t, "pause_panel"));
    EXPECT_EQ(t.eng.time_scale(), 0.0f);
    t.back_key();
    EXPECT_FALSE(shown(t, "pause_panel"));
    EXPECT_EQ(t.eng.time_scale(), 1.0f);
  }
  {
    SCOPED_TRACE("3D menu");
    ludo_test::test_engine t;
    open_3d_options(t);
    EXPECT_TRUE(shown(t, "options_panel"));
    // The 3D match plays with characters, not pawns.
    EXPECT_EQ(t.eng.find_object("fast_toggle_hint")->get<platform::text_label>()->text,
              "Dice, characters, bots twice as fast");
    t.run_for(1.0f);
    t.back_key();
    EXPECT_FALSE(shown(t, "options_panel"));
    EXPECT_TRUE(t.eng.find<ludo::ui_controller>()->backButtonClicked);
    t.tap("menu_options_button");
    t.tap("options_close_button");
    EXPECT_FALSE(shown(t, "options_panel"));
    EXPECT_TRUE(shown(t, "menu_image"));
  }
}

TEST(options_panel, sound_stops_at_once_and_comes_back) {
  ludo_test::test_engine t;
  t.settings.set_int("play_session", 1);
  t.start_scene("start", ludo::build_start_scene);
  t.step(1);
  t.tap("options_button");
  EXPECT_FALSE(t.back.muted);
  EXPECT_GE(t.eng.play_sound("dice_roll"), 0);
  t.tap("sound_toggle");
  EXPECT_EQ(t.settings.get_int("sound_on", -1), 0);
  // The channels already playing are silenced, and nothing new reaches the device.
  EXPECT_TRUE(t.back.muted);
  const std::size_t played = t.back.played.size();
  EXPECT_EQ(t.eng.play_sound("dice_roll"), -1);
  EXPECT_EQ(t.back.played.size(), played);
  t.tap("sound_toggle");
  EXPECT_EQ(t.settings.get_int("sound_on", -1), 1);
  EXPECT_FALSE(t.back.muted);
  EXPECT_GE(t.eng.play_sound("dice_roll"), 0);
  EXPECT_EQ(t.back.played.back(), "dice_roll");
  // A setting written from outside the panel acts at the next frame.
  t.settings.set_int("sound_on", 0);
  t.step(1);
  EXPECT_TRUE(t.back.muted);
}

TEST(options_panel, stored_values_out_of_range_are_logged_once_and_read_as_the_defaults) {
  ludo_test::test_engine t;
  t.settings.set_int("play_session", 1);
  t.settings.set_int("sound_on", 5);
  t.settings.set_int("fast_moves", -2);
  t.settings.set_int("colour_marks", 9);
  t.settings.set_int(dice_stats::key(seat_kind::bot, 3), -4);
  t.start_scene("start", ludo::build_start_scene);
  t.step(10);
  EXPECT_FALSE(t.back.muted);
  EXPECT_EQ(ludo::options::wait_factor(t.eng), 1.0f);
  EXPECT_FALSE(ludo::options::colour_marks(t.eng));
  int lines = 0;
  for (const std::string& l : t.logs)
    if (l.find("setting \"sound_on\" is 5, not 0 or 1; using 1") != std::string::npos) ++lines;
  EXPECT_EQ(lines, 1);
  EXPECT_TRUE(t.logged("setting \"fast_moves\" is -2, not 0 or 1; using 0"));
  EXPECT_TRUE(t.logged("setting \"colour_marks\" is 9, not 0 or 1; using 0"));
  // The stored values are left for the player to set again.
  EXPECT_EQ(t.settings.get_int("sound_on", 0), 5);

  // A count below zero is read as none, and the next roll counts from there.
  auto& stats = t.eng.current_scene().create("stats").add<dice_stats>();
  EXPECT_EQ(stats.device(seat_kind::bot).faces[2], 0);
  EXPECT_TRUE(t.logged("setting \"dice_bot_3\" is -4, not a count of rolls; using 0"));
  stats.record(2, 3, seat_kind::bot, false);
  EXPECT_EQ(stats.unsaved_device_counts(), (platform::setting_rows{{"dice_bot_3", 1}}));
}

TEST(dice_stats, odd_stored_counts_show_the_same_on_the_panel_and_in_the_dump) {
  constexpr std::int32_t most = std::numeric_limits<std::int32_t>::max();
  struct counts_case {
    const char* name;
    std::vector<std::pair<const char*, std::int32_t>> stored;
    // The human row's last cell, its rolls in all, as the panel shows it and in the dump.
    const char* shown;
    const char* rolls;
    const char* logged;
  };
  const counts_case cases[] = {
      {"every face at the largest count",
       {{"dice_human_1", most},
        {"dice_human_2", most},
        {"dice_human_3", most},
        {"dice_human_4", most},
        {"dice_human_5", most},
        {"dice_human_6", most}},
       "12.9B",
       "12884901882",
       nullptr},
      {"more rolls than the column holds", {{"dice_human_3", 12345}}, "12.3k", "12345", nullptr},
      {"a count below zero",
       {{"dice_human_2", -7}, {"dice_human_5", 3}},
       "3",
       "3",
       "setting \"dice_human_2\" is -7, not a count of rolls; using 0"},
      {"picked below zero",
       {{"dice_human_4", 2}, {"dice_human_picked", -1}},
       "2",
       "2",
       "setting \"dice_human_picked\" is -1, not a count of rolls; using 0"},
  };
  for (const counts_case& c : cases) {
    SCOPED_TRACE(c.name);
    ludo_test::test_engine t;
    t.settings.set_int("play_session", 1);
    for (const auto& [key, value] : c.stored) t.settings.set_int(key, value);
    // The launcher has no match: the panel reads the store alone.
    t.start_scene("start", ludo::build_start_scene);
    t.step(2);
    t.tap("options_button");
    t.tap("stats_button");
    EXPECT_EQ(t.eng.find_object("stats_human_cell6")->get<platform::text_label>()->text, c.shown);
    if (c.logged) {
      EXPECT_TRUE(t.logged(c.logged));
    }
    // A match's dump reads the counts the same way.
    start_ludo(t);
    t.step(1);
    json dump;
    platform::record_writer w(&dump);
    t.eng.find<dice_stats>()->write_record(w);
    EXPECT_EQ(dump["device"]["human"]["rolls"].dump(), c.rolls);
  }
}

// A level picked in a match's options is the level its bots play from their next move, in
// the 2D match (every seat: a human handed to the bot later plays it too) and in the 3D one;
// the launcher's choice is for the matches to come.
TEST(bot_level_choice, a_level_picked_in_a_match_reaches_its_bots_at_once) {
  const auto hint = [](ludo_test::test_engine& t) {
    return t.eng.find_object("options_bots_hint")->get<platform::text_label>()->text;
  };
  std::string for_new_matches;
  {
    ludo_test::test_engine t;
    t.settings.set_int("play_session", 1);
    t.start_scene("start", ludo::build_start_scene);
    t.step(2);
    for_new_matches = hint(t);
  }
  {
    SCOPED_TRACE("2D pause panel");
    ludo_test::test_engine t;
    start_ludo(t);
    t.step(2);
    t.tap("pause_button");
    t.tap("pause_options_button");
    t.tap("options_bot_level_button2");
    EXPECT_EQ(t.eng.find<ludo::game_variables>()->bot_level, (std::array<int, 4>{2, 2, 2, 2}));
    EXPECT_EQ(t.settings.get_int("bot_level4", -1), 2);
    EXPECT_NE(hint(t), for_new_matches) << "the hint says the match's bots change too";
  }
  {
    SCOPED_TRACE("3D menu");
    ludo_test::test_engine t;
    open_3d_options(t);
    t.tap("options_bot_level_button0");
    EXPECT_EQ(t.eng.find<ludo::Player_click_controller>()->bot_level, ludo::bots::easy);
    EXPECT_NE(hint(t), for_new_matches) << "the hint says the match's bots change too";
  }
}

TEST(colour_marks, the_switch_shows_and_hides_every_mark_of_the_2d_match) {
  ludo_test::test_engine t;
  start_ludo(t);
  t.step(2);
  const char* marks[] = {"pawn0_mark_shape",         "pawn13_mark_shape", "yard8_mark_shape",
                         "cube53_mark_shape",        "cube71_mark_shape", "dice_bg2_mark_shape",
                         "avatar0_frame0_mark_shape"};
  for (const char* m : marks) EXPECT_FALSE(shown(t, m)) << m;
  t.tap("pause_button");
  t.tap("pause_options_button");
  t.tap("marks_toggle");
  EXPECT_EQ(t.settings.get_int("colour_marks", -1), 1);
  t.step(1);
  for (const char* m : marks) EXPECT_TRUE(shown(t, m)) << m;
  // Each seat's colour has its own shape: seat 3 plays blue, the diamond.
  EXPECT_EQ(t.eng.find_object("pawn13_mark_shape")->get<platform::image>()->sprite, "mark_diamond");
  EXPECT_EQ(t.eng.find_object("cube53_mark_shape")->get<platform::image>()->sprite, "mark_circle");
  t.tap("marks_toggle");
  t.step(1);
  for (const char* m : marks) EXPECT_FALSE(shown(t, m)) << m;
}

TEST(colour_marks, the_3d_characters_and_the_die_on_turn_carry_their_shapes) {
  ludo_test::test_engine t;
  t.settings.set_int("colour_marks", 1);
  t.settings.set_int("players", 4);
  t.start_scene("main", ludo::build_main_scene);
  t.step(2);
  EXPECT_TRUE(shown(t, "arthur1_mark_shape"));
  EXPECT_TRUE(shown(t, "dice1_mark_shape"));
  EXPECT_FALSE(shown(t, "dice2_mark_shape"));
  std::set<const platform::object*> marks;
  for (const platform::component* c : t.eng.current_scene().components()) {
    const platform::object& o = c->game_object();
    if (o.name().ends_with("_mark_shape") && o.active_in_hierarchy()) marks.insert(&o);
  }
  // Sixteen characters and the one die out, the one on turn.
  EXPECT_EQ(marks.size(), 17u);
  t.settings.set_int("colour_marks", 0);
  t.step(1);
  for (const platform::component* c : t.eng.current_scene().components()) {
    if (c->game_object().name().ends_with("_mark_shape")) {
      EXPECT_FALSE(c->game_object().active_in_hierarchy()) << c->game_object().name();
    }
  }
}

// A character's mark stands out against every square of the board, the white ones and those
// in the seats' colours, by at least the 3:1 contrast that a shape needs to be made out:
// a mark painted like a square is taken for one.
TEST(colour_marks, a_3d_characters_mark_is_never_taken_for_a_square_of_the_board) {
  ludo_test::test_engine t;
  t.settings.set_int("players", 4);
  t.start_scene("main", ludo::build_main_scene);
  t.step(2);
  const auto luminance = [](glm::vec4 c) {
    const auto lin = [](float v) {
      return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
  };
  const auto contrast = [&](glm::vec4 a, glm::vec4 b) {
    const float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
  };
  std::vector<glm::vec4> squares = {glm::vec4(1.0f)};
  for (int seat = 0; seat < 4; ++seat) squares.push_back(ludo::art3d::seat_colour(seat));
  for (int p = 0; p < 16; ++p) {
    const std::string name = ludo::board3d_layout::character_name(p) + "_mark_shape";
    const auto* shape = t.eng.find_object(name)->get<platform::mesh_display>();
    ASSERT_TRUE(shape && shape->mesh) << name;
    // The shape lies a little above its rim.
    std::set<std::array<float, 4>> faces;
    for (const platform::mesh_vertex& v : shape->mesh->vertices)
      if (v.position.y > 0.005f) faces.insert({v.color.r, v.color.g, v.color.b, v.color.a});
    ASSERT_EQ(faces.size(), 1u) << name;
    const auto& f = *faces.begin();
    for (glm::vec4 square : squares)
      EXPECT_GE(contrast({f[0], f[1], f[2], f[3]}, square), 3.0f)
          << name << " against a square of " << square.r << " " << square.g << " " << square.b;
  }
}

// The match camera sees each character's mark whole: no part of the character's own body
// stands between them, wherever the character is on the board and whatever size a shared
// square gives it.
TEST(colour_marks, the_3d_characters_bodies_leave_their_marks_in_view) {
  ludo_test::test_engine t;
  t.settings.set_int("colour_marks", 1);
  t.settings.set_int("players", 4);
  t.start_scene("main", ludo::build_main_scene);
  t.step(2);
  const platform::camera* cam = platform::camera::main_camera(t.eng);
  ASSERT_NE(cam, nullptr);
  // A yard spot, a track square seen from behind, one at the far side, and a home column.
  for (int cube : {0, 5, 29, 58}) {
    for (int p = 0; p < 16; ++p) {
      platform::object& c = *t.eng.find_object(ludo::board3d_layout::character_name(p));
      if (cube != 0) c.set_world_position(ludo::board3d_layout::cube_position(cube));
      c.local_scale = glm::vec3(cube == 29 ? 2.0f : c.local_scale.x);
      t.step(1);
      c.get<platform::box_collider>()->enabled = true;
      const platform::object& mark = *t.eng.find_object(c.name() + "_mark_shape");
      const glm::vec3 centre = mark.world_position();
      const auto seen = cam->project_to_canvas(centre);
      ASSERT_TRUE(seen) << c.name();
      const auto hit = platform::raycast_from_main_camera(t.eng, *seen);
      const float to_mark = glm::distance(cam->game_object().world_position(), centre);
      if (hit && hit->hit == &c) {
        EXPECT_GT(hit->distance, to_mark) << c.name() << " " << cube;
      }
      // On the ground under the character's own square, or before it.
      EXPECT_LT(glm::distance(glm::vec2(centre.x, centre.z),
                              glm::vec2(c.world_position().x, c.world_position().z)),
                2.5f)
          << c.name();
      c.get<platform::box_collider>()->enabled = false;
    }
  }
}

TEST(dice_stats, a_queued_sequence_of_rolls_is_counted_exactly_with_the_picked_one) {
  ludo_test::test_engine t;
  // Seat 0 (human) against the bot of seat 2.
  start_ludo(t, {1, 0, 1, 0});
  t.step(2);
  auto* gc = t.eng.find<ludo::game_controller>();
  auto* stats = t.eng.find<dice_stats>();
  ASSERT_TRUE(gc && stats);
  // Human 3 (no pawn out, the turn passes), bot 5, human picks 4 after a video (the 2 is
  // drawn all the same, and dropped), bot 6 (leaves its yard) and then 1, human 2.
  for (int v : {3, 5, 2, 6, 1, 2}) t.random.queue(v);
  t.tap("dice0");
  t.run_for(5.0f);
  gc->is_reward_user = true;
  gc->reward_value = 4;
  t.tap("dice0");
  t.run_for(9.0f);
  t.tap("dice0");
  t.run_for(2.0f);
  EXPECT_EQ(t.random.queued(), 0u);

  const auto faces = [](const ludo::roll_counts& c) { return c.faces; };
  EXPECT_EQ(faces(stats->match(0)), (std::array<int, 6>{0, 1, 1, 1, 0, 0}));
  EXPECT_EQ(stats->match(0).picked, 1);
  EXPECT_EQ(faces(stats->match(2)), (std::array<int, 6>{1, 0, 0, 0, 1, 1}));
  EXPECT_EQ(stats->match(2).sixes(), 1);
  EXPECT_EQ(stats->match(2).picked, 0);
  EXPECT_EQ(stats->match(1).total(), 0);
  // The device's figures, by seat kind, are in the settings store.
  EXPECT_EQ(faces(stats->device(seat_kind::human)), (std::array<int, 6>{0, 1, 1, 1, 0, 0}));
  EXPECT_EQ(t.settings.get_int("dice_human_picked", 0), 1);
  EXPECT_EQ(t.settings.get_int("dice_bot_6", 0), 1);
  EXPECT_EQ(t.settings.get_int("dice_bot_picked", 0), 0);
  EXPECT_NEAR(stats->device(seat_kind::bot).share(5), 1.0 / 3.0, 1e-9);

  // The statistics panel shows the same figures.
  t.tap("pause_button");
  t.tap("pause_options_button");
  t.tap("stats_button");
  const auto text = [&](const std::string& n) {
    return t.eng.find_object(n)->get<platform::text_label>()->text;
  };
  EXPECT_EQ(text("stats_seat0_cell3"), "1");
  EXPECT_EQ(text("stats_seat2_cell5"), "1");
  EXPECT_EQ(text("stats_seat2_cell6"), "3");
  EXPECT_EQ(text("stats_human_cell1"), "33.3%");
  EXPECT_EQ(text("stats_match_note"), "Counts include 1 picked after a video.");
}

TEST(fast_moves, halve_the_roll_and_the_step_walk_of_a_2d_move) {
  for (int fast : {0, 1}) {
    SCOPED_TRACE(fast ? "fast" : "normal");
    const double f = fast ? 0.5 : 1.0;
    ludo_test::test_engine t(1.0f / 200.0f);
    t.settings.set_int("fast_moves", fast);
    start_ludo(t, {1, 0, 1, 0});
    t.step(2);
    auto* gv = t.eng.find<ludo::game_variables>();
    // A six and a pick of pawn 0 put it on its start square; the five that follows walks it
    // five squares by itself, the lone movable pawn.
    t.random.queue(6);
    t.tap("dice0");
    t.run_for(0.6f);
    t.tap("pawn0");
    t.run_for(1.2f);
    ASSERT_EQ(gv->player_pos[0], 1);
    t.random.queue(5);
    t.tap("dice0");
    // The roll shows after 0.5 s (0.25 s), then a step every 0.1 s (0.05 s).
    const double start = t.eng.time() - 2.0 / 200.0;
    const auto pos_at = [&](double seconds) {
      while (t.eng.time() - start < seconds) t.step(1);
      return gv->player_pos[0];
    };
    EXPECT_EQ(pos_at((0.5 + 0.1) * f - 0.02), 1);
    EXPECT_EQ(pos_at((0.5 + 0.1) * f + 0.02), 2);
    EXPECT_EQ(pos_at((0.5 + 0.5) * f - 0.02), 5);
    EXPECT_EQ(pos_at((0.5 + 0.5) * f + 0.02), 6);
  }
}

TEST(fast_moves, halve_a_3d_walk_and_keep_where_it_ends) {
  struct walk {
    int pawn = -1;
    double seconds = 0.0;
    glm::vec3 end{0.0f};
  };
  // The first three walks of a four-player match, the humans played by the autoplayer.
  const auto first_walks = [](int fast) {
    ludo_test::test_engine t;
    t.settings.set_int("fast_moves", fast);
    t.settings.set_int("players", 4);
    t.start_scene("main", ludo::build_main_scene);
    ludo::autoplayer3d player(t.eng);
    std::vector<ludo::move*> movers;
    for (platform::component* c : t.eng.current_scene().components())
      if (auto* m = dynamic_cast<ludo::move*>(c)) movers.push_back(m);
    std::vector<walk> walks;
    walk w;
    double started = -1.0;
    for (int frame = 0; frame < 60 * 240 && walks.size() < 3; ++frame) {
      player.play();
      t.step(1);
      ludo::move* walking = nullptr;
      for (ludo::move* m : movers)
        if (m->isWalking) walking = m;
      if (walking && started < 0.0) {
        started = t.eng.time();
        w.pawn = walking->player_number;
      } else if (!walking && started >= 0.0) {
        w.seconds = t.eng.time() - started;
        w.end = movers[static_cast<std::size_t>(w.pawn)]->game_object().world_position();
        walks.push_back(w);
        started = -1.0;
      }
    }
    return walks;
  };
  const auto normal = first_walks(0);
  const auto fast = first_walks(1);
  ASSERT_EQ(normal.size(), 3u);
  ASSERT_EQ(fast.size(), 3u);
  for (std::size_t i = 0; i < normal.size(); ++i) {
    SCOPED_TRACE("walk " + std::to_string(i));
    EXPECT_EQ(normal[i].pawn, fast[i].pawn);
    EXPECT_LT(glm::distance(normal[i].end, fast[i].end), 0.3f);
    EXPECT_GT(fast[i].seconds / normal[i].seconds, 0.4);
    EXPECT_LT(fast[i].seconds / normal[i].seconds, 0.6);
  }
}

// Whole matches through the game binary: fast moves change how long a match takes, not how
// it goes.
TEST(fast_moves, a_match_plays_out_the_same_in_about_half_the_game_time) {
  const auto play = [](const std::string& setup, int fast, int seed) {
    const auto r = ludo_test::run_ludo("set fast_moves " + std::to_string(fast) + "\n" + setup +
                                           "frames 1\ndump\nautoplay 20000\nwait 3\ndump\n",
                                       seed);
    EXPECT_EQ(r.status, 0);
    std::vector<json> dumps;
    for (const json& l : r.lines)
      if (l.is_object() && l.contains("dump")) dumps.push_back(l["dump"]);
    return dumps;
  };
  std::string ludo_setup = "set my_color 0\n";
  for (int s = 1; s <= 4; ++s)
    ludo_setup += "set is_bot" + std::to_string(s) + (s == 1 ? " 0\n" : " 1\n") +
                  "set is_player_playing" + std::to_string(s) + " 1\n";
  struct match_case {
    const char* what;
    std::string setup;
    const char* record;
    const char* field;
  };
  for (const match_case& c : {match_case{"2D, against three bots", ludo_setup + "load Ludo\n",
                                         "game_variables", "player_pos"},
                              match_case{"3D, against the computer", "set players 1\nload main\n",
                                         "player_variables", "player_position"}}) {
    SCOPED_TRACE(c.what);
    const auto normal = play(c.setup, 0, 4);
    const auto fast = play(c.setup, 1, 4);
    ASSERT_EQ(normal.size(), 2u);
    ASSERT_EQ(fast.size(), 2u);
    const json& n = normal[1]["state"];
    const json& f = fast[1]["state"];
    EXPECT_EQ(n[c.record][c.field], f[c.record][c.field]);
    EXPECT_EQ(n["dice_stats"]["match"], f["dice_stats"]["match"]);
    if (n.contains("winner")) {
      EXPECT_EQ(n["winner"]["winner_list"], f["winner"]["winner_list"]);
    }
    EXPECT_EQ(f["options"]["fast_moves"], 1);
    // The global time scale is the pause menus' alone: it stays 1 while the match runs.
    EXPECT_EQ(fast[0]["time_scale"], 1.0);
    const double tn = normal[1]["time"].get<double>() - normal[0]["time"].get<double>();
    const double tf = fast[1]["time"].get<double>() - fast[0]["time"].get<double>();
    EXPECT_GT(tf / tn, 0.45);
    EXPECT_LT(tf / tn, 0.56);
  }
}

}  // namespace
