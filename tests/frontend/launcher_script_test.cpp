// The real game, run headless from a script: from the launcher through the setup screen to
// Play, and what it stored.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

// A status of -1 means the process could not be started. After a run it holds what pclose
// returned, and lines has one parsed JSON value for each non-empty line of output.
struct run_result {
  int status = -1;
  std::vector<json> lines;
};

// Writes the script into the directory, runs the game on it to the end and parses what it printed.
// The data directory is always dir/data, so a second call with the same dir starts from the
// settings that the first one stored.
run_result run_game(const fs::path& dir, const std::string& script) {
  const fs::path file = dir / "script.txt";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the game opens it.
  std::ofstream(file) << script;
  // The single quotes keep a path with spaces in one piece for the shell. Error output is dropped,
  // so the parser below sees standard output alone.
  const std::string cmd = std::string(LUDO_BINARY) + " --headless --seed 7 --script '" +
                          file.string() + "' --data-dir '" + (dir / "data").string() +
                          "' 2>/dev/null";
  run_result r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::string out;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  // This is a wait status and not a bare exit code, but 0 still means a normal exit with code 0,
  // which is what the tests ask for.
  r.status = pclose(p);
  std::istringstream in(out);
  std::string line;
  // A line that is not JSON makes parse throw, which fails the test instead of being skipped.
  while (std::getline(in, line))
    if (!line.empty()) r.lines.push_back(json::parse(line));
  return r;
}

// Every value printed for a key by `get`, in order.
std::vector<int> settings_of(const run_result& r, const std::string& key) {
  std::vector<int> v;
  for (const auto& j : r.lines)
    if (j.contains("setting") && j["setting"] == key) v.push_back(j["value"]);
  return v;
}

std::vector<json> dumps_of(const run_result& r) {
  std::vector<json> v;
  for (const auto& j : r.lines)
    if (j.contains("dump")) v.push_back(j["dump"]);
  return v;
}

struct launcher_script : ::testing::Test {
  // The process id and the test name keep tests that run at the same time out of each other's
  // directories. Clearing first matters when a process id comes round again and an earlier run
  // left its files: a stored play_session would suppress the consent prompt.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() /
          ("ludo_frontend_" + std::to_string(getpid()) + "_" + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(launcher_script, taps_through_to_play_against_bots_and_stores_the_setup) {
  const run_result first = run_game(dir, R"(# first run: the consent prompt is up
dump
tap consent_yes_button
tap ludo_offline_button
frames 5
tap play_with_bots_button
tap bots_players_button1
tap bots_color_button2
dump
tap bots_play_button
frames 3
get my_color
get is_bot1
get is_bot2
get is_bot3
get is_bot4
get is_player_playing1
get is_player_playing2
get is_player_playing3
get is_player_playing4
get play_session
)");
  ASSERT_EQ(first.status, 0);
  const auto d = dumps_of(first);
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0]["scene"], "start");
  EXPECT_EQ(d[0]["state"]["loading_game"]["is_consent_showing"], true);
  EXPECT_EQ(d[0]["state"]["loading_game"]["n_o_p"], 2);
  EXPECT_EQ(d[1]["scene"], "Main Menu");
  // num_of_player is the index of the button and not a head count: index 1 stands for three
  // players.
  const json& bots = d[1]["state"]["Play_with_bots"];
  EXPECT_EQ(bots["is_active"], true);
  EXPECT_EQ(bots["num_of_player"], 1);
  EXPECT_EQ(bots["my_color"], 2);
  EXPECT_EQ(d[1]["state"]["pass_n_play"]["is_active"], false);

  // Three players with one human: seat 1 plays and is no bot, seats 2 and 3 play as bots, and seat
  // 4 is neither a bot nor playing.
  const std::vector<std::pair<const char*, int>> expected = {{"my_color", 2},
                                                             {"is_bot1", 0},
                                                             {"is_bot2", 1},
                                                             {"is_bot3", 1},
                                                             {"is_bot4", 0},
                                                             {"is_player_playing1", 1},
                                                             {"is_player_playing2", 1},
                                                             {"is_player_playing3", 1},
                                                             {"is_player_playing4", 0},
                                                             {"play_session", 1}};
  // Comparing with a list of one also fails when a key was printed twice or not at all.
  for (const auto& [key, value] : expected)
    EXPECT_EQ(settings_of(first, key), std::vector<int>{value}) << key;

  // The settings were on disk: a second run reads them back, and does not ask again.
  const run_result second = run_game(dir, "dump\nget my_color\nget is_bot3\n");
  ASSERT_EQ(second.status, 0);
  ASSERT_EQ(dumps_of(second).size(), 1u);
  EXPECT_EQ(dumps_of(second)[0]["state"]["loading_game"]["is_consent_showing"], false);
  EXPECT_EQ(settings_of(second, "my_color"), std::vector<int>{2});
  EXPECT_EQ(settings_of(second, "is_bot3"), std::vector<int>{1});
}

TEST_F(launcher_script, three_d_pass_and_play_stores_the_number_of_humans) {
  // The first get prints 0 because the early tap on start stored nothing. The same tap after the
  // wait stores 3, the number chosen before it, so the choice outlasts the ignored press.
  const run_result r = run_game(dir, R"(tap consent_no_button
tap pass_n_play_button
tap players3_button
tap start_game_button
get players
wait 2
tap start_game_button
get players
)");
  ASSERT_EQ(r.status, 0);
  // Ignored in the first two seconds, then written.
  EXPECT_EQ(settings_of(r, "players"), (std::vector<int>{0, 3}));
}

}  // namespace
