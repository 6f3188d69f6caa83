// The game binary as a user or a driving program meets it: its command line, its script file
// and the text from outside that it prints back.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

struct ludo_run {
  int status = -1;  // the exit status, or -1 when a signal ended the game
  std::string out;
  std::string err;
};

std::string read_all(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class command_line : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::path(::testing::TempDir()) / "ludo-cli-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
  }
  void TearDown() override { fs::remove_all(root); }

  // Runs the game with `args` and `input` on its standard input.
  ludo_run run(const std::vector<std::string>& args, const std::string& input = "") {
    std::ofstream(root / "stdin", std::ios::binary) << input;
    const pid_t pid = fork();
    if (pid == 0) {
      std::vector<char*> argv{const_cast<char*>(LUDO_BINARY)};
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      if (!std::freopen((root / "stdin").c_str(), "rb", stdin) ||
          !std::freopen((root / "stdout").c_str(), "wb", stdout) ||
          !std::freopen((root / "stderr").c_str(), "wb", stderr))
        _exit(127);
      // A game that hangs is ended by the alarm, which the status shows as a failure.
      alarm(60);
      execv(LUDO_BINARY, argv.data());
      _exit(127);
    }
    int raw = 0;
    waitpid(pid, &raw, 0);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_all(root / "stdout"),
            read_all(root / "stderr")};
  }

  fs::path root;
};

std::vector<json> json_lines(const std::string& out) {
  std::vector<json> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
  return lines;
}

TEST_F(command_line, a_refused_command_line_names_the_option_and_why) {
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--fps", "0"},
       "ludo: --fps wants a whole number of frames a second from 1 to 1000, not '0'"},
      {{"--fps", "sixty"}, "--fps wants"},
      {{"--seed", "-3"}, "ludo: --seed wants a whole number from 0 up, not '-3'"},
      {{"--headless", "--script"}, "ludo: --script needs a script file"},
      {{"--ads", "other"}, "ludo: --ads wants house or scripted, not 'other'"},
      {{"--data-dir"}, "ludo: --data-dir needs a folder"},
      {{"--colour", "red"}, "ludo: unknown option '--colour'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    const ludo_run r = run(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.out.empty()) << r.out;
    const std::string first_line = r.err.substr(0, r.err.find('\n'));
    EXPECT_NE(first_line.find(c.says), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("usage: ludo"), std::string::npos) << r.err;
  }
}

TEST_F(command_line, a_script_that_cannot_be_read_stops_the_game_with_status_2) {
  fs::create_directories(root / "folder");
  for (const fs::path& script : {root / "folder", root / "missing.txt"}) {
    SCOPED_TRACE(script.filename().string());
    const ludo_run r =
        run({"--headless", "--data-dir", (root / "data").string(), "--script", script.string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot read script '" + script.string() + "'"), std::string::npos)
        << r.err;
    EXPECT_TRUE(r.out.empty()) << "nothing ran: " << r.out;
  }
}

// Bytes that are not UTF-8 reach the output from an ad network's error text and from the
// name of the data folder; each comes out as U+FFFD and the game goes on.
TEST_F(command_line, outside_text_that_is_not_utf8_is_shown_replaced) {
  const std::string replaced = "\xef\xbf\xbd";
  const ludo_run ad = run(
      {"--headless", "--ads", "scripted", "--data-dir", (root / "data").string(), "--script", "-"},
      "ad interstitial_load_failed 509 \"No \xff fill\"\ndump\nget after\n");
  EXPECT_EQ(ad.status, 0) << ad.err;
  const auto ad_lines = json_lines(ad.out);
  ASSERT_FALSE(ad_lines.empty());
  EXPECT_EQ(ad_lines.back(), json({{"setting", "after"}, {"value", 0}}));
  EXPECT_NE(ad.out.find("No " + replaced + " fill"), std::string::npos) << ad.out;

  // A folder named with a byte that is not UTF-8, holding a damaged settings file: the log
  // line that names it comes before the script's first command.
  const fs::path folder = root / "data\xfe";
  fs::create_directories(folder);
  std::ofstream(folder / "settings.db") << "not a database";
  const ludo_run start = run({"--headless", "--data-dir", folder.string(), "--script", "-"},
                             "set players 3\nget players\n");
  EXPECT_EQ(start.status, 0) << start.err;
  const auto lines = json_lines(start.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), json({{"setting", "players"}, {"value", 3}}));
  EXPECT_NE(start.out.find("data" + replaced + "/settings.db is not a usable settings file"),
            std::string::npos)
      << start.out;
}

}  // namespace
