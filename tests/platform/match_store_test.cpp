// The unfinished match in the settings database: what is saved survives the program, a save
// set aside stays in the file, a table of our name that another program made is kept, and
// the settings beside it are untouched.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sqlite_match_store.hpp"
#include "platform/sqlite_settings_store.hpp"

namespace {

namespace fs = std::filesystem;
using platform::sqlite_match_store;
using platform::sqlite_settings_store;
using platform::stored_match;

// The rows an SQL query gives, each as its columns joined by '|'.
std::vector<std::string> query(const fs::path& file, const std::string& sql) {
  std::vector<std::string> rows;
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  while (s && sqlite3_step(s) == SQLITE_ROW) {
    std::string row;
    for (int i = 0; i < sqlite3_column_count(s); ++i) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
      row += (i ? "|" : "") + std::string(text ? text : "NULL");
    }
    rows.push_back(row);
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return rows;
}

// Runs SQL on a file through a connection of its own, as another program would.
void run_sql(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  const std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

std::size_t count_containing(const std::vector<std::string>& lines, const std::string& part) {
  std::size_t n = 0;
  for (const auto& l : lines) n += l.find(part) != std::string::npos;
  return n;
}

class match_store_dir : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::path(::testing::TempDir()) / "matches-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Both stores as the game opens them: the settings first, which checks the file.
  void open() {
    matches.reset();
    settings.reset();
    settings = sqlite_settings_store::open(dir, [this](const std::string& l) { log.push_back(l); });
    matches = sqlite_match_store::open(
        *settings, [this](const std::string& l) { log.push_back(l); }, trace);
  }
  fs::path file() const { return dir / "settings.db"; }

  fs::path dir;
  fs::path trace;
  std::vector<std::string> log;
  std::unique_ptr<sqlite_settings_store> settings;
  std::unique_ptr<sqlite_match_store> matches;
};

const stored_match sample{1, "2D", 0, R"({"turn":2})"};

TEST_F(match_store_dir, a_save_survives_the_program_and_the_settings_stay_beside_it) {
  open();
  ASSERT_TRUE(matches->backed_by_file());
  EXPECT_FALSE(matches->load().has_value());
  settings->set_int("my_color", 3);
  EXPECT_TRUE(matches->save(sample));
  auto later = sample;
  later.state = R"({"turn":3})";
  EXPECT_TRUE(matches->save(later));
  open();
  const auto back = matches->load();
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->state, later.state);
  EXPECT_EQ(back->kind, "2D");
  EXPECT_EQ(back->format_version, 1);
  EXPECT_GT(back->saved_at, 1'600'000'000);
  EXPECT_EQ(settings->get_int("my_color", 0), 3);
  EXPECT_EQ(query(file(), "SELECT count(*) FROM saved_match"), std::vector<std::string>{"1"});
  EXPECT_TRUE(log.empty());

  matches->clear();
  open();
  EXPECT_FALSE(matches->load().has_value());
}

TEST_F(match_store_dir, a_save_set_aside_stays_in_the_file_with_its_reason) {
  open();
  matches->save(sample);
  matches->set_aside("it was written in format 7");
  EXPECT_FALSE(matches->load().has_value());
  open();
  EXPECT_FALSE(matches->load().has_value());
  EXPECT_EQ(query(file(), "SELECT reason, kind, state FROM saved_match_aside"),
            std::vector<std::string>{"it was written in format 7|2D|" + sample.state});
  // A new save goes on as usual.
  EXPECT_TRUE(matches->save(sample));
  EXPECT_TRUE(matches->load().has_value());
}

TEST_F(match_store_dir, a_foreign_table_of_our_name_is_kept_and_replaced) {
  fs::create_directories(dir);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE saved_match(id INTEGER, board BLOB);"
                         "INSERT INTO saved_match VALUES(1, 'x')",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  open();
  EXPECT_FALSE(matches->load().has_value());
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("is not one this game wrote"), std::string::npos) << log[0];
  const auto kept =
      query(file(), "SELECT name FROM sqlite_schema WHERE name LIKE 'saved_match_foreign_%'");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(query(file(), "SELECT board FROM " + kept[0]), std::vector<std::string>{"x"});
  EXPECT_TRUE(matches->save(sample));
  EXPECT_EQ(matches->load()->state, sample.state);
}

TEST_F(match_store_dir, a_stored_version_is_read_whole_or_as_unknown) {
  struct version_case {
    const char* stored;
    std::int64_t read;
  };
  // A number too large for 32 bits is not cut down to one this game reads.
  const version_case cases[] = {{"1", 1},
                                {"4294967297", 4294967297},
                                {"-4294967295", -4294967295},
                                {"9223372036854775807", 9223372036854775807},
                                {"'one'", -1},
                                {"1.5", -1}};
  open();
  ASSERT_TRUE(matches->save(sample));
  for (const version_case& c : cases) {
    SCOPED_TRACE(c.stored);
    run_sql(file(), std::string("UPDATE saved_match SET format_version = ") + c.stored);
    const auto back = matches->load();
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->format_version, c.read);
  }
}

TEST_F(match_store_dir, a_save_and_its_settings_go_into_the_file_together_or_not_at_all) {
  open();
  settings->set_int("dice_bot_6", 4);
  ASSERT_TRUE(matches->save(sample, {{"dice_bot_6", 5}, {"dice_human_picked", 1}}));
  EXPECT_EQ(query(file(), "SELECT key, value FROM settings WHERE key LIKE 'dice_%' ORDER BY key"),
            (std::vector<std::string>{"dice_bot_6|5", "dice_human_picked|1"}));

  // Something refuses the settings row: the match written with it is not kept either, and the
  // line says what refused, not what the ROLLBACK after it said.
  run_sql(file(),
          "CREATE TRIGGER no_counts BEFORE UPDATE ON settings "
          "BEGIN SELECT RAISE(ABORT, 'counts are frozen'); END");
  auto later = sample;
  later.state = R"({"turn":3})";
  EXPECT_FALSE(matches->save(later, {{"dice_bot_6", 6}}));
  EXPECT_EQ(matches->load()->state, sample.state);
  EXPECT_EQ(query(file(), "SELECT value FROM settings WHERE key = 'dice_bot_6'"),
            std::vector<std::string>{"5"});
  // The clear that ends a match is refused with its counts the same way.
  EXPECT_FALSE(matches->clear({{"dice_bot_6", 6}}));
  EXPECT_TRUE(matches->load().has_value());
  ASSERT_EQ(log.size(), 2u);
  for (const std::string& line : log) {
    EXPECT_NE(line.find("(counts are frozen)"), std::string::npos) << line;
    EXPECT_EQ(line.find("not an error"), std::string::npos) << line;
  }
  // Without counts to write the clear goes through.
  EXPECT_TRUE(matches->clear());
  EXPECT_FALSE(matches->load().has_value());
}

TEST_F(match_store_dir, a_failed_save_is_logged_with_the_failing_statements_own_message) {
  open();
  run_sql(file(),
          "CREATE TRIGGER no_saves BEFORE INSERT ON saved_match "
          "BEGIN SELECT RAISE(ABORT, 'saves are refused here'); END");
  EXPECT_FALSE(matches->save(sample));
  EXPECT_FALSE(matches->load().has_value());
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("(saves are refused here); the previous save is kept"), std::string::npos)
      << log[0];
}

TEST_F(match_store_dir, without_a_usable_file_the_match_is_kept_for_the_run) {
  // A damaged settings file is moved aside by the settings store; the match store then uses
  // the fresh file.
  fs::create_directories(dir);
  std::ofstream(file(), std::ios::binary) << std::string(4096, 'x');
  open();
  EXPECT_TRUE(matches->backed_by_file());
  EXPECT_TRUE(matches->save(sample));
  EXPECT_EQ(matches->load()->state, sample.state);
  // With no file at all the store keeps the match in memory.
  std::ofstream(dir / "plain") << "x";
  auto no_file = sqlite_settings_store::open(dir / "plain" / "data", nullptr);
  auto in_memory = sqlite_match_store::open(*no_file, nullptr);
  EXPECT_FALSE(in_memory->backed_by_file());
  EXPECT_TRUE(in_memory->save(sample));
  EXPECT_EQ(in_memory->load()->state, sample.state);
  in_memory->clear();
  EXPECT_FALSE(in_memory->load().has_value());
}

TEST_F(match_store_dir, the_trace_gets_a_line_for_each_save) {
  trace = dir / "trace.jsonl";
  open();
  matches->save(sample);
  matches->save(sample);
  std::ifstream in(trace);
  std::string line;
  int lines = 0;
  while (std::getline(in, line)) {
    ++lines;
    EXPECT_NE(line.find(R"("kind":"2D")"), std::string::npos) << line;
  }
  EXPECT_EQ(lines, 2);
}

TEST_F(match_store_dir, a_file_replaced_while_the_game_runs_takes_the_kept_match_along) {
  open();
  settings->set_int("players", 3);
  ASSERT_TRUE(matches->save(sample));
  // Another program points the settings table at its key index, so the next settings write
  // finds the file damaged and the settings store moves it aside for a fresh one.
  run_sql(file(),
          "PRAGMA writable_schema=ON;"
          "UPDATE sqlite_schema SET rootpage = 3 WHERE name = 'settings';"
          "PRAGMA schema_version = 100;");
  settings->set_int("my_color", 2);
  ASSERT_EQ(count_containing(log, "while the game runs"), 1u) << (log.empty() ? "" : log[0]);
  // The fresh file holds the kept match at once, and the next save goes there too.
  EXPECT_EQ(query(file(), "SELECT state FROM saved_match"), std::vector<std::string>{sample.state});
  auto later = sample;
  later.state = R"({"turn":3})";
  EXPECT_TRUE(matches->save(later));
  settings->set_int("players", 4);
  open();
  ASSERT_TRUE(matches->load().has_value());
  EXPECT_EQ(matches->load()->state, later.state);
  EXPECT_EQ(settings->get_int("players", 0), 4);
  EXPECT_EQ(settings->get_int("my_color", 0), 2);
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(match_store_dir, a_companion_that_is_no_file_is_left_alone_by_both_stores) {
  // Opening a FIFO can block; the alarm turns a hang into a failed run.
  alarm(60);
  for (const char* suffix : {"-wal", "-shm"}) {
    SCOPED_TRACE(suffix);
    fs::remove_all(dir);
    fs::create_directories(dir);
    open();
    ASSERT_TRUE(matches->save(sample));
    matches.reset();
    settings.reset();
    const fs::path occupant = file().string() + suffix;
    fs::remove(occupant);
    ASSERT_EQ(mkfifo(occupant.c_str(), 0600), 0);
    log.clear();

    open();
    EXPECT_FALSE(matches->backed_by_file());
    auto later = sample;
    later.state = R"({"turn":3})";
    EXPECT_TRUE(matches->save(later));
    EXPECT_EQ(matches->load()->state, later.state);
    matches.reset();
    settings.reset();
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(occupant))) << "the FIFO was removed";
    // The settings store says why; the match store has nothing to add.
    EXPECT_EQ(log.size(), 1u);
    fs::remove(occupant);
    EXPECT_EQ(query(file(), "SELECT state FROM saved_match"),
              std::vector<std::string>{sample.state});
  }
  alarm(0);
}

TEST_F(match_store_dir, an_aside_table_another_program_made_never_costs_the_row) {
  const char* ours =
      "CREATE TABLE saved_match_aside(id INTEGER PRIMARY KEY, set_aside_at INTEGER, reason "
      "TEXT, format_version, kind, saved_at, state);";
  const struct {
    const char* name;
    std::string sql;
    // Whether the row can be set aside after all.
    bool moved;
  } cases[] = {
      {"other columns",
       "CREATE TABLE saved_match_aside(id INTEGER PRIMARY KEY, note TEXT);"
       "INSERT INTO saved_match_aside(note) VALUES('theirs');",
       true},
      {"refuses rows",
       std::string(ours) + "CREATE TRIGGER keep_out BEFORE INSERT ON saved_match_aside "
                           "BEGIN SELECT RAISE(ABORT, 'no rows here'); END;",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    open();
    ASSERT_TRUE(matches->save(sample));
    matches.reset();
    settings.reset();
    run_sql(file(), "DROP TABLE saved_match_aside;" + c.sql);
    log.clear();
    open();
    matches->set_aside("it was written in format 7");
    EXPECT_FALSE(matches->load().has_value()) << "a match set aside is not offered again";
    auto later = sample;
    later.state = R"({"turn":3})";
    EXPECT_TRUE(matches->save(later));
    EXPECT_EQ(matches->load()->state, later.state);
    matches.reset();
    settings.reset();
    if (c.moved) {
      EXPECT_EQ(query(file(), "SELECT reason, state FROM saved_match_aside"),
                std::vector<std::string>{"it was written in format 7|" + sample.state});
      const auto kept = query(
          file(), "SELECT name FROM sqlite_schema WHERE name LIKE 'saved_match_aside_foreign_%'");
      ASSERT_EQ(kept.size(), 1u);
      EXPECT_EQ(query(file(), "SELECT note FROM " + kept[0]), std::vector<std::string>{"theirs"});
      EXPECT_EQ(count_containing(log, "is kept as " + kept[0]), 1u);
      EXPECT_EQ(query(file(), "SELECT state FROM saved_match"),
                std::vector<std::string>{later.state});
    } else {
      // The row stays where it was, and nothing this run saves is written over it.
      EXPECT_EQ(query(file(), "SELECT state FROM saved_match"),
                std::vector<std::string>{sample.state});
      EXPECT_EQ(count_containing(log, "stays in saved_match"), 1u) << (log.empty() ? "" : log[0]);
    }
    EXPECT_EQ(count_containing(log, "cannot set the saved match aside"), c.moved ? 0u : 1u);
  }
}

// What a child process saw of the stores, one entry a line; a first line "skip: ..." says
// that the child could not make the place it was asked for.
std::vector<std::string> in_child(const std::function<void(std::vector<std::string>&)>& body) {
  int out[2];
  if (pipe(out) != 0) return {"skip: no pipe"};
  const pid_t child = fork();
  if (child == 0) {
    close(out[0]);
    std::vector<std::string> seen;
    body(seen);
    std::string text;
    for (const auto& l : seen) text += l + "\n";
    const ssize_t written = write(out[1], text.data(), text.size());
    _exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
  }
  close(out[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) lines.push_back("the child failed");
  return lines;
}

// Makes the data folder read-only for this process: a 555 folder, and for root (whom
// permission bits do not stop) a drop to the ordinary user "nobody" first.
std::string read_only_folder(const fs::path& dir) {
  if (geteuid() == 0) {
    constexpr uid_t nobody = 65534;
    for (const auto& entry : fs::directory_iterator(dir))
      if (chown(entry.path().c_str(), nobody, nobody) != 0) return "cannot hand the files over";
    if (chown(dir.c_str(), nobody, nobody) != 0) return "cannot hand the folder over";
    if (chmod(dir.c_str(), 0555) != 0) return "cannot make the folder read-only";
    if (setgid(nobody) != 0 || setuid(nobody) != 0)
      return std::string("cannot become nobody: ") + std::strerror(errno);
    return {};
  }
  return chmod(dir.c_str(), 0555) == 0 ? std::string() : "cannot make the folder read-only";
}

// Puts a small tmpfs, filled to the last byte, in place of the data folder, with the files
// that were there; in a mount namespace of its own, so nothing outside sees it.
std::string full_disk(const fs::path& dir) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    files.emplace_back(entry.path().filename().string(), bytes.str());
  }
  const uid_t uid = geteuid();
  const gid_t gid = getegid();
  const int flags = uid == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS;
  if (unshare(flags) != 0) return std::string("no mount namespace: ") + std::strerror(errno);
  if (uid != 0) {
    // An ordinary user mounts inside a user namespace of its own, where it stays itself.
    const auto put = [](const char* file, const std::string& text) { std::ofstream(file) << text; };
    put("/proc/self/setgroups", "deny");
    put("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1");
    put("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1");
  }
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=256k") != 0)
    return std::string("cannot mount a tmpfs: ") + std::strerror(errno);
  for (const auto& [name, bytes] : files) std::ofstream(dir / name, std::ios::binary) << bytes;
  const int fd = ::open((dir / "filler").c_str(), O_WRONLY | O_CREAT, 0600);
  const std::string block(4096, 'f');
  while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
  }
  const std::string one(1, 'f');
  while (fd >= 0 && ::write(fd, one.data(), 1) > 0) {
  }
  if (fd >= 0) ::close(fd);
  return {};
}

TEST_F(match_store_dir, a_folder_that_cannot_be_written_still_offers_the_kept_match) {
  const struct {
    const char* name;
    std::function<std::string(const fs::path&)> make;
  } cases[] = {{"read-only folder", read_only_folder}, {"full disk", full_disk}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    open();
    settings->set_int("players", 3);
    ASSERT_TRUE(matches->save(sample));
    matches.reset();
    settings.reset();

    const auto seen = in_child([&](std::vector<std::string>& out) {
      if (const std::string why = c.make(dir); !why.empty()) {
        out.push_back("skip: " + why);
        return;
      }
      log.clear();
      open();
      const auto kept = matches->load();
      out.push_back("kept " + (kept ? kept->state : std::string("none")));
      out.push_back("players " + std::to_string(settings->get_int("players", 0)));
      auto later = sample;
      later.state = R"({"turn":3})";
      out.push_back(std::string("saved ") + (matches->save(later) ? "yes" : "no"));
      const auto now = matches->load();
      out.push_back("now " + (now ? now->state : std::string("none")));
      matches.reset();
      settings.reset();
      for (const auto& l : log) out.push_back("log " + l);
    });
    ASSERT_FALSE(seen.empty());
    if (seen[0].starts_with("skip: ")) {
      std::cerr << c.name << " left out: " << seen[0] << "\n";
      continue;
    }
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen[0], "kept " + sample.state);
    EXPECT_EQ(seen[1], "players 3");
    EXPECT_EQ(seen[2], "saved yes");
    EXPECT_EQ(seen[3], R"(now {"turn":3})");
    const std::vector<std::string> lines(seen.begin() + 4, seen.end());
    EXPECT_EQ(count_containing(lines, "log saved match:"), 1u) << testing::PrintToString(lines);
    EXPECT_EQ(count_containing(lines, "this run's progress cannot be kept"), 1u)
        << testing::PrintToString(lines);
    // The file is as the last run left it.
    chmod(dir.c_str(), 0755);
    EXPECT_EQ(query(file(), "SELECT state FROM saved_match"),
              std::vector<std::string>{sample.state});
  }
}

}  // namespace
