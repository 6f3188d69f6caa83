// Whole 2D matches through the game binary, as QA runs them: seat settings, `load Ludo`,
// `autoplay`, `dump`.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_ludo.hpp"

namespace {

using json = nlohmann::json;
using ludo_test::last_with;
using ludo_test::run_ludo;
using ludo_test::run_result;

// Builds a script of settings and commands, runs the game binary on it and checks the exit status
// and the JSON records that come back. A match script first seats all four players, then loads the
// scene, plays it out and dumps the end state and the winner panel. The checks tie two arrays of
// that dump together: pawn positions, four in a row per seat, and the ranks, one per seat. A
// second test feeds malformed durations and expects an error record instead.
std::string seats_script(const std::array<int, 4>& bots) {
  std::string s;
  for (int i = 0; i < 4; ++i) {
    // The setting names count seats from 1 while bots counts from 0, so bots[0] goes to is_bot1.
    s += "set is_bot" + std::to_string(i + 1) + " " + std::to_string(bots[i]) + "\n";
    s += "set is_player_playing" + std::to_string(i + 1) + " 1\n";
  }
  return s + "load Ludo\nautoplay 3000\ndump\ndump_object winner_panel\n";
}

TEST(ludo_scenario, autoplayed_matches_end_with_every_rank_given_once) {
  struct match_case {
    const char* what;
    std::array<int, 4> bots;
    int seed;
    int humans;
  };
  for (const match_case c : {match_case{"one human against three bots", {0, 1, 1, 1}, 7, 1},
                             match_case{"four humans", {0, 0, 0, 0}, 11, 4}}) {
    SCOPED_TRACE(c.what);
    const run_result r = run_ludo(seats_script(c.bots), c.seed);
    ASSERT_EQ(r.status, 0);
    const json* panel = last_with(r, "object");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ((*panel)["object"]["active"], true);
    const json* dump = last_with(r, "dump");
    ASSERT_NE(dump, nullptr);
    const json& state = (*dump)["dump"]["state"];
    EXPECT_EQ((*dump)["dump"]["scene"], "Ludo");
    EXPECT_EQ(state["winner"]["game_over"], true);
    std::vector<int> ranks = state["winner"]["winner_list"].get<std::vector<int>>();
    // Sorting proves that no rank is missing or doubled but loses which seat holds which, so the
    // list is read again below in seat order.
    std::sort(ranks.begin(), ranks.end());
    EXPECT_EQ(ranks, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(state["pause_menu"]["is_winner_showing"], true);
    const auto pos = state["game_variables"]["player_pos"].get<std::vector<int>>();
    const auto list = state["winner"]["winner_list"].get<std::vector<int>>();
    // The loops below reach up to pos.begin() + 16, so a shorter array has to stop the test here.
    ASSERT_EQ(pos.size(), 16u);
    for (int p : pos) {
      EXPECT_GE(p, 0);
      EXPECT_LE(p, 57);
    }
    // The seats that came home hold the first ranks. The match ends when no human is left
    // playing or only one seat is: with one human, when it comes home or the three bots
    // did; with four humans, when three came home.
    std::vector<int> home_ranks;
    for (int s = 0; s < 4; ++s)
      if (std::all_of(pos.begin() + 4 * s, pos.begin() + 4 * s + 4, [](int p) { return p == 57; }))
        home_ranks.push_back(list[s]);
    std::sort(home_ranks.begin(), home_ranks.end());
    // With ranks 2, 4, 1, 3 for seats 0 to 3 and seat 1 not home, home_ranks is 2, 1, 3 and sorts
    // to 1, 2, 3. A gap would mean that an unfinished seat was ranked above a finished one.
    for (std::size_t i = 0; i < home_ranks.size(); ++i) EXPECT_EQ(home_ranks[i], int(i) + 1);
    if (c.humans == 4) {
      EXPECT_EQ(home_ranks.size(), 3u);
    } else {
      // The human of this case is seat 0, which owns the first four positions.
      const bool human_home =
          std::all_of(pos.begin(), pos.begin() + 4, [](int p) { return p == 57; });
      EXPECT_TRUE(human_home || home_ranks.size() == 3u);
    }
    EXPECT_TRUE(state.contains("players_controller"));
    EXPECT_TRUE(state["players_controller"].contains("single_move_player"));
    EXPECT_TRUE(state["players_controller"].contains("size_index"));
    EXPECT_TRUE(state.contains("game_controller"));
  }
}

TEST(ludo_scenario, autoplay_rejects_a_bad_duration) {
  for (const char* arg : {"soon", "-1", ""}) {
    SCOPED_TRACE(arg);
    const run_result r = run_ludo(std::string("autoplay ") + arg + "\n", 1);
    EXPECT_EQ(r.status, 2);
    const json* err = last_with(r, "error");
    ASSERT_NE(err, nullptr);
    EXPECT_EQ((*err)["line"], 1);
  }
}

}  // namespace
