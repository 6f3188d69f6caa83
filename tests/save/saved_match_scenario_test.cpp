// Through the game binary: a match is autoplayed, the process is killed with SIGKILL, the
// game is started again and Continue brings back the match as it stood at its last resting
// point before the kill.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/sqlite_match_store.hpp"
#include "platform/sqlite_settings_store.hpp"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// The game holding a conversation over its standard input and output (`--script -`).
class game_process {
 public:
  game_process(const fs::path& data_dir, int seed) {
    int in[2], out[2];
    EXPECT_EQ(::pipe(in), 0);
    EXPECT_EQ(::pipe(out), 0);
    m_pid = ::fork();
    if (m_pid == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 2);
      ::close(in[1]);
      ::close(out[0]);
      const std::string seed_text = std::to_string(seed);
      const std::string dir = data_dir.string();
      ::execl(LUDO_BINARY, LUDO_BINARY, "--headless", "--ads", "scripted", "--seed",
              seed_text.c_str(), "--data-dir", dir.c_str(), "--script", "-",
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    m_in = in[1];
    m_out = out[0];
  }
  ~game_process() {
    if (m_in >= 0) ::close(m_in);
    if (m_out >= 0) ::close(m_out);
    if (m_pid > 0) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, nullptr, 0);
    }
  }

  void send(const std::string& line) {
    const std::string l = line + "\n";
    EXPECT_EQ(::write(m_in, l.data(), l.size()), static_cast<ssize_t>(l.size()));
  }

  // Sends a command and returns the first output line that has `key`, skipping events.
  std::optional<json> ask(const std::string& command, const char* key, int timeout_ms = 60000) {
    send(command);
    for (;;) {
      const auto line = read_line(timeout_ms);
      if (!line) return std::nullopt;
      const json j = json::parse(*line, nullptr, false);
      if (j.is_object() && j.contains("error")) {
        ADD_FAILURE() << "script error: " << *line;
        return std::nullopt;
      }
      if (j.is_object() && j.contains(key)) return j;
    }
  }

  // The game dies at once, without a chance to finish anything.
  void kill_hard() {
    ::kill(m_pid, SIGKILL);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    m_pid = -1;
  }

 private:
  std::optional<std::string> read_line(int timeout_ms) {
    for (;;) {
      const auto end = m_buffer.find('\n');
      if (end != std::string::npos) {
        std::string line = m_buffer.substr(0, end);
        m_buffer.erase(0, end + 1);
        return line;
      }
      pollfd p{m_out, POLLIN, 0};
      if (::poll(&p, 1, timeout_ms) <= 0) return std::nullopt;
      char buf[65536];
      const ssize_t n = ::read(m_out, buf, sizeof buf);
      if (n <= 0) return std::nullopt;
      m_buffer.append(buf, static_cast<std::size_t>(n));
    }
  }

  pid_t m_pid = -1;
  int m_in = -1;
  int m_out = -1;
  std::string m_buffer;
};

struct match_kind {
  const char* name;
  std::vector<std::string> setup;
  // Where the saved state lives in the dump, field by field: record, field.
  std::vector<std::pair<std::string, std::string>> fields;
};

// The live match equals the match saved at its last resting point.
bool live_is_saved(const json& state, const match_kind& k) {
  const json& saved = state["saved_match"];
  if (!saved.is_object()) return false;
  for (const auto& [record, field] : k.fields)
    if (!saved["state"].contains(field) || state[record][field] != saved["state"][field])
      return false;
  return true;
}

class kill_and_continue : public ::testing::TestWithParam<match_kind> {};

TEST_P(kill_and_continue, restores_the_last_resting_point) {
  const match_kind& k = GetParam();
  const fs::path dir =
      fs::temp_directory_path() / ("ludo_kill_" + std::to_string(::getpid()) + "_" + k.name);
  fs::remove_all(dir);

  json before;
  json before_scene;
  {
    game_process game(dir, 11);
    game.send("set play_session 1");
    for (const auto& line : k.setup) game.send(line);
    game.send("wait 1");
    game.send("autoplay 90");
    // A setting read back marks the end of the autoplayed stretch.
    ASSERT_TRUE(game.ask("get play_session", "setting").has_value());
    // Frame by frame until the live match stands at the resting point that was saved last:
    // that dump is what Continue must bring back.
    for (int i = 0; i < 2000; ++i) {
      const auto d = game.ask("dump", "dump");
      ASSERT_TRUE(d.has_value());
      if (live_is_saved((*d)["dump"]["state"], k)) {
        before = (*d)["dump"]["state"];
        before_scene = (*d)["dump"]["scene"];
        break;
      }
      game.send("frames 1");
    }
    ASSERT_FALSE(before.is_null()) << "the match never stood at its saved resting point";
    // The first field is the pawns' route steps: some pawn must have left its yard.
    const auto& [record, field] = k.fields.front();
    int on_board = 0;
    for (const json& step : before[record][field]) on_board += step != 0 && step != 150;
    ASSERT_GT(on_board, 0) << "the autoplayed turns moved nothing";
    game.kill_hard();
  }

  game_process game(dir, 12);
  // The Bots choice made since is for later matches: the saved one keeps its Hard bots.
  for (int seat = 1; seat <= 4; ++seat) game.send("set bot_level" + std::to_string(seat) + " 0");
  const auto button = game.ask("dump_object continue_button", "object");
  ASSERT_TRUE(button.has_value());
  EXPECT_TRUE((*button)["object"]["active"].get<bool>()) << "no Continue after the kill";
  game.send("tap continue_button");
  game.send("frames 3");
  const auto after = game.ask("dump", "dump");
  ASSERT_TRUE(after.has_value());
  const json& now = (*after)["dump"]["state"];
  EXPECT_EQ((*after)["dump"]["scene"], before_scene);
  for (const auto& [record, field] : k.fields)
    EXPECT_EQ(now[record][field], before[record][field]) << record << "." << field;
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    matches, kill_and_continue,
    ::testing::Values(
        match_kind{"two_d",
                   {"set my_color 1", "set is_bot1 0", "set is_bot2 1", "set is_bot3 1",
                    "set is_bot4 1", "set is_player_playing1 1", "set is_player_playing2 1",
                    "set is_player_playing3 1", "set is_player_playing4 1", "set bot_level1 2",
                    "set bot_level2 2", "set bot_level3 2", "set bot_level4 2", "load Ludo"},
                   {{"game_variables", "player_pos"},
                    {"game_variables", "player_cube_num"},
                    {"game_variables", "turn"},
                    {"game_variables", "is_player_is_bot"},
                    {"game_variables", "is_player_playing"},
                    {"winner", "winner_list"},
                    {"winner", "winner_index"},
                    {"rewarded_ad", "ad_left"},
                    {"game_variables", "bot_level"}}},
        match_kind{"three_d",
                   {"set players 3", "set bot_level3 2", "load main"},
                   {{"player_variables", "player_position"},
                    {"player_variables", "turn"},
                    {"player_variables", "Number_of_players"},
                    {"dice_click", "checking_dice_number"},
                    {"Player_click_controller", "bot_level"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A 4-player 3D match resumed from a resting point a kill once left, played on to its end.
// With this seed a capture by seat 2 gives it another roll during the camera's close-up,
// which once held its die under the menu button; a tap at the die there opened the menu, and
// the autoplayer then tapped the covered die for ever while the match held still.
TEST(resumed_3d_match, plays_on_to_its_winner) {
  const fs::path dir =
      fs::temp_directory_path() / ("ludo_resumed_3d_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  {
    const auto quiet = [](const std::string&) {};
    auto settings = platform::sqlite_settings_store::open(dir, quiet);
    settings->set_int("play_session", 1);
    auto matches = platform::sqlite_match_store::open(*settings, quiet);
    ASSERT_TRUE(matches->save(
        {1, "3D", 0,
         R"({"Number_of_players":4,"checking_dice_number":[3,2,5,5],"dice_value":5,)"
         R"("match_forced":[0,0,0,0],"match_rolls":[0,0,1,0,0,1,0,0,0,0,0,1,0,0,0,0,1,0,0,0,)"
         R"(0,0,0,0,0,0,0,0,1,1,0,0],"player_position":[4,0,0,0,0,0,0,0,0,0,0,0,6,0,0,0],)"
         R"("turn":0})"}));
  }
  game_process game(dir, 100044);
  game.send("tap continue_button");
  game.send("frames 3");
  // The rest of this match takes some 14 minutes of game time.
  game.send("autoplay 2400");
  const auto after = game.ask("dump", "dump");
  ASSERT_TRUE(after.has_value());
  const json& d = (*after)["dump"];
  EXPECT_EQ(d["scene"], "main");
  EXPECT_NE(d["state"]["player_variables"]["winner"], 0) << d["state"]["player_variables"].dump();
  EXPECT_FALSE(d["state"]["ui_controller"]["backButtonClicked"].get<bool>());
  fs::remove_all(dir);
}

}  // namespace
