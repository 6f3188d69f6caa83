// Which seats a 3D match plays with, by the stored number of players.
#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "board3d/board_layout.hpp"
#include "board3d/main_fixture.hpp"

namespace {

using board3d_test::main_match;

// Without a value in players no setting is stored; number_of_players is what the match then reads.
// removed_seats counts seats from 0.
struct seats_case {
  std::optional<int> players;
  int number_of_players;
  std::set<int> removed_seats;
};

class seats_removed : public ::testing::TestWithParam<seats_case> {};

TEST_P(seats_removed, a_tenth_of_a_second_after_the_start) {
  const seats_case& c = GetParam();
  main_match m(c.players);
  EXPECT_EQ(m.pv->Number_of_players, c.number_of_players);

  // Nothing is removed before 0.1 s have passed.
  m.t.step(5);
  for (int p = 0; p < 16; ++p) EXPECT_EQ(m.pv->player_position[p], 0) << p;

  // Seven frames in all, enough to pass the 0.1 s mark.
  m.t.step(2);
  for (int p = 0; p < 16; ++p) {
    // Seat s owns pawns 4s to 4s + 3, so pawn 6 belongs to seat 1. The 150 expected of a removed
    // pawn lies far past home, step 57.
    const bool removed = c.removed_seats.count(p / 4) > 0;
    EXPECT_EQ(m.pv->player_position[p], removed ? 150 : 0) << p;
    const glm::vec3 at = m.obj(ludo::board3d_layout::character_name(p)).world_position();
    // The bound of 33.75 takes in the board's corners, about 31.8 from the centre, but not the
    // parking spot 50 away.
    if (removed)
      EXPECT_EQ(at, glm::vec3(-50, 0, 0)) << p;
    else
      EXPECT_LT(glm::length(at), 22.5f * 1.5f) << p;
  }
  const glm::vec3 seat1_die = m.obj("dice2").local_position;
  const glm::vec3 seat3_die = m.obj("dice4").local_position;
  // Checked both ways: a die is parked exactly when its seat is removed.
  EXPECT_EQ(seat1_die == glm::vec3(1200, 20, 20), c.removed_seats.count(1) > 0);
  EXPECT_EQ(seat3_die == glm::vec3(120, 20, 20), c.removed_seats.count(3) > 0);
}

INSTANTIATE_TEST_SUITE_P(by_players, seats_removed,
                         ::testing::Values(seats_case{1, 1, {1, 3}}, seats_case{2, 2, {1, 3}},
                                           seats_case{3, 3, {3}}, seats_case{4, 4, {}},
                                           // An absent setting reads as 0: every seat stays.
                                           seats_case{std::nullopt, 0, {}}));

TEST(seats, removal_runs_once_even_if_the_count_changes_later) {
  main_match m(4);
  m.t.step(7);
  // Were the count read again, seats 1 and 3 would go and their pawns would read 150.
  m.pv->Number_of_players = 1;
  m.t.step(10);
  for (int p = 0; p < 16; ++p) EXPECT_EQ(m.pv->player_position[p], 0) << p;
}

}  // namespace
