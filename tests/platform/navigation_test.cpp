/*
 * Runs agents over walkable floors in a headless engine and checks where they stand, the distance
 * they report and what is logged. A test starts a scene that registers its geometry, adds agents,
 * which takes a step so that they join, and then gives destinations and steps on. Time moves in
 * fixed frames, so waits are counted in simulated seconds. The log is evidence too: a "could not
 * reach" line means the agent was put on its goal instead of walking there, which is why most
 * walks also check placements().
 */
#include "platform/navigation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "support/test_engine.hpp"

namespace {

using platform::nav_agent;
using platform::navigation_world;

// Passed to the engine and added up in walk(), so both count the same time per step.
constexpr float k_frame = 1.0f / 60.0f;
// This spot and the track square are sqrt(10.1^2 + 9.48^2), about 13.85 units, apart, with open
// board between them.
const glm::vec3 k_yard_spot{-13.10f, 0.0f, -8.52f};
const glm::vec3 k_track_square{-3.0f, 0.0f, -18.0f};

void board(navigation_world& nav) { nav.add_walkable_rect({-22.5f, -22.5f}, {22.5f, 22.5f}); }

// Leaves height out, because the mesh surface may sit slightly off the floor's y = 0.
float flat_distance(const glm::vec3& a, const glm::vec3& b) {
  return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

// A headless scene whose walkable geometry is registered by `geometry`; agents are added
// after it has started, each on its own object.
class navigation_test : public ::testing::Test {
 protected:
  // The callback holds its own copy of `geometry`, so it does not depend on this parameter
  // outliving the call.
  void start(std::function<void(navigation_world&)> geometry = board) {
    t.start_scene("nav",
                  [geometry](platform::scene& s) { geometry(s.service<navigation_world>()); });
  }
  navigation_world& world() { return t.eng.current_scene().service<navigation_world>(); }
  // A started agent joined to the crowd where it stands, at `at` in the world.
  nav_agent& add_agent(const std::string& name, const glm::vec3& at,
                       platform::object* parent = nullptr) {
    platform::object& o = t.eng.current_scene().create(name, parent);
    // Set before the agent is added, because it joins where its object stands; a world position
    // also takes the parent's offset into account.
    o.set_world_position(at);
    nav_agent& a = o.add<nav_agent>();
    t.step();
    return a;
  }
  glm::vec3 position(const nav_agent& a) const { return a.game_object().world_position(); }
  // Counts the lines of all agents since the log was last cleared, not those of a particular one.
  int placements() const {
    int n = 0;
    for (const std::string& l : t.logs)
      if (l.find("could not reach") != std::string::npos) ++n;
    return n;
  }
  // Steps until the agent has arrived or `seconds` have passed; returns the seconds taken.
  float walk(nav_agent& a, float seconds) {
    float time = 0.0f;
    // The limit keeps an agent that does not arrive from hanging the test, so callers must check
    // arrival themselves. An agent that has already finished takes no step and gives 0.
    while (!a.is_navigation_finished() && time < seconds) {
      t.step();
      time += k_frame;
    }
    return time;
  }

  // GoogleTest builds a new fixture for each test, so no scene or log line carries over.
  ludo_test::test_engine t{k_frame};
};

TEST_F(navigation_test, walks_from_a_yard_spot_to_a_track_square) {
  start();
  nav_agent& a = add_agent("walker", k_yard_spot);
  EXPECT_NEAR(flat_distance(position(a), k_yard_spot), 0.0f, 0.05f);
  const float straight = flat_distance(k_yard_spot, k_track_square);
  a.set_destination(k_track_square);
  EXPECT_NEAR(a.remaining_distance(), straight, 0.3f);

  const glm::vec3 heading = glm::normalize(k_track_square - k_yard_spot);
  float previous = a.remaining_distance();
  float time = 0.0f;
  bool checked_facing = false;
  while (a.remaining_distance() > a.stopping_distance && time < 10.0f) {
    t.step();
    time += k_frame;
    // The distance may rise by 0.05 in a frame for small steering corrections, but not more.
    EXPECT_LE(a.remaining_distance(), previous + 0.05f) << "at " << time << " s";
    previous = a.remaining_distance();
    // One second leaves time to turn and reach full speed; the flag makes this a single check.
    if (time > 1.0f && !checked_facing) {
      // Yaw is in degrees, with 0 facing +z. The heading here is about (0.73, -0.68), a yaw near
      // 133 degrees, and a dot product above 0.95 allows roughly 18 degrees of error.
      const float yaw = glm::radians(a.game_object().local_rotation.y);
      EXPECT_GT(glm::dot(glm::vec3(std::sin(yaw), 0.0f, std::cos(yaw)), heading), 0.95f);
      EXPECT_NEAR(glm::length(a.velocity()), a.speed, 0.2f);
      checked_facing = true;
    }
  }
  // Exactly 0, not the small rest within the stopping distance: arrival is reported as nothing
  // left to walk.
  EXPECT_EQ(a.remaining_distance(), 0.0f);
  EXPECT_TRUE(a.is_navigation_finished());
  EXPECT_TRUE(a.is_target_reachable());
  // It walked there at its speed rather than being placed.
  EXPECT_GT(time, straight / a.speed);
  EXPECT_TRUE(t.logs.empty()) << t.logs.front();
  // Runs on after arrival to show that the agent stays at the square and does not drift.
  t.run_for(0.5f);
  EXPECT_LT(flat_distance(position(a), k_track_square), a.stopping_distance + 0.1f);
  EXPECT_NEAR(position(a).y, 0.0f, 0.15f);
}

// An L-shaped floor: the way round its inner corner is longer than the straight line, and
// the first read after set_destination already says so.
TEST_F(navigation_test, first_read_is_the_length_of_the_path_round_a_corner) {
  // Two arms 4 units wide that meet at the far end, with the inner corner at (16, 4).
  start([](navigation_world& nav) {
    nav.add_walkable_rect({0.0f, 0.0f}, {20.0f, 4.0f});
    nav.add_walkable_rect({16.0f, 4.0f}, {20.0f, 20.0f});
  });
  // The walker hangs under a moved parent: the world writes world positions.
  platform::object& holder = t.eng.current_scene().create("holder");
  // With this offset the walker's local position is (9, 0, -1). Mixing up local and world would
  // put it off the floor, at z = -1.
  holder.local_position = {-7.0f, 0.0f, 3.0f};
  nav_agent& a = add_agent("walker", {2.0f, 0.0f, 2.0f}, &holder);
  const glm::vec3 goal{18.0f, 0.0f, 18.0f};
  a.set_destination(goal);
  // Round the eroded corner at about (16.5, 3.5): twice sqrt(14.5^2 + 1.5^2).
  EXPECT_NEAR(a.remaining_distance(), 29.15f, 0.6f);
  EXPECT_NEAR(*world().path_length(position(a), goal), a.remaining_distance(), 0.05f);
  t.step();
  // The straight line is about 22.6 units, so a distance that fell back to it once the crowd took
  // over would fail here.
  EXPECT_GT(a.remaining_distance(), 28.0f);

  const float time = walk(a, 20.0f);
  EXPECT_EQ(a.remaining_distance(), 0.0f);
  // Covering the straight line alone would take less time than this, so the walker must have gone
  // round the corner.
  EXPECT_GT(time, 28.0f / a.speed);
  EXPECT_EQ(placements(), 0);
  EXPECT_LT(flat_distance(position(a), goal), 0.3f);
}

struct unreachable_case {
  const char* name;
  std::function<void(navigation_world&)> geometry;
  glm::vec3 destination;
  // The whole expected line, with the destination's x and z to two decimals.
  const char* log_line;
};

// Takes the fixture's helpers and adds the parameter, which TEST_P needs and navigation_test
// lacks.
class unreachable_test : public navigation_test,
                         public ::testing::WithParamInterface<unreachable_case> {};

TEST_P(unreachable_test, places_the_agent_at_once_with_one_line) {
  const unreachable_case& c = GetParam();
  start(c.geometry);
  nav_agent& a = add_agent("walker", {0.0f, 0.0f, 0.0f});
  a.set_destination(c.destination);
  // Read before any step: set_destination itself must do the placing.
  EXPECT_EQ(a.remaining_distance(), 0.0f);
  EXPECT_TRUE(a.is_navigation_finished());
  EXPECT_FALSE(a.is_target_reachable());
  EXPECT_LT(flat_distance(position(a), c.destination), 0.05f);
  // The crowd does not pull it back, and nothing more is logged.
  t.run_for(1.0f);
  EXPECT_LT(flat_distance(position(a), c.destination), 0.05f);
  EXPECT_EQ(a.remaining_distance(), 0.0f);
  // Counts placement lines instead of the whole log, since without geometry the failed build logs
  // a line of its own.
  EXPECT_EQ(placements(), 1);
  // back() on an empty vector is undefined, hence the guard in the message.
  EXPECT_TRUE(t.logged(c.log_line)) << (t.logs.empty() ? "" : t.logs.back());
}

// Three ways to have no path: ground beyond a 7.5 unit gap (x from 22.5 to 30), a point far from
// any ground, and no mesh at all.
INSTANTIATE_TEST_SUITE_P(
    cases, unreachable_test,
    ::testing::Values(
        unreachable_case{"island",
                         [](navigation_world& nav) {
                           board(nav);
                           nav.add_walkable_rect({30.0f, 0.0f}, {36.0f, 6.0f});
                         },
                         {33.0f, 0.0f, 3.0f},
                         "nav agent walker could not reach (33.00, 3.00): placed there"},
        unreachable_case{"far_outside",
                         board,
                         {100.0f, 0.0f, -40.25f},
                         "nav agent walker could not reach (100.00, -40.25): placed there"},
        unreachable_case{"no_geometry",
                         [](navigation_world&) {},
                         {5.0f, 0.0f, 6.0f},
                         "nav agent walker could not reach (5.00, 6.00): placed there"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(navigation_test, a_failed_build_is_logged_once) {
  start([](navigation_world&) {});
  EXPECT_FALSE(world().build());
  EXPECT_FALSE(world().build());
  // Both calls fail but share one line, so repeated attempts do not flood the log. The assert also
  // protects the index below.
  ASSERT_EQ(t.logs.size(), 1u);
  EXPECT_NE(t.logs[0].find("no walkable geometry"), std::string::npos) << t.logs[0];
}

TEST_F(navigation_test, an_agent_that_makes_no_progress_gives_up_after_its_time) {
  start();
  nav_agent& a = add_agent("stuck", k_yard_spot);
  // With no speed the path exists but no progress is made, so the give-up timer is what ends the
  // walk. The checks at 0.9 s and 1.1 s sit on either side of its 1 s limit.
  a.speed = 0.0f;
  a.give_up_seconds = 1.0f;
  a.set_destination(k_track_square);
  t.run_for(0.9f);
  EXPECT_EQ(placements(), 0);
  EXPECT_GT(a.remaining_distance(), 10.0f);
  EXPECT_FALSE(a.is_navigation_finished());
  EXPECT_TRUE(a.is_target_reachable());
  t.run_for(0.2f);
  EXPECT_EQ(placements(), 1);
  EXPECT_EQ(a.remaining_distance(), 0.0f);
  // Giving up counts as unreachable, although the mesh does connect the two points.
  EXPECT_FALSE(a.is_target_reachable());
  // A new destination is asked about afresh.
  a.speed = 3.5f;
  a.set_destination(k_yard_spot);
  EXPECT_TRUE(a.is_target_reachable());
  // The agent still stands where giving up placed it; the new destination has not moved it.
  EXPECT_LT(flat_distance(position(a), k_track_square), 0.05f);
}

TEST_F(navigation_test, switched_off_it_stays_where_placed_and_rejoins_at_the_nearest_point) {
  start();
  nav_agent& a = add_agent("walker", {0.0f, 0.0f, 0.0f});
  a.set_destination(k_track_square);
  t.run_for(0.5f);
  a.set_enabled(false);
  EXPECT_FALSE(a.is_enabled());
  EXPECT_EQ(a.remaining_distance(), 0.0f);
  // Off the board and 5 units up, where an agent still in the crowd would be pulled back. The
  // position is compared exactly because nothing may write to it.
  const glm::vec3 by_hand{30.0f, 5.0f, 30.0f};
  a.game_object().local_position = by_hand;
  t.run_for(1.0f);
  EXPECT_EQ(position(a), by_hand);

  // A destination given while off is kept for when it joins.
  a.game_object().local_position = {23.5f, 0.0f, 5.0f};
  a.set_destination(k_yard_spot);
  EXPECT_GT(a.remaining_distance(), 20.0f);
  // Joins within this call, with no step in between. From x = 23.5, 1 unit past the board's edge
  // at 22.5, it snaps to the nearest mesh point, just inside that edge.
  a.set_enabled(true);
  EXPECT_GT(position(a).x, 21.5f);
  EXPECT_LT(position(a).x, 22.5f);
  EXPECT_NEAR(position(a).z, 5.0f, 0.1f);
  EXPECT_NEAR(a.remaining_distance(), *world().path_length(position(a), k_yard_spot), 0.05f);
  walk(a, 15.0f);
  EXPECT_EQ(a.remaining_distance(), 0.0f);
  EXPECT_EQ(placements(), 0);
  EXPECT_LT(flat_distance(position(a), k_yard_spot), 0.3f);
}

TEST_F(navigation_test, time_scale_zero_freezes_the_walk) {
  start();
  nav_agent& a = add_agent("walker", k_yard_spot);
  a.set_destination(k_track_square);
  t.run_for(1.0f);
  // Taken in mid-walk, so that both a jump and a lost destination would show after the freeze.
  const glm::vec3 at = position(a);
  const float left = a.remaining_distance();
  t.eng.set_time_scale(0.0f);
  // Longer than the give-up time: frozen game time must not count as being stuck.
  t.run_for(a.give_up_seconds + 1.0f);
  EXPECT_EQ(position(a), at);
  EXPECT_EQ(a.remaining_distance(), left);
  // The destination survived the freeze, so the walk goes on without being asked again.
  t.eng.set_time_scale(1.0f);
  walk(a, 10.0f);
  EXPECT_EQ(a.remaining_distance(), 0.0f);
  EXPECT_EQ(placements(), 0);
}

// Twenty pawns may end on one square: the crowd does not push them apart.
TEST_F(navigation_test, twenty_agents_share_one_square) {
  start();
  std::vector<nav_agent*> agents;
  for (int i = 0; i < 20; ++i) {
    // 20 steps of 18 degrees fill the circle, which leaves neighbours about 3.75 units apart at
    // the start.
    const float angle = glm::radians(18.0f * static_cast<float>(i));
    agents.push_back(&add_agent("pawn_" + std::to_string(i),
                                {12.0f * std::cos(angle), 0.0f, 12.0f * std::sin(angle)}));
  }
  // Given once all have joined, so that they set off together and meet at the square.
  for (nav_agent* a : agents) a->set_destination(k_track_square);
  // The farthest pawn has about 30 units to go, so 12 s needs a speed above roughly 2.5.
  t.run_for(12.0f);
  for (nav_agent* a : agents) {
    EXPECT_EQ(a->remaining_distance(), 0.0f) << a->game_object().name();
    EXPECT_LT(flat_distance(position(*a), k_track_square), a->stopping_distance + 0.1f)
        << a->game_object().name();
  }
  EXPECT_EQ(placements(), 0);
}

TEST_F(navigation_test, a_destroyed_agent_leaves_the_crowd) {
  start();
  nav_agent& a = add_agent("walker", k_yard_spot);
  a.set_destination(k_track_square);
  // Lets the walk get under way, so the agent is removed while the crowd is still moving it.
  t.step(10);
  t.eng.destroy(a.game_object());
  t.step(10);
  nav_agent& b = add_agent("next", k_yard_spot);
  b.set_destination(k_track_square);
  walk(b, 10.0f);
  EXPECT_EQ(b.remaining_distance(), 0.0f);
  EXPECT_EQ(placements(), 0);
}

// A handle kept past its agent names a slot that a later agent has taken: the world sees
// that the generation has moved on and refuses it, leaving the new agent alone.
TEST_F(navigation_test, a_stale_agent_handle_is_refused_and_the_slot_new_agent_kept) {
  start();
  nav_agent& first = add_agent("first", k_yard_spot);
  // A copy of the handle, which stays readable after the agent is destroyed.
  const platform::nav_agent_id old = first.id();
  ASSERT_TRUE(world().valid(old));
  t.eng.destroy(first.game_object());
  t.step();
  EXPECT_FALSE(world().valid(old));

  nav_agent& next = add_agent("next", k_yard_spot);
  // An assert, because with another slot the calls below would not show that the generation
  // protects the new agent.
  ASSERT_EQ(next.id().slot, old.slot) << "the freed slot is used again";
  EXPECT_NE(next.id().generation, old.generation);
  ASSERT_TRUE(world().valid(next.id()));

  // Cleared so that the six calls below must account for exactly six lines, the two reads
  // included.
  t.logs.clear();
  world().set_destination(old, k_track_square);
  world().set_path(old, {k_track_square});
  world().leave(old);
  EXPECT_EQ(world().remaining_distance(old), 0.0f);
  EXPECT_FALSE(world().has_destination(old));
  world().remove_agent(old);
  ASSERT_EQ(t.logs.size(), 6u);
  EXPECT_EQ(t.logs[0], "nav: set_destination refused for a stale agent handle (slot " +
                           std::to_string(old.slot) + ", generation " +
                           std::to_string(old.generation) + "): its agent was removed");

  // The new agent got none of it: no destination, still in the crowd, and it walks.
  EXPECT_FALSE(next.has_destination());
  EXPECT_EQ(next.remaining_distance(), 0.0f);
  // Half a second of standing still shows that neither the stale destination nor the stale path
  // reached the new agent.
  t.run_for(0.5f);
  EXPECT_LT(flat_distance(position(next), k_yard_spot), 0.05f);
  next.set_destination(k_track_square);
  walk(next, 10.0f);
  EXPECT_TRUE(next.is_navigation_finished());
  EXPECT_LT(flat_distance(position(next), k_track_square), 0.3f);
  EXPECT_EQ(placements(), 0);
}

}  // namespace
