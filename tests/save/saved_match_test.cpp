// The unfinished match kept for Continue: what is written at a resting point comes back
// into the match records and onto the board, a save that cannot be used is set aside, the
// launcher asks before a new match replaces a saved one, and a finished match clears it.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ads/ad_services.hpp"
#include "ads/rewarded_ad.hpp"
#include "board/Dice.hpp"
#include "board/game_controller.hpp"
#include "board/game_variables.hpp"
#include "board/path.hpp"
#include "board/winner.hpp"
#include "board3d/Player_movement.hpp"
#include "board3d/board_layout.hpp"
#include "board3d/main_fixture.hpp"
#include "frontend/bot_level.hpp"
#include "frontend/dice_stats.hpp"
#include "frontend/loading_game.hpp"
#include "menus/menu_fixture.hpp"
#include "menus/pause_menu.hpp"
#include "platform/sqlite_match_store.hpp"
#include "platform/sqlite_settings_store.hpp"
#include "platform/ui.hpp"
#include "save/continue_offer.hpp"
#include "save/saved_match_format.hpp"
#include "save/saved_match_keeper.hpp"
#include "save/saved_match_keeper3d.hpp"
#include "scenes/ludo_scene.hpp"
#include "scenes/main_menu_scene.hpp"
#include "scenes/main_scene.hpp"
#include "scenes/start_scene.hpp"
#include "support/test_engine.hpp"

namespace {

using ludo::saved_match;
using ludo::saved_match_2d;
using ludo::saved_match_3d;

// A seat's setting key: the digit counts from 1.
std::string key(const char* prefix, int seat) { return prefix + std::to_string(seat + 1); }
// A numbered object of the scene.
std::string named(const char* prefix, int n) { return prefix + std::to_string(n); }

// Seat s's pawns at the given route steps, with the cubes the route rule gives them.
void place(saved_match_2d& m, int seat, std::array<int, 4> steps) {
  for (int i = 0; i < 4; ++i) {
    const int p = 4 * seat + i;
    m.player_pos[static_cast<std::size_t>(p)] = steps[static_cast<std::size_t>(i)];
    m.player_cube_num[static_cast<std::size_t>(p)] =
        ludo::path::cube_of(seat, steps[static_cast<std::size_t>(i)]);
  }
}

saved_match_2d table(std::array<bool, 4> seated, std::array<bool, 4> bots) {
  saved_match_2d m;
  m.seated = seated;
  m.setup_bots = bots;
  m.is_player_is_bot = bots;
  m.is_player_playing = seated;
  return m;
}

struct case_2d {
  const char* name;
  saved_match_2d m;
};

// Resting points a 2D match can reach, one for each thing a resume must bring back.
std::vector<case_2d> cases_2d() {
  std::vector<case_2d> out;
  {
    // Two of seat 0's pawns share a cube, a third stands where a capture sent a rival home.
    auto m = table({true, true, true, true}, {false, true, true, true});
    place(m, 0, {5, 5, 30, 0});
    place(m, 1, {1, 0, 0, 0});
    place(m, 2, {0, 0, 0, 0});
    place(m, 3, {12, 40, 0, 0});
    m.dice_Value = 6;
    out.push_back({"stacked_pawns_after_a_capture", m});
  }
  {
    // Seat 2 was removed from the match; seat 3 is on turn.
    auto m = table({true, true, true, true}, {false, true, true, true});
    m.is_player_playing[2] = false;
    place(m, 0, {3, 0, 0, 0});
    place(m, 3, {20, 20, 20, 0});
    m.turn = 3;
    m.my_color = 2;
    out.push_back({"removed_seat_three_pawns_stacked", m});
  }
  {
    // Pass and play among three; seat 1 was handed to the bot.
    auto m = table({true, true, true, false}, {false, false, false, false});
    m.is_player_is_bot[1] = true;
    place(m, 1, {51, 52, 0, 0});
    place(m, 2, {9, 0, 0, 0});
    m.turn = 1;
    out.push_back({"bot_switched_in_on_turn", m});
  }
  {
    // Seat 1 has finished first; the rank is kept and its pieces are gone from the board.
    auto m = table({true, true, true, false}, {false, true, true, false});
    place(m, 1, {57, 57, 57, 57});
    m.is_player_playing[1] = false;
    m.winner_list[1] = 1;
    m.winner_index = 2;
    place(m, 0, {56, 44, 0, 0});
    place(m, 2, {10, 0, 0, 0});
    m.turn = 2;
    m.my_color = 3;
    out.push_back({"rank_given", m});
  }
  {
    // One human against bots of mixed levels, three rewarded rolls used and a value picked
    // for the next.
    auto m = table({true, true, true, true}, {false, true, true, true});
    m.bot_level = {2, 0, 2, 1};
    place(m, 0, {7, 0, 0, 0});
    m.ad_left = 1;
    m.is_reward_user = true;
    m.reward_value = 5;
    // This match's rolls so far, a picked one among seat 0's, go on after the resume.
    m.match_rolls = {1, 0, 2, 0, 1, 3, 1, 0, 2, 2, 0, 1, 0, 1, 0, 1};
    out.push_back({"rewards_used", m});
  }
  {
    // A video has paid out and the game closed before the value was picked.
    auto m = table({true, true, true, false}, {false, true, true, false});
    place(m, 0, {2, 0, 0, 0});
    m.ad_left = 3;
    m.reward_panel_showing = true;
    out.push_back({"reward_being_picked", m});
  }
  return out;
}

// Scene "Ludo" as the setup screen leaves it.
struct match_2d {
  explicit match_2d(const saved_match_2d& setup, bool resume) {
    t.settings.set_int("my_color", setup.my_color);
    for (int s = 0; s < 4; ++s) {
      t.settings.set_int(key("is_bot", s), setup.setup_bots[static_cast<std::size_t>(s)] ? 1 : 0);
      t.settings.set_int(key("is_player_playing", s),
                         setup.seated[static_cast<std::size_t>(s)] ? 1 : 0);
    }
    if (resume) {
      t.eng.saved_matches().save(ludo::encode_saved_match(setup));
      t.eng.saved_matches().request_resume(true);
    }
    t.start_scene("Ludo", ludo::build_ludo_scene);
    gv = t.eng.find<ludo::game_variables>();
    gc = t.eng.find<ludo::game_controller>();
    w = t.eng.find<ludo::winner>();
    keeper = t.eng.find<ludo::saved_match_keeper>();
    EXPECT_TRUE(gv && gc && w && keeper);
  }
  platform::object& obj(const std::string& name) {
    platform::object* o = t.eng.find_object(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  std::optional<saved_match_2d> stored() {
    const auto s = t.eng.saved_matches().load();
    if (!s) return std::nullopt;
    auto d = ludo::decode_saved_match(*s);
    EXPECT_TRUE(std::holds_alternative<saved_match>(d)) << std::get<std::string>(d);
    return std::get<saved_match_2d>(std::get<saved_match>(d));
  }
  ludo_test::test_engine t;
  ludo::game_variables* gv = nullptr;
  ludo::game_controller* gc = nullptr;
  ludo::winner* w = nullptr;
  ludo::saved_match_keeper* keeper = nullptr;
};

class round_trip_2d : public ::testing::TestWithParam<case_2d> {};

TEST_P(round_trip_2d, comes_back_into_the_records_and_onto_the_board) {
  const saved_match_2d& m = GetParam().m;
  // The stored form reads back as it was written.
  const auto decoded = ludo::decode_saved_match(ludo::encode_saved_match(m));
  ASSERT_TRUE(std::holds_alternative<saved_match>(decoded)) << std::get<std::string>(decoded);
  EXPECT_EQ(std::get<saved_match_2d>(std::get<saved_match>(decoded)), m);

  match_2d g(m, true);
  g.t.step(3);
  EXPECT_EQ(g.gv->player_pos, m.player_pos);
  EXPECT_EQ(g.gv->player_cube_num, m.player_cube_num);
  EXPECT_EQ(g.gv->turn, m.turn);
  EXPECT_EQ(g.gv->is_player_is_bot, m.is_player_is_bot);
  EXPECT_EQ(g.gv->is_player_playing, m.is_player_playing);
  EXPECT_EQ(g.gv->bot_level, m.bot_level);
  EXPECT_EQ(g.w->winner_list, m.winner_list);
  EXPECT_EQ(g.w->winner_index, m.winner_index);
  EXPECT_EQ(g.gc->is_reward_user, m.is_reward_user);
  EXPECT_EQ(g.gc->reward_value, m.reward_value);
  EXPECT_EQ(g.t.eng.find<ludo::rewarded_ad>()->ad_left, m.ad_left);
  EXPECT_EQ(g.t.eng.find<ludo::dice_stats>()->match_list(), m.match_rolls);

  // The dice is offered to the seat on turn and to no other.
  for (int s = 0; s < 4; ++s)
    EXPECT_EQ(g.obj(named("dice", s)).active_self(), s == m.turn) << "dice of seat " << s;
  if (!m.is_player_is_bot[static_cast<std::size_t>(m.turn)]) {
    EXPECT_TRUE(g.obj(named("dice", m.turn)).get<platform::button>()->is_enabled());
  }

  // Pawns stand on their cubes, several on one cube side by side and smaller; the pawns of a
  // seat that is out are gone, and a rank badge shows for the seat that finished.
  for (int p = 0; p < 16; ++p) {
    const int seat = p / 4;
    platform::object& pawn = g.obj(named("pawn", p));
    const bool out = !m.is_player_playing[static_cast<std::size_t>(seat)];
    EXPECT_EQ(pawn.active_self(), !out && m.seated[static_cast<std::size_t>(seat)]) << "pawn " << p;
    const int cube = m.player_cube_num[static_cast<std::size_t>(p)];
    const glm::vec3 spot = cube ? g.obj(named("cube", cube)).world_position()
                                : g.obj(named("yard", p)).world_position();
    int sharing = 0;
    for (int q = 0; q < 16; ++q)
      sharing += cube != 0 && m.player_cube_num[static_cast<std::size_t>(q)] == cube;
    if (sharing <= 1) {
      EXPECT_NEAR(pawn.world_position().x, spot.x, 0.01f) << "pawn " << p;
      EXPECT_NEAR(pawn.world_position().y, spot.y, 0.01f) << "pawn " << p;
    } else {
      EXPECT_NEAR(pawn.world_position().x, spot.x, 25.0f) << "pawn " << p;
      EXPECT_LT(pawn.local_scale.x, 1.0f) << "pawn " << p;
      for (int q = 0; q < p; ++q) {
        if (m.player_cube_num[static_cast<std::size_t>(q)] != cube) continue;
        EXPECT_NE(g.obj(named("pawn", q)).world_position().x, pawn.world_position().x)
            << "pawns " << q << " and " << p << " hide each other";
      }
    }
  }
  for (int s = 0; s < 4; ++s)
    for (int r = 1; r <= 4; ++r)
      EXPECT_EQ(g.obj(named("rank_badge", 4 * s + r - 1)).active_self(),
                m.winner_list[static_cast<std::size_t>(s)] == r);

  // What is written at this resting point is the match that was resumed.
  EXPECT_EQ(g.stored(), m);
  EXPECT_EQ(g.keeper->capture(), m);
}

INSTANTIATE_TEST_SUITE_P(states, round_trip_2d, ::testing::ValuesIn(cases_2d()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(saved_match_2d_live, is_written_only_when_the_dice_is_offered) {
  auto setup = table({true, false, true, false}, {false, false, true, false});
  match_2d g(setup, false);
  g.t.step(2);
  // The first offer is a resting point.
  ASSERT_TRUE(g.stored().has_value());
  EXPECT_EQ(g.stored()->turn, 0);
  // A roll and the walk that follows are not; the next offer is.
  g.t.random.queue(6);
  g.t.tap("dice0");
  // Every pawn may leave the yard on a six: the human picks one.
  for (int i = 0; i < 120 && !g.gc->activate_player_click; ++i) g.t.step(1);
  EXPECT_FALSE(g.keeper->capture().has_value());
  g.t.tap("pawn0");
  // From the roll until the dice is offered again nothing is at rest.
  int frames = 0;
  for (; !g.gc->activate_dice_click && frames < 600; ++frames) {
    EXPECT_FALSE(g.keeper->capture().has_value()) << "frame " << frames;
    g.t.step(1);
  }
  EXPECT_GT(frames, 60) << "the walk and the hand-over take over a second";
  g.t.step(1);
  ASSERT_TRUE(g.stored().has_value());
  EXPECT_EQ(g.stored()->player_pos[0], 1);
  EXPECT_EQ(g.stored()->turn, 0) << "a six rolls again";
}

TEST(saved_match_2d_live, a_table_no_setup_makes_is_not_kept) {
  // A script can start a match with any settings; such a match is played but not saved,
  // rather than saved and set aside at the next start.
  match_2d g(table({true, true, false, false}, {false, true, false, false}), false);
  g.t.run_for(3.0f);
  EXPECT_FALSE(g.t.eng.saved_matches().load().has_value());
  int lines = 0;
  for (const auto& line : g.t.logs)
    lines += line.find("not kept for Continue") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

TEST(saved_match_2d_live, a_match_decided_between_frames_is_cleared_without_a_word) {
  // Two humans against two bots. Seat 1 is handed to the bot, and on a bot's turn seat 0
  // too: no human is left, so the match is over before the finishing check marks it so, and
  // there is nothing left to keep.
  match_2d g(table({true, true, true, true}, {false, false, true, true}), false);
  g.t.step(3);
  const auto hand_to_bot = [&](int seat) {
    g.t.tap("pause_button");
    g.t.tap("to_bot_open_button");
    g.t.step();
    g.t.tap("to_bot_row" + std::to_string(seat));
    ASSERT_TRUE(g.gv->is_player_is_bot[static_cast<std::size_t>(seat)]) << "seat " << seat;
  };
  hand_to_bot(1);
  g.t.tap("to_bot_close_button");
  g.t.tap("resume_button");
  g.t.random.queue(1);
  g.t.tap("dice0");
  for (int i = 0; i < 600 && !(g.gv->turn == 1 && g.keeper->capture()); ++i) g.t.step();
  ASSERT_EQ(g.gv->turn, 1);
  hand_to_bot(0);
  g.t.step(2);
  EXPECT_TRUE(g.w->game_over);
  EXPECT_FALSE(g.t.eng.saved_matches().load().has_value());
  for (const auto& line : g.t.logs) EXPECT_EQ(line.find("saved match:"), std::string::npos) << line;
}

TEST(saved_match_2d_live, a_finished_match_clears_the_save_and_home_keeps_it) {
  // Seat 0 is one step from bringing its last pawn home against a bot.
  auto m = table({true, false, true, false}, {false, false, true, false});
  place(m, 0, {57, 57, 57, 56});
  place(m, 2, {10, 0, 0, 0});
  {
    match_2d g(m, true);
    g.t.step(3);
    ASSERT_TRUE(g.stored().has_value());
    // Home: the pause menu's way out leaves the save for Continue.
    g.t.eng.register_scene("Main Menu", [](platform::scene& s) { s.create("setup_screen"); });
    g.t.tap("pause_button");
    g.t.tap("home_button");
    g.t.run_for(1.0f);
    EXPECT_EQ(g.t.eng.current_scene().name(), "Main Menu");
    EXPECT_TRUE(g.t.eng.saved_matches().load().has_value());
  }
  match_2d g(m, true);
  g.t.step(3);
  g.t.random.queue(1);
  g.t.tap("dice0");
  g.t.run_for(3.0f);
  EXPECT_TRUE(g.w->game_over);
  EXPECT_FALSE(g.t.eng.saved_matches().load().has_value());
  // The winning roll reaches the device's counts as the save goes.
  EXPECT_EQ(g.t.settings.get_int("dice_human_1", 0), 1);
}

TEST(saved_match_2d_live, the_device_counts_only_the_rolls_of_the_match_kept) {
  match_2d g(table({true, false, true, false}, {false, false, true, false}), false);
  auto* stats = g.t.eng.find<ludo::dice_stats>();
  ASSERT_NE(stats, nullptr);
  g.t.step(2);
  ASSERT_TRUE(g.stored().has_value());
  // A six, then the game closes while the human is still to pick the pawn it moves.
  g.t.random.queue(6);
  g.t.tap("dice0");
  for (int i = 0; i < 120 && !g.gc->activate_player_click; ++i) g.t.step(1);
  ASSERT_TRUE(g.gc->activate_player_click);
  EXPECT_EQ(stats->match(0).total(), 1);
  EXPECT_EQ(stats->device(ludo::seat_kind::human).sixes(), 1) << "the panel shows the roll";
  EXPECT_EQ(g.t.settings.get_int("dice_human_6", 0), 0) << "the kept match has not rolled yet";

  // Continue plays that roll again: counted once, as the match counts it.
  g.t.eng.saved_matches().request_resume(true);
  g.t.start_scene("Ludo", ludo::build_ludo_scene);
  g.gc = g.t.eng.find<ludo::game_controller>();
  stats = g.t.eng.find<ludo::dice_stats>();
  g.t.step(3);
  EXPECT_EQ(stats->match(0).total(), 0);
  EXPECT_EQ(g.t.settings.get_int("dice_human_6", 0), 0);
  g.t.random.queue(6);
  g.t.tap("dice0");
  for (int i = 0; i < 120 && !g.gc->activate_player_click; ++i) g.t.step(1);
  g.t.tap("pawn0");
  g.t.run_for(3.0f);
  ASSERT_TRUE(g.stored().has_value());
  EXPECT_EQ(g.stored()->player_pos[0], 1);
  EXPECT_EQ(g.t.settings.get_int("dice_human_6", 0), 1);
  EXPECT_EQ(stats->device(ludo::seat_kind::human).total(), stats->match(0).total());
}

TEST(saved_match_2d_live, a_video_paid_for_brings_its_picker_back_after_a_close) {
  ludo_test::menu_match m;
  const auto with_ads = [](platform::scene& s) {
    ludo::add_ad_services(s);
    ludo::build_ludo_scene(s);
  };
  platform::ad_event ready;
  ready.notice = platform::ad_notice::rewarded_availability;
  ready.available = true;
  m.sdk.raise(ready);
  m.t.step();
  m.t.tap("reward_button");
  m.notice(platform::ad_notice::rewarded_reward);
  m.t.step(2);
  ASSERT_TRUE(m.shown("reward_panel"));
  ASSERT_EQ(m.reward().ad_left, 3);

  // The game closes on the picker; Continue opens it again, with the video counted once.
  m.t.eng.saved_matches().request_resume(true);
  m.t.start_scene("Ludo", with_ads);
  m.t.step(3);
  EXPECT_TRUE(m.shown("reward_panel"));
  EXPECT_TRUE(m.reward().reward_panel_showing);
  EXPECT_EQ(m.reward().ad_left, 3);
  EXPECT_EQ(m.text("rewards_left_text"), "3");
  m.t.tap("reward_value_button5");
  EXPECT_FALSE(m.shown("reward_panel"));
  m.t.random.queue(1);
  m.t.tap("dice0");
  EXPECT_EQ(m.gv().dice_Value, 5);
}

// The 3D match.

struct case_3d {
  const char* name;
  saved_match_3d m;
};

std::vector<case_3d> cases_3d() {
  std::vector<case_3d> out;
  saved_match_3d m;
  m.Number_of_players = 1;
  m.player_position = {14, 0, 0, 0, 150, 150, 150, 150, 3, 3, 0, 0, 150, 150, 150, 150};
  m.turn = 2;
  m.checking_dice_number = {2, 0, 4, 0};
  m.dice_value = 6;
  m.bot_level = 0;
  out.push_back({"bot_on_turn_two_characters_share_a_square", m});
  m = {};
  m.Number_of_players = 4;
  m.player_position = {57, 57, 57, 50, 1, 0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 52};
  m.turn = 3;
  m.checking_dice_number = {1, 5, 3, 2};
  m.dice_value = 2;
  m.match_rolls = {3, 1, 0, 2, 2, 4, 0, 0, 1, 1, 1, 1, 1, 1, 0, 1};
  m.match_forced = {3, 1, 0, 0};
  out.push_back({"four_players_near_home", m});
  m = {};
  m.Number_of_players = 3;
  m.player_position = {0, 0, 0, 0, 26, 0, 0, 0, 0, 0, 0, 0, 150, 150, 150, 150};
  m.turn = 1;
  out.push_back({"three_players", m});
  return out;
}

class round_trip_3d : public ::testing::TestWithParam<case_3d> {};

TEST_P(round_trip_3d, comes_back_into_the_record_and_onto_the_board) {
  const saved_match_3d& m = GetParam().m;
  const auto decoded = ludo::decode_saved_match(ludo::encode_saved_match(m));
  ASSERT_TRUE(std::holds_alternative<saved_match>(decoded)) << std::get<std::string>(decoded);
  EXPECT_EQ(std::get<saved_match_3d>(std::get<saved_match>(decoded)), m);

  board3d_test::main_match g(m.Number_of_players);
  g.t.eng.saved_matches().save(ludo::encode_saved_match(m));
  g.t.eng.saved_matches().request_resume(true);
  g.t.run_for(0.3f);
  EXPECT_EQ(g.pv->player_position, m.player_position);
  EXPECT_EQ(g.pv->turn, m.turn);
  EXPECT_EQ(g.dc->checking_dice_number, m.checking_dice_number);
  EXPECT_EQ(g.pcc->bot_level, m.bot_level);
  EXPECT_EQ(g.t.eng.find<ludo::dice_stats>()->match_list(), m.match_rolls);
  EXPECT_EQ(g.t.eng.find<ludo::dice_stats>()->forced_list(), m.match_forced);
  EXPECT_TRUE(g.shown(ludo::board3d_layout::dice_name(m.turn)));
  for (int p = 0; p < 16; ++p) {
    const int step = m.player_position[static_cast<std::size_t>(p)];
    if (step == 150) continue;
    const glm::vec3 at = g.obj(ludo::board3d_layout::character_name(p)).world_position();
    const int cube = ludo::Player_movement::get_cube_number(p / 4, step);
    const glm::vec3 spot =
        cube ? ludo::board3d_layout::cube_position(cube)
             : glm::vec3(ludo::board3d_layout::yard_spots[static_cast<std::size_t>(p)].x, 0.0f,
                         ludo::board3d_layout::yard_spots[static_cast<std::size_t>(p)].z);
    EXPECT_LT(glm::distance(glm::vec2(at.x, at.z), glm::vec2(spot.x, spot.z)), 1.2f)
        << "character " << p << " stands away from its square";
  }
  const auto kept = g.t.eng.saved_matches().load();
  ASSERT_TRUE(kept.has_value());
  const auto back = ludo::decode_saved_match(*kept);
  ASSERT_TRUE(std::holds_alternative<saved_match>(back));
  EXPECT_EQ(std::get<saved_match_3d>(std::get<saved_match>(back)), m);
}

INSTANTIATE_TEST_SUITE_P(states, round_trip_3d, ::testing::ValuesIn(cases_3d()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(saved_match_3d_live, a_capture_waiting_to_be_put_back_is_saved_as_back_home) {
  board3d_test::main_match g(2);
  g.t.run_for(0.3f);
  auto* keeper = g.t.eng.find<ludo::saved_match_keeper3d>();
  ASSERT_NE(keeper, nullptr);
  g.put(8, 20);
  g.pv->reset_position = 8;
  const auto m = keeper->capture();
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->player_position[8], 0);
  // While a roll is played the match is not at rest.
  g.pv->movestracer = 3;
  EXPECT_FALSE(keeper->capture().has_value());
}

TEST(saved_match_3d_live, a_winner_clears_the_save) {
  saved_match_3d m;
  m.Number_of_players = 2;
  m.player_position = {57, 57, 57, 56, 150, 150, 150, 150, 0, 0, 0, 0, 150, 150, 150, 150};
  board3d_test::main_match g(2);
  g.t.eng.saved_matches().save(ludo::encode_saved_match(m));
  g.t.eng.saved_matches().request_resume(true);
  g.t.run_for(0.3f);
  ASSERT_TRUE(g.t.eng.saved_matches().load().has_value());
  g.roll(1);
  ASSERT_TRUE(g.run_until([&] { return g.pv->winner != 0; }, 1800));
  g.t.step(2);
  EXPECT_FALSE(g.t.eng.saved_matches().load().has_value());
}

// The bots' levels across a resume, for a match of either kind: `start` loads the match's
// scene with the settings as they stand, `levels` reads the levels its bots play at.
void check_levels_across_resumes(ludo_test::test_engine& t, const std::function<void()>& start,
                                 const std::function<std::vector<int>()>& levels) {
  const auto choose_for_all = [&t](int level) {
    for (int s = 0; s < 4; ++s) t.settings.set_int(ludo::bots::level_key(s), level);
  };
  const auto resume = [&] {
    t.eng.saved_matches().request_resume(true);
    start();
    t.run_for(0.3f);
  };
  // A match against Hard bots is saved; the player then picks Easy for a later match and
  // continues this one: its bots play on as Hard, and the choice stands for the next match.
  choose_for_all(ludo::bots::hard);
  start();
  t.run_for(0.3f);
  const std::size_t bots = levels().size();
  ASSERT_TRUE(t.eng.saved_matches().load().has_value());
  choose_for_all(ludo::bots::easy);
  resume();
  EXPECT_EQ(levels(), std::vector<int>(bots, ludo::bots::hard));
  EXPECT_EQ(t.settings.get_int(ludo::bots::level_key(2), -1), ludo::bots::easy);

  // A save made before the levels were kept resumes with the levels the settings hold.
  auto stored = t.eng.saved_matches().load();
  ASSERT_TRUE(stored.has_value());
  nlohmann::json state = nlohmann::json::parse(stored->state);
  state.erase("bot_level");
  stored->state = state.dump();
  t.eng.saved_matches().save(*stored);
  resume();
  EXPECT_EQ(levels(), std::vector<int>(bots, ludo::bots::easy));
}

TEST(saved_match_levels, a_resumed_2d_match_plays_its_bots_at_the_levels_it_started_with) {
  match_2d g(table({true, true, true, false}, {false, true, true, false}), false);
  check_levels_across_resumes(
      g.t, [&g] { g.t.start_scene("Ludo", ludo::build_ludo_scene); },
      [&g] {
        const auto& level = g.t.eng.find<ludo::game_variables>()->bot_level;
        return std::vector<int>(level.begin(), level.end());
      });
}

TEST(saved_match_levels, a_resumed_3d_match_plays_its_bot_at_the_level_it_started_with) {
  board3d_test::main_match g(1);
  check_levels_across_resumes(
      g.t,
      [&g] {
        g.t.start_scene("main", [](platform::scene& s) {
          ludo::add_ad_services(s);
          ludo::build_main_scene(s);
        });
      },
      [&g] { return std::vector<int>{g.t.eng.find<ludo::Player_click_controller>()->bot_level}; });
}

// What the launcher makes of a save.

struct launcher {
  launcher() {
    t.settings.set_int("play_session", 1);
    t.eng.register_scene("Main Menu", [](platform::scene& s) { s.create("setup_screen"); });
    t.eng.register_scene("main", [](platform::scene& s) { s.create("match_3d"); });
    t.eng.register_scene("Ludo", [](platform::scene& s) { s.create("match_2d"); });
  }
  void boot() {
    t.start_scene("start", ludo::build_start_scene);
    offer = t.eng.find<ludo::continue_offer>();
    ASSERT_NE(offer, nullptr);
  }
  bool shown(const std::string& name) {
    platform::object* o = t.eng.find_object(name);
    EXPECT_NE(o, nullptr) << name;
    return o && o->active_in_hierarchy();
  }
  void store(const saved_match& m, std::int64_t saved_at, std::int64_t now) {
    matches.set_now(saved_at);
    matches.save(ludo::encode_saved_match(m));
    matches.set_now(now);
  }
  ludo_test::test_engine t;
  platform::memory_match_store& matches =
      static_cast<platform::memory_match_store&>(t.eng.saved_matches());
  ludo::continue_offer* offer = nullptr;
};

saved_match_2d three_seats() {
  auto m = table({true, true, true, false}, {false, true, true, false});
  place(m, 0, {5, 0, 0, 0});
  return m;
}

TEST(continue_button, names_the_saved_match_and_resumes_it) {
  launcher l;
  auto m = three_seats();
  m.my_color = 2;
  l.store(m, 1000, 1000 + 14 * 60 + 30);
  l.boot();
  l.t.step(1);
  ASSERT_TRUE(l.shown("continue_button"));
  EXPECT_EQ(l.t.eng.find_object("continue_line")->get<platform::text_label>()->text,
            "2D, 3 players, 14 min ago");
  l.t.tap("continue_button");
  l.t.run_for(1.0f);
  EXPECT_EQ(l.t.eng.current_scene().name(), "Ludo");
  // The setup goes back to the settings the match scene starts from.
  EXPECT_EQ(l.t.settings.get_int("my_color", -1), 2);
  EXPECT_EQ(l.t.settings.get_int("is_player_playing4", -1), 0);
  EXPECT_EQ(l.t.settings.get_int("is_bot2", -1), 1);
  EXPECT_TRUE(l.matches.resume_requested());
}

TEST(continue_button, describes_each_kind_of_match) {
  saved_match_3d vs_bot;
  vs_bot.Number_of_players = 1;
  saved_match_3d four;
  four.Number_of_players = 4;
  EXPECT_EQ(ludo::describe_saved_match(vs_bot, 0, 30), "3D, vs Computer, just now");
  EXPECT_EQ(ludo::describe_saved_match(four, 0, 3 * 3600), "3D, 4 players, 3 h ago");
  EXPECT_EQ(ludo::describe_saved_match(three_seats(), 0, 5 * 86400), "2D, 3 players, 5 days ago");
  // A clock set back since the save.
  EXPECT_EQ(ludo::describe_saved_match(three_seats(), 500, 100), "2D, 3 players, just now");
}

TEST(continue_button, any_stored_time_gives_an_age_without_overflowing) {
  constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t highest = std::numeric_limits<std::int64_t>::max();
  struct age_case {
    std::int64_t saved_at;
    std::int64_t now;
    const char* age;
  };
  const age_case cases[] = {
      {lowest, 1'700'000'000, "106751991167300 days ago"},
      {lowest, highest, "106751991167300 days ago"},
      {lowest, -1, "106751991167300 days ago"},
      {-3 * 86400, 1, "3 days ago"},
      {highest, lowest, "just now"},
      {highest, 0, "just now"},
      {0, highest, "106751991167300 days ago"},
  };
  for (const age_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.saved_at) + " " + std::to_string(c.now));
    EXPECT_EQ(ludo::describe_saved_match(three_seats(), c.saved_at, c.now),
              std::string("2D, 3 players, ") + c.age);
  }
}

TEST(continue_button, is_absent_without_a_save_and_new_matches_start_at_once) {
  launcher l;
  l.boot();
  l.t.step(1);
  EXPECT_FALSE(l.shown("continue_button"));
  EXPECT_EQ(l.t.eng.find_object("logo")->local_position.y, 1020.0f);
  // The launcher takes no 3D start in its first two seconds.
  l.t.run_for(2.1f);
  l.t.tap("one_player_button");
  l.t.run_for(1.0f);
  EXPECT_EQ(l.t.eng.current_scene().name(), "main");
}

TEST(saved_match_prompt, asks_before_a_new_match_and_discarding_starts_it) {
  launcher l;
  l.store(three_seats(), 0, 60);
  l.boot();
  l.t.run_for(2.1f);
  l.t.tap("one_player_button");
  l.t.step(2);
  EXPECT_TRUE(l.shown("saved_match_prompt"));
  EXPECT_EQ(l.t.eng.current_scene().name(), "start");
  EXPECT_EQ(l.t.eng.find_object("saved_match_prompt_line")->get<platform::text_label>()->text,
            "2D, 3 players, 1 min ago");
  // Closing the question starts nothing and keeps the save.
  l.t.tap("saved_match_prompt_close_button");
  EXPECT_FALSE(l.shown("saved_match_prompt"));
  l.t.step(5);
  EXPECT_EQ(l.t.eng.current_scene().name(), "start");
  EXPECT_TRUE(l.matches.load().has_value());

  // So does the back key, and the launcher under the question does not take it as well.
  l.t.tap("one_player_button");
  ASSERT_TRUE(l.shown("saved_match_prompt"));
  l.t.back_key();
  EXPECT_FALSE(l.shown("saved_match_prompt"));
  EXPECT_FALSE(l.shown("quiz_panel"));
  l.t.back_key();
  EXPECT_TRUE(l.shown("quiz_panel")) << "the back key works as before once the question is gone";
  l.t.tap("quiz_close_button");

  l.t.tap("one_player_button");
  l.t.tap("discard_saved_button");
  EXPECT_FALSE(l.matches.load().has_value());
  l.t.run_for(1.0f);
  EXPECT_EQ(l.t.eng.current_scene().name(), "main");
  EXPECT_EQ(l.t.settings.get_int("players", 0), 1);
  EXPECT_FALSE(l.matches.resume_requested());
}

// The launcher ignores a 3D start in its first two seconds; the question must not come up
// for such a press, or "Start new match" would discard the save for a match that never starts.
TEST(saved_match_prompt, an_early_3d_start_neither_asks_nor_discards) {
  for (const char* start : {"one_player_button", "start_game_button"}) {
    SCOPED_TRACE(start);
    launcher l;
    l.store(three_seats(), 0, 60);
    l.t.settings.set_int("players", 2);
    l.boot();
    l.t.run_for(0.3f);
    if (std::string(start) == "start_game_button") l.t.tap("pass_n_play_button");
    l.t.tap(start);
    EXPECT_FALSE(l.shown("saved_match_prompt"));
    l.t.tap("discard_saved_button");
    l.t.run_for(2.5f);
    EXPECT_TRUE(l.matches.load().has_value());
    EXPECT_EQ(l.t.eng.current_scene().name(), "start");
    EXPECT_EQ(l.t.settings.get_int("players", 0), 2);

    // Once the guard has run out the same press asks. Were the guard to hold again by the
    // answer, nothing would be discarded either.
    l.t.tap(start);
    ASSERT_TRUE(l.shown("saved_match_prompt"));
    l.t.eng.find<ludo::loading_game>()->t = 1.0f;
    l.t.tap("discard_saved_button");
    l.t.run_for(0.5f);
    EXPECT_TRUE(l.matches.load().has_value());
    EXPECT_EQ(l.t.eng.current_scene().name(), "start");
  }
}

TEST(saved_match_prompt, continuing_from_it_resumes_the_saved_match) {
  launcher l;
  saved_match_3d m;
  m.Number_of_players = 3;
  m.player_position = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 150, 150, 150, 150};
  l.store(m, 0, 0);
  l.t.settings.set_int("players", 1);
  l.boot();
  l.t.run_for(2.1f);
  l.t.tap("pass_n_play_button");
  l.t.tap("players4_button");
  l.t.tap("start_game_button");
  ASSERT_TRUE(l.shown("saved_match_prompt"));
  l.t.tap("continue_saved_button");
  l.t.run_for(1.0f);
  EXPECT_EQ(l.t.eng.current_scene().name(), "main");
  EXPECT_EQ(l.t.settings.get_int("players", 0), 3);
  EXPECT_TRUE(l.matches.resume_requested());
  EXPECT_TRUE(l.matches.load().has_value());
}

TEST(saved_match_prompt, the_setup_screen_asks_too) {
  launcher l;
  l.store(three_seats(), 0, 0);
  l.t.start_scene("Main Menu", ludo::build_main_menu_scene);
  l.t.step(1);
  l.t.tap("play_with_bots_button");
  l.t.tap("bots_play_button");
  ASSERT_TRUE(l.shown("saved_match_prompt"));
  l.t.step(3);
  EXPECT_EQ(l.t.eng.current_scene().name(), "Main Menu");
  // The back key closes the question, not the setup panel under it.
  l.t.back_key();
  EXPECT_FALSE(l.shown("saved_match_prompt"));
  EXPECT_TRUE(l.shown("bots_panel"));
  l.t.tap("bots_play_button");
  l.t.tap("discard_saved_button");
  l.t.run_for(0.5f);
  EXPECT_EQ(l.t.eng.current_scene().name(), "Ludo");
  EXPECT_FALSE(l.matches.load().has_value());
}

// Saves that cannot be used: each is set aside with its reason, one log line, no Continue.
struct bad_case {
  const char* name;
  platform::stored_match stored;
};

std::vector<bad_case> bad_cases() {
  const auto good2 = ludo::encode_saved_match(three_seats());
  saved_match_3d three;
  three.Number_of_players = 3;
  three.player_position = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 150, 150, 150, 150};
  const auto good3 = ludo::encode_saved_match(three);
  std::vector<bad_case> out;
  auto edit = [](platform::stored_match s, const std::string& from, const std::string& to) {
    const auto at = s.state.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.state.replace(at, from.size(), to);
    return s;
  };
  auto cut = good2;
  cut.state.resize(cut.state.size() / 2);
  out.push_back({"cut_short", cut});
  auto later = good2;
  later.format_version = 2;
  out.push_back({"unknown_version", later});
  // One more than 32 bits hold: version 1 in the low bits only.
  later.format_version = 4294967297;
  out.push_back({"version_beyond_32_bits", later});
  auto foreign = good2;
  foreign.kind = "chess";
  out.push_back({"foreign_kind", foreign});
  out.push_back({"not_an_object", {1, "2D", 0, "[1,2,3]"}});
  out.push_back({"turn_out_of_range", edit(good2, "\"turn\":0", "\"turn\":7")});
  out.push_back({"turn_on_a_seat_out", edit(good2, "\"turn\":0", "\"turn\":3")});
  out.push_back({"pawn_beyond_home", edit(good2, "\"player_pos\":[5", "\"player_pos\":[58")});
  out.push_back(
      {"pawn_off_its_route", edit(good2, "\"player_cube_num\":[5", "\"player_cube_num\":[6")});
  out.push_back({"text_for_a_number", edit(good2, "\"ad_left\":4", "\"ad_left\":\"4\"")});
  out.push_back({"seat_layout_no_setup_makes", edit(good2, "\"seated\":[true,true,true,false]",
                                                    "\"seated\":[true,true,false,false]")});
  out.push_back({"more_picked_rolls_than_rolls",
                 edit(good2, "\"match_rolls\":[0,0,0,0,0,0,0", "\"match_rolls\":[0,0,0,0,0,0,1")});
  out.push_back({"missing_field", edit(good2, "\"winner_index\":1,", "")});
  out.push_back({"reward_picked_with_none_used",
                 edit(good2, "\"reward_panel_showing\":false", "\"reward_panel_showing\":true")});
  out.push_back(
      {"three_d_seat_out_on_the_board", edit(good3, "0,150,150,150,150]", "0,150,150,150,9]")});
  out.push_back({"three_d_more_forced_sixes_than_sixes",
                 edit(good3, "\"match_forced\":[0", "\"match_forced\":[1")});
  out.push_back({"three_d_players_out_of_range",
                 edit(good3, "\"Number_of_players\":3", "\"Number_of_players\":9")});
  return out;
}

class damaged_save : public ::testing::TestWithParam<bad_case> {};

TEST_P(damaged_save, is_set_aside_and_the_game_starts_as_if_none_existed) {
  launcher l;
  l.matches.save(GetParam().stored);
  l.boot();
  l.t.run_for(2.1f);
  EXPECT_FALSE(l.shown("continue_button"));
  EXPECT_FALSE(l.matches.load().has_value());
  ASSERT_TRUE(l.matches.aside().has_value());
  EXPECT_EQ(l.matches.aside()->state, GetParam().stored.state);
  EXPECT_FALSE(l.matches.aside_reason().empty());
  int lines = 0;
  for (const auto& line : l.t.logs) lines += line.find("saved match:") != std::string::npos;
  EXPECT_EQ(lines, 1);
  // A new match starts without asking.
  l.t.tap("one_player_button");
  l.t.run_for(1.0f);
  EXPECT_EQ(l.t.eng.current_scene().name(), "main");
}

INSTANTIATE_TEST_SUITE_P(saves, damaged_save, ::testing::ValuesIn(bad_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The same in the settings database, where the table of saves set aside may be one that
// another program made: the line says whether the row was moved, and a row that could not be
// moved is never written over.
TEST(damaged_save_on_disk, the_line_says_where_the_row_is) {
  const struct {
    const char* name;
    const char* sql;
    const char* line;
  } cases[] = {
      {"our table", "", "saved match: not offered and set aside, "},
      {"a table that refuses rows",
       "CREATE TRIGGER keep_out BEFORE INSERT ON saved_match_aside "
       "BEGIN SELECT RAISE(ABORT, 'no rows here'); END;",
       "saved match: not offered, "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string pattern = (std::filesystem::path(::testing::TempDir()) / "aside-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path dir = pattern;
    std::vector<std::string> store_lines;
    const auto to_lines = [&](const std::string& l) { store_lines.push_back(l); };
    auto settings = platform::sqlite_settings_store::open(dir, to_lines);
    auto matches = platform::sqlite_match_store::open(*settings, to_lines);
    auto unknown = ludo::encode_saved_match(three_seats());
    unknown.format_version = 2;
    ASSERT_TRUE(matches->save(unknown));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "settings.db").c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    launcher l;
    l.t.eng.set_saved_matches(*matches);
    l.boot();
    l.t.run_for(2.1f);
    EXPECT_FALSE(l.shown("continue_button"));
    std::vector<std::string> lines;
    for (const auto& line : l.t.logs)
      if (line.starts_with("saved match:")) lines.push_back(line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with(c.line)) << lines[0];
    EXPECT_NE(lines[0].find("format 2"), std::string::npos) << lines[0];
    // The next match's saves do not take the row's place.
    ASSERT_TRUE(matches->save(ludo::encode_saved_match(three_seats())));
    l.t.eng.set_saved_matches(l.matches);
    matches.reset();
    settings.reset();
    settings = platform::sqlite_settings_store::open(dir, nullptr);
    matches = platform::sqlite_match_store::open(*settings, nullptr);
    const auto kept = matches->load();
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->format_version, *c.sql ? 2 : 1);
    matches.reset();
    settings.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
}

}  // namespace
