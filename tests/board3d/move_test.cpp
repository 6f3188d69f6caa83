// The selected character's walk, the capture frame by frame, and who rolls next.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "art3d/art3d.hpp"
#include "board3d/Player_movement.hpp"
#include "board3d/board_layout.hpp"
#include "board3d/main_fixture.hpp"
#include "frontend/outcome_caption.hpp"
#include "platform/animator.hpp"

namespace {

using board3d_test::main_match;
constexpr int none = 20;

float distance_to_cube(const main_match& m, int pawn, int cube) {
  const glm::vec3 at = m.obj(ludo::board3d_layout::character_name(pawn)).world_position();
  const glm::vec3 square = ludo::board3d_layout::cube_position(cube);
  return glm::length(glm::vec2(at.x - square.x, at.z - square.z));
}

TEST(capture, walks_one_short_attacks_and_puts_the_victim_back) {
  main_match m(2);
  m.t.step(10);
  m.put(0, 10);  // cube 10
  m.put(8, 39);  // seat 2's step 39 is cube 13
  ludo::move& mover = m.character(0);
  ludo::move& victim = m.character(8);
  m.roll(3);

  // The lone movable pawn starts at once; the move stops on cube 12 and is entered at once.
  ASSERT_TRUE(m.run_until([&] { return mover.running; }));
  EXPECT_EQ(m.pv->killed_player, 8);
  EXPECT_EQ(m.pv->player_position[0], 12);
  EXPECT_TRUE(m.t.logged("check killed player script run"));
  EXPECT_FALSE(m.pv->killed);

  // Arrival one square short, and the attack in the same frame.
  const int attacks_before = m.sounds.count(ludo::art3d::sound_attack);
  ASSERT_TRUE(m.run_until([&] { return !mover.running; }));
  EXPECT_LT(distance_to_cube(m, 0, 12), 0.5f);
  EXPECT_TRUE(mover.attack);
  EXPECT_TRUE(m.pv->killed);
  EXPECT_EQ(m.pv->player_position[0], 13);
  EXPECT_EQ(m.sounds.count(ludo::art3d::sound_attack), attacks_before + 1);
  EXPECT_EQ(m.pv->change_turn, 0);
  EXPECT_TRUE(victim.isKilled);
  EXPECT_TRUE(victim.animator->get_bool("killed"));
  EXPECT_TRUE(mover.animator->get_bool("attack"));

  ASSERT_TRUE(m.run_until([&] { return !mover.attack; }));
  EXPECT_LT(distance_to_cube(m, 0, 13), 0.5f);
  EXPECT_EQ(m.pv->reset_position, 8);
  EXPECT_EQ(m.pv->killed_player, none);
  EXPECT_EQ(m.pv->movestracer, 0);
  m.t.step();
  EXPECT_FALSE(m.pv->killed);
  EXPECT_FALSE(victim.isKilled);
  EXPECT_FALSE(victim.animator->get_bool("killed"));

  // The first capture of a match waits 1.8 s before the victim goes home.
  m.t.run_for(1.7f);
  EXPECT_EQ(m.pv->reset_position, 8);
  EXPECT_EQ(m.pv->player_position[8], 39);
  m.t.run_for(0.15f);
  EXPECT_EQ(m.pv->reset_position, none);
  EXPECT_EQ(m.pv->player_position[8], 0);
  const auto& spot = ludo::board3d_layout::yard_spots[8];
  EXPECT_EQ(victim.game_object().local_position, glm::vec3(spot.x, 0.0f, spot.z));
  EXPECT_EQ(victim.game_object().local_rotation, glm::vec3(0.0f, -90.0f, 0.0f));
  EXPECT_FLOAT_EQ(victim.wait, 1.5f);

  // A capture gives another roll: the selection ends, the turn stays.
  ASSERT_TRUE(m.run_until([&] { return m.pv->clicked_player == none; }));
  m.t.run_for(1.0f);
  EXPECT_EQ(m.pv->turn, 0);
  EXPECT_TRUE(m.can_roll());
}

TEST(capture, with_a_one_walks_nowhere_then_attacks) {
  main_match m(2);
  m.t.step(10);
  m.put(0, 12);
  m.put(8, 39);
  m.roll(1);
  ASSERT_TRUE(m.run_until([&] { return m.character(0).attack; }));
  EXPECT_EQ(m.pv->player_position[0], 13);
  ASSERT_TRUE(m.run_until([&] { return m.pv->reset_position == 8; }));
}

struct no_capture_case {
  const char* what;
  int mover_step;
  std::vector<std::pair<int, int>> others;
  const char* tap;
  const char* count_logged;
};

class no_capture : public ::testing::TestWithParam<no_capture_case> {};

TEST_P(no_capture, the_mover_joins_the_square) {
  const no_capture_case& c = GetParam();
  main_match m(2);
  m.t.step(10);
  m.put(0, c.mover_step);
  for (auto [pawn, step] : c.others) m.put(pawn, step);
  m.roll(3);
  if (*c.tap) {
    ASSERT_TRUE(m.run_until([&] { return m.pv->dice_clicked == 1; }));
    m.t.step(2);
    m.tap_world(c.tap);
  }
  ASSERT_TRUE(m.run_until([&] { return m.character(0).running; })) << c.what;
  EXPECT_EQ(m.pv->killed_player, none) << c.what;
  EXPECT_TRUE(m.t.logged(c.count_logged)) << c.what;
  ASSERT_TRUE(m.run_until([&] { return m.pv->change_turn == 1; })) << c.what;
  EXPECT_EQ(m.pv->player_position[0], c.mover_step + 3) << c.what;
  EXPECT_FALSE(m.character(0).attack) << c.what;
  for (auto [pawn, step] : c.others) EXPECT_EQ(m.pv->player_position[pawn], step) << c.what;
}

INSTANTIATE_TEST_SUITE_P(table, no_capture,
                         ::testing::Values(
                             // Cube 14 is seat 1's start square, safe for everyone.
                             no_capture_case{"a safe cube", 11, {{8, 40}}, "", "1"},
                             no_capture_case{"two pawns", 10, {{8, 39}, {9, 39}}, "", "2"},
                             no_capture_case{
                                 "the mover's own pawn", 10, {{1, 13}}, "arthur1", "1"}));

struct next_roll_case {
  const char* what;
  int start_step;
  int roll;
  int others_step;
  bool turn_passes;
  int arrival_sounds;
};

class next_roll : public ::testing::TestWithParam<next_roll_case> {};

TEST_P(next_roll, is_decided_when_the_walk_ends) {
  const next_roll_case& c = GetParam();
  main_match m(2);
  m.t.step(10);
  for (int p = 1; p < 4; ++p) m.put(p, c.others_step);
  m.put(0, c.start_step);
  m.roll(c.roll);
  ludo::move& mover = m.character(0);
  ASSERT_TRUE(m.run_until([&] { return mover.running; })) << c.what;
  ASSERT_TRUE(m.run_until([&] { return !mover.running; })) << c.what;
  const int end_step = c.start_step == 0 ? 1 : c.start_step + c.roll;
  EXPECT_EQ(m.pv->player_position[0], end_step) << c.what;
  EXPECT_LT(distance_to_cube(m, 0, ludo::Player_movement::get_cube_number(0, end_step)), 0.5f)
      << c.what;
  EXPECT_EQ(m.pv->movestracer, 0) << c.what;
  EXPECT_EQ(m.pv->change_turn, c.turn_passes ? 1 : 0) << c.what;
  EXPECT_EQ(m.sounds.count(ludo::art3d::sound_last_step), c.arrival_sounds) << c.what;
  // After a six the selection ends at once; otherwise the dice ends it a second later.
  EXPECT_EQ(m.pv->clicked_player == none, c.roll == 6) << c.what;
  m.t.run_for(1.6f);
  EXPECT_EQ(m.pv->turn, c.turn_passes ? 2 : 0) << c.what;
  EXPECT_EQ(m.pv->clicked_player, none) << c.what;
  // The character stands idle with its agent off.
  EXPECT_FALSE(mover.m_Agent->is_enabled()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(table, next_roll,
                         ::testing::Values(next_roll_case{"a plain move", 10, 3, 0, true, 0},
                                           next_roll_case{"a six", 10, 6, 57, false, 0},
                                           next_roll_case{"out of the yard", 0, 6, 57, false, 0},
                                           next_roll_case{"home", 54, 3, 0, false, 1},
                                           // Cube 9 is safe and has its own arrival sound.
                                           next_roll_case{"onto cube 9", 6, 3, 0, true, 1}));

// The caption under the turn says what each roll came to. In the 3D match a roll that moves
// nothing passes the turn, six or not.
TEST(outcome, each_roll_is_said_under_the_turn) {
  struct outcome_case {
    const char* what;
    std::vector<std::pair<int, int>> at;  // pawn, route step
    int roll;
    const char* said;
  };
  const outcome_case cases[] = {
      {"all in the yard, no six", {}, 3, "No move"},
      {"a six that cannot move", {{0, 54}, {1, 57}, {2, 57}, {3, 57}}, 6, "No move"},
      {"a six that moves", {{0, 10}, {1, 57}, {2, 57}, {3, 57}}, 6, "Six! Roll again"},
      {"a capture", {{0, 10}, {8, 39}}, 3, "Captured! Roll again"},
      {"a character home, the seat not done", {{0, 54}, {3, 57}}, 3, "Home! Roll again"},
      {"a plain move", {{0, 10}}, 3, ""},
  };
  for (const outcome_case& c : cases) {
    SCOPED_TRACE(c.what);
    main_match m(2);
    m.t.step(10);
    for (auto [pawn, step] : c.at) m.put(pawn, step);
    const int rolls = m.dc->rolls_made();
    m.roll(c.roll);
    ASSERT_TRUE(m.run_until([&] { return m.dc->rolls_made() > rolls; }));
    ASSERT_TRUE(m.run_until([&] { return m.pv->movestracer == 0; }));
    m.t.step(2);
    auto* caption = m.t.eng.find<ludo::outcome_caption>();
    ASSERT_NE(caption, nullptr);
    EXPECT_STREQ(ludo::outcome_text(caption->shown()), c.said);
    EXPECT_EQ(m.shown("outcome_caption_text"), *c.said != 0);
  }
}

// The winner stage comes with the match's last roll, sooner than a caption's time is up:
// the caption goes with the match's end, not to stand over the stage.
TEST(outcome, a_caption_still_shown_goes_when_the_match_has_a_winner) {
  main_match m(2);
  m.t.step(10);
  const int rolls = m.dc->rolls_made();
  m.roll(3);
  ASSERT_TRUE(m.run_until([&] { return m.dc->rolls_made() > rolls; }));
  ASSERT_TRUE(m.run_until([&] { return m.shown("outcome_caption_text"); }));
  m.pv->winner = 1;
  m.t.step();
  EXPECT_FALSE(m.shown("outcome_caption_text"));
}

// A walk keeps to the mover's own route: every point of it lies on the squares it passes,
// in their order (the yard first when it leaves the yard), never across a rival's yard or
// home column and never over the corner of the cross between two squares.
struct route_walk_case {
  int seat;
  int from_step;
  int roll;
};

class route_walk : public ::testing::TestWithParam<route_walk_case> {};

bool on_square(const glm::vec3& p, const glm::vec3& square) {
  constexpr float half = ludo::board3d_layout::square_size / 2.0f + 0.02f;
  return std::abs(p.x - square.x) <= half && std::abs(p.z - square.z) <= half;
}

bool in_yard(const glm::vec3& p, int seat) {
  namespace layout = ludo::board3d_layout;
  const glm::vec2 sign = layout::yard_sign(seat);
  const auto within = [](float v) {
    return v >= layout::yard_inner_edge - 0.02f && v <= layout::board_half_extent;
  };
  return within(p.x * sign.x) && within(p.z * sign.y);
}

TEST_P(route_walk, keeps_to_the_movers_own_squares_in_order) {
  const route_walk_case c = GetParam();
  const int pawn = 4 * c.seat;
  main_match m(4);
  m.t.step(10);
  // The seat's other pawns are home, so the mover is its only movable pawn.
  for (int q = pawn + 1; q < pawn + 4; ++q) m.put(q, ludo::board3d_layout::home_step);
  m.put(pawn, c.from_step);
  m.pv->turn = c.seat;
  m.roll(c.roll);
  const int to_step = c.from_step == 0 ? 1 : c.from_step + c.roll;
  const std::string what = "seat " + std::to_string(c.seat) + " from step " +
                           std::to_string(c.from_step) + " to " + std::to_string(to_step);

  // The squares in walking order; index 0 is where it starts (its yard, or its square).
  std::vector<glm::vec3> squares{ludo::board3d_layout::cube_position(
      ludo::Player_movement::get_cube_number(c.seat, c.from_step))};
  for (int step = c.from_step + 1; step <= to_step; ++step)
    squares.push_back(
        ludo::board3d_layout::cube_position(ludo::Player_movement::get_cube_number(c.seat, step)));
  const auto on = [&](const glm::vec3& p, std::size_t k) {
    return k == 0 && c.from_step == 0 ? in_yard(p, c.seat) : on_square(p, squares[k]);
  };

  ludo::move& mover = m.character(pawn);
  ASSERT_TRUE(m.run_until([&] { return mover.running; })) << what;
  std::size_t at = 0;
  int frames = 0;
  while (mover.m_Agent->remaining_distance() > 0.0f && frames++ < 600) {
    m.t.step();
    const glm::vec3 p = mover.game_object().world_position();
    if (!on(p, at) && at + 1 < squares.size() && on(p, at + 1)) ++at;
    ASSERT_TRUE(on(p, at)) << what << ": at (" << p.x << ", " << p.z << "), square " << at << " of "
                           << squares.size() - 1;
  }
  EXPECT_EQ(at, squares.size() - 1) << what;
  EXPECT_EQ(m.pv->player_position[static_cast<std::size_t>(pawn)], to_step) << what;
  EXPECT_LT(distance_to_cube(m, pawn, ludo::Player_movement::get_cube_number(c.seat, to_step)),
            0.5f)
      << what;
}

INSTANTIATE_TEST_SUITE_P(
    table, route_walk,
    ::testing::Values(
        // Out of each yard.
        route_walk_case{0, 0, 6}, route_walk_case{1, 0, 6}, route_walk_case{2, 0, 6},
        route_walk_case{3, 0, 6},
        // Round each corner of the cross: seat 0 over the inner corners (5 to 6, 18 to 19,
        // 31 to 32, 44 to 45) and the outer ones (11 to 13, 24 to 26, 37 to 39), seat 1 over
        // 50 to 52 and on to cube 1.
        route_walk_case{0, 3, 4}, route_walk_case{0, 9, 5}, route_walk_case{0, 16, 4},
        route_walk_case{0, 22, 5}, route_walk_case{0, 29, 4}, route_walk_case{0, 35, 5},
        route_walk_case{0, 42, 4}, route_walk_case{1, 36, 5},
        // Into each home column, past the rival start squares beside it; seat 2 on to home.
        route_walk_case{0, 49, 5}, route_walk_case{1, 49, 5}, route_walk_case{2, 49, 5},
        route_walk_case{3, 49, 5}, route_walk_case{2, 52, 5}));

// The run cycle keeps step with the walk, so that a foot on the ground stays put on the board:
// over a walk, the ground the clip covers (the cycles it plays times its stride, at the
// character's size) matches the distance walked. Ekard runs a clip of his own, and seat 3's
// characters carry their animator on their model.
TEST(run_cycle, covers_the_ground_the_character_walks) {
  for (int seat : {0, 2, 3}) {
    const int pawn = 4 * seat;
    SCOPED_TRACE("seat " + std::to_string(seat));
    main_match m(4);
    m.t.step(10);
    for (int q = pawn + 1; q < pawn + 4; ++q) m.put(q, ludo::board3d_layout::home_step);
    // Six squares, round an inner corner of the cross on the way.
    m.put(pawn, 3);
    m.pv->turn = seat;
    m.roll(6);
    platform::object& root = m.obj(ludo::board3d_layout::character_name(pawn));
    platform::animator* anim = root.get<platform::animator>();
    if (!anim) anim = root.find_child(root.name() + "_model")->get<platform::animator>();
    ASSERT_NE(anim, nullptr);
    const ludo::move& mover = m.character(pawn);
    ASSERT_TRUE(m.run_until([&] { return mover.running; }));

    const float run_speed = ludo::art3d::run_speed(ludo::art3d::kind_of_seat(seat));
    float cycle = 0.0f;
    for (const platform::animator_state& st : anim->controller->states)
      if (st.name == "walk") cycle = st.clip->duration;
    ASSERT_GT(cycle, 0.0f);
    float walked = 0.0f;
    float covered = 0.0f;
    glm::vec3 at = root.world_position();
    float clip_at = anim->state_time();
    bool was_walking = anim->state() == "walk";
    for (int frames = 0; mover.running && frames < 600; ++frames) {
      m.t.step();
      const glm::vec3 now = root.world_position();
      const bool walking = anim->state() == "walk";
      if (walking && was_walking) {
        walked += glm::length(glm::vec2(now.x - at.x, now.z - at.z));
        const float played = std::fmod(anim->state_time() - clip_at + cycle, cycle);
        covered += played * run_speed * anim->game_object().world_scale().x;
      }
      at = now;
      clip_at = anim->state_time();
      was_walking = walking;
    }
    EXPECT_FALSE(mover.running) << "the walk never arrived";
    EXPECT_GT(walked, 6 * ludo::board3d_layout::square_size * 0.9f);
    EXPECT_NEAR(covered / walked, 1.0f, 0.05f)
        << covered << " units covered by the clip, " << walked << " walked";
  }
}

}  // namespace
