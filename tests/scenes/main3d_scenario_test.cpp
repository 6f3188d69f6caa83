// Whole 3D matches through the game binary, as QA runs them: "players", `load main`,
// `autoplay`, `dump`.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/run_ludo.hpp"

namespace {

using json = nlohmann::json;
using ludo_test::last_with;
using ludo_test::run_ludo;
using ludo_test::run_result;

// Plays whole matches from one script and checks that the dumped winner, the pawn positions and
// the objects on screen agree. The seats listed with each case decide which winners are possible
// and which pawns must have taken part. The script waits once more after autoplay, so the dump
// shows the scene a little after play has ended. The log lines of the whole run are searched too,
// not just the final state.
TEST(main3d_scenario, autoplayed_matches_end_on_the_winner_stage) {
  struct match_case {
    const char* what;
    int players;
    int seed;
    std::vector<int> seats;
  };
  // A lone player sits at seat 0 and the computer opposite at seat 2, so seats 1 and 3 stay out.
  for (const match_case& c : {match_case{"one player against the computer", 1, 3, {0, 2}},
                              match_case{"four players", 4, 8, {0, 1, 2, 3}}}) {
    SCOPED_TRACE(c.what);
    const run_result r = run_ludo("set players " + std::to_string(c.players) +
                                      "\nload main\nwait 0.5\nautoplay 20000\nwait 1\ndump\n"
                                      "dump_object main_camera\ndump_object home_button\n",
                                  c.seed);
    ASSERT_EQ(r.status, 0);
    const json* dump = last_with(r, "dump");
    ASSERT_NE(dump, nullptr);
    EXPECT_EQ((*dump)["dump"]["scene"], "main");
    const json& pv = (*dump)["dump"]["state"]["player_variables"];
    const int winner = pv["winner"];
    // The winner counts from 1 and seats from 0: winner 3 is seat 2 with pawns 8 to 11. Outside 1
    // to 4 the loop over the winner's pawns would index past the array, hence the asserts.
    ASSERT_GE(winner, 1);
    ASSERT_LE(winner, 4);
    EXPECT_NE(std::find(c.seats.begin(), c.seats.end(), winner - 1), c.seats.end());
    const auto pos = pv["player_position"].get<std::vector<int>>();
    ASSERT_EQ(pos.size(), 16u);
    for (int p = 0; p < 16; ++p) {
      const bool plays = std::find(c.seats.begin(), c.seats.end(), p / 4) != c.seats.end();
      if (!plays) {
        // Pawns of a seat that is not in the match must hold 150, outside the 0 to 57 of a playing
        // pawn.
        EXPECT_EQ(pos[p], 150) << "pawn " << p;
      } else {
        EXPECT_GE(pos[p], 0) << "pawn " << p;
        EXPECT_LE(pos[p], 57) << "pawn " << p;
      }
    }
    for (int p = 4 * (winner - 1); p < 4 * winner; ++p) EXPECT_EQ(pos[p], 57);
    // No roll is left half played, and the stage and its way out are on screen.
    EXPECT_EQ(pv["movestracer"], 0);
    EXPECT_EQ((*dump)["dump"]["state"]["winner_d"]["showing_winner"], true);
    std::vector<json> objects;
    for (const json& l : r.lines)
      if (l.contains("object")) objects.push_back(l["object"]);
    // Records come in script order: the camera first, then the home button.
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0]["position"], json::array({100.0, 8.0, -10.0}));
    EXPECT_EQ(objects[1]["active"], true);
    // No character had to be put in place because it could not walk there.
    for (const json& l : r.lines) {
      if (l.contains("log")) {
        // Searching backwards from position 0 can only match at the start, so this tests for a
        // prefix.
        EXPECT_EQ(l["log"].get<std::string>().rfind("nav agent ", 0), std::string::npos)
            << l["log"];
      }
    }
  }
}

}  // namespace
