#include "platform/settings_store.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/sqlite_settings_store.hpp"

namespace {

namespace fs = std::filesystem;
using platform::sqlite_settings_store;

constexpr std::int32_t k_min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t k_max = std::numeric_limits<std::int32_t>::max();

std::string read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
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

std::vector<fs::path> moved_aside_files(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("settings.db.corrupt-") && !name.ends_with("-wal") &&
        !name.ends_with("-shm")) {
      found.push_back(entry.path());
    }
  }
  return found;
}

class settings_dir : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::path(::testing::TempDir()) / "settings-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_root = pattern;
    dir = m_root / "data";
  }

  void TearDown() override {
    std::error_code ec;
    fs::permissions(m_root, fs::perms::owner_all, fs::perm_options::add, ec);
    if (fs::exists(dir)) fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(m_root, ec);
  }

  std::unique_ptr<sqlite_settings_store> open_store() {
    return sqlite_settings_store::open(dir,
                                       [this](const std::string& line) { log.push_back(line); });
  }

  fs::path file() const { return dir / "settings.db"; }
  fs::path root() const { return m_root; }

  fs::path dir;
  std::vector<std::string> log;

 private:
  fs::path m_root;
};

// The game relies only on this contract, so both stores must keep it alike.
struct store_kind {
  const char* name;
  std::function<std::unique_ptr<platform::settings_store>(const fs::path&)> make;
};

class settings_contract : public settings_dir, public ::testing::WithParamInterface<store_kind> {};

TEST_P(settings_contract, reads_defaults_and_returns_what_was_written) {
  auto store = GetParam().make(dir);
  EXPECT_EQ(store->get_int("play_session", 0), 0);
  EXPECT_EQ(store->get_int("players", 4), 4);

  const struct {
    std::string key;
    std::int32_t value;
  } writes[] = {
      {"my_color", 3},
      // Keys are case-sensitive.
      {"MY_COLOR", -1},
      {"players", k_max},
      {"is_bot1", k_min},
      {"it's'); DROP TABLE settings; --", 7},
      {"", 11},
      // A second write replaces the first.
      {"is_bot1", 0},
  };
  for (const auto& write : writes) store->set_int(write.key, write.value);

  EXPECT_EQ(store->get_int("my_color", 9), 3);
  EXPECT_EQ(store->get_int("MY_COLOR", 9), -1);
  EXPECT_EQ(store->get_int("players", 9), k_max);
  EXPECT_EQ(store->get_int("is_bot1", 9), 0);
  EXPECT_EQ(store->get_int("it's'); DROP TABLE settings; --", 9), 7);
  EXPECT_EQ(store->get_int("", 9), 11);
  EXPECT_EQ(store->get_int("is_bot2", 9), 9);
}

INSTANTIATE_TEST_SUITE_P(
    both, settings_contract,
    ::testing::Values(store_kind{"memory",
                                 [](const fs::path&) {
                                   return std::make_unique<platform::memory_settings_store>();
                                 }},
                      store_kind{"sqlite",
                                 [](const fs::path& dir) {
                                   return sqlite_settings_store::open(
                                       dir, [](const std::string& line) {
                                         ADD_FAILURE() << "unexpected log line: " << line;
                                       });
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(settings_dir, values_written_by_one_process_are_read_by_the_next) {
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // The child ends without closing the store, as a killed game would.
    auto store = open_store();
    store->set_int("players", 3);
    store->set_int("my_color", 2);
    store->set_int("my_color", 1);
    _exit(store->backed_by_file() && log.empty() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  auto store = open_store();
  EXPECT_EQ(store->get_int("players", 0), 3);
  EXPECT_EQ(store->get_int("my_color", 0), 1);
  EXPECT_TRUE(log.empty());
  store.reset();

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* mode = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &mode, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(mode), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)), "wal");
  sqlite3_finalize(mode);
  sqlite3_close(db);
}

TEST_F(settings_dir, a_zero_byte_file_is_an_empty_store_and_the_log_says_so) {
  fs::create_directories(dir);
  write_bytes(file(), "");
  auto store = open_store();
  EXPECT_EQ(store->get_int("players", 0), 0);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find(file().string() + " was empty (0 bytes)"), std::string::npos) << log[0];
  store->set_int("players", 2);
  store.reset();
  EXPECT_EQ(open_store()->get_int("players", 0), 2);
  EXPECT_EQ(log.size(), 1u);
  // Nothing was in it, so there is nothing to keep a copy of.
  EXPECT_TRUE(moved_aside_files(dir).empty());
}

TEST_F(settings_dir, a_stored_value_that_is_no_int32_reads_as_the_default) {
  fs::create_directories(dir);
  run_sql(file(),
          "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
          "INSERT INTO settings VALUES ('too_big', 2147483648), ('too_small', -2147483649),"
          " ('text', 'abc'), ('real', 1.5), ('blob', x'01'),"
          " ('max', 2147483647), ('min', -2147483648), ('digits', '12');");
  auto store = open_store();
  for (const char* bad : {"too_big", "too_small", "text", "real", "blob"}) {
    EXPECT_EQ(store->get_int(bad, 42), 42) << bad;
    const auto lines = std::count_if(log.begin(), log.end(), [bad](const std::string& line) {
      return line.find(std::string("\"") + bad + "\"") != std::string::npos;
    });
    EXPECT_EQ(lines, 1) << bad;
  }
  EXPECT_EQ(log.size(), 5u);
  EXPECT_EQ(store->get_int("max", 0), k_max);
  EXPECT_EQ(store->get_int("min", 0), k_min);
  EXPECT_EQ(store->get_int("digits", 0), 12);  // the column's integer affinity converted it

  // Writing the key again repairs it for good.
  store->set_int("too_big", 5);
  store.reset();
  log.clear();
  EXPECT_EQ(open_store()->get_int("too_big", 0), 5);
  EXPECT_EQ(log.size(), 4u);
}

// Builds the bytes of a real settings file with enough rows to span several pages. The
// table's root is page 2 and the root of its key index page 3, as the order of creation gives.
std::string valid_settings_file(const fs::path& scratch) {
  run_sql(scratch,
          "PRAGMA journal_mode=DELETE;"
          "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
          " INSERT INTO settings SELECT 'key_' || i, i FROM n;");
  return read_bytes(scratch);
}

// Overwrites the start of one page (pages count from 1, 4096 bytes each by default).
std::string with_damaged_page(std::string bytes, std::size_t page) {
  for (std::size_t i = (page - 1) * 4096; i < (page - 1) * 4096 + 600; ++i) bytes[i] = '\x5a';
  return bytes;
}

// The first column of the first row that `sql` gives on a file, as text.
std::string query_text(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string result = "(no answer)";
  sqlite3_stmt* query = nullptr;
  if (sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
      sqlite3_prepare_v2(db, sql.c_str(), -1, &query, nullptr) == SQLITE_OK &&
      sqlite3_step(query) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
    result = text ? text : "";
  }
  sqlite3_finalize(query);
  sqlite3_close(db);
  return result;
}

// The bytes of a file as the game itself leaves it: three settings, key_N = N, on a table page
// and an index page whose last byte holds the index entries.
std::string game_settings_file(const fs::path& scratch_dir) {
  {
    auto store = sqlite_settings_store::open(scratch_dir, nullptr);
    for (int i = 1; i <= 3; ++i) store->set_int("key_" + std::to_string(i), i);
  }
  return read_bytes(scratch_dir / "settings.db");
}

TEST_F(settings_dir, an_unusable_file_is_moved_aside_and_a_fresh_one_is_used) {
  const std::string valid = valid_settings_file(root() / "scratch.db");
  fs::remove(root() / "scratch.db");
  const std::string small = game_settings_file(root() / "scratch");
  run_sql(root() / "foreign.db",
          "PRAGMA journal_mode=DELETE; CREATE TABLE settings(name TEXT, v TEXT);");
  // The game's file with the kept match's tables after the settings: its last page is the
  // empty table of matches set aside.
  run_sql(root() / "scratch" / "settings.db",
          "CREATE TABLE saved_match(slot INTEGER PRIMARY KEY, state TEXT);"
          "CREATE TABLE saved_match_aside(id INTEGER PRIMARY KEY, state);");
  const std::string with_matches = read_bytes(root() / "scratch" / "settings.db");

  // `rescued`: how many of key_1, key_2, ... (each holding its number) can still be read.
  const struct {
    const char* name;
    std::string bytes;
    int rescued;
  } cases[] = {
      {"text", "players=3\nmy_color=1\n", 0},
      {"zeros", std::string(8192, '\0'), 0},
      // The rows on the pages that are left, in the order they were written.
      {"truncated", valid.substr(0, valid.size() / 2 + 123), 981},
      {"damaged table page", with_damaged_page(valid, 2), 0},
      // Reading every row never touches the key index, so only the check at open sees this,
      // and every row is still there to be carried over.
      {"damaged index page", with_damaged_page(valid, 3), 2000},
      // The lost byte is part of an index entry; a quick check does not compare the index
      // with the table, and a write would then add a second row for a stored key.
      {"one byte short", small.substr(0, small.size() - 1), 3},
      {"header only", valid.substr(0, 100), 0},
      // The schema then names a page past the end, and SQLite rejects the whole schema; the
      // settings table alone can still be read.
      {"last page lost", with_matches.substr(0, with_matches.size() - 4096), 3},
      // SQLite takes a file of one byte for an empty database and would write over it.
      {"one byte", "x", 0},
      {"other table", read_bytes(root() / "foreign.db"), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    write_bytes(file(), c.bytes);
    log.clear();

    auto store = open_store();
    ASSERT_EQ(log.size(), 1u);
    const auto moved = moved_aside_files(dir);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_NE(log[0].find("moved it to " + moved[0].string()), std::string::npos) << log[0];
    EXPECT_TRUE(read_bytes(moved[0]) == c.bytes) << "the old file changed";
    EXPECT_TRUE(store->backed_by_file());
    // The line says how many settings were carried over, none included.
    const std::string kept = c.rescued == 0 ? "no setting could be read from it"
                                            : "with the " + std::to_string(c.rescued) +
                                                  " settings that could still be read";
    EXPECT_NE(log[0].find(kept), std::string::npos) << log[0];
    if (c.rescued == 0) {
      EXPECT_EQ(store->get_int("key_1", -5), -5);
    }
    for (int i = 1; i <= c.rescued; ++i)
      ASSERT_EQ(store->get_int("key_" + std::to_string(i), -5), i) << "key_" << i;

    store->set_int("players", 4);
    store->set_int("key_1", 7);
    store.reset();
    auto again = open_store();
    EXPECT_EQ(again->get_int("players", 0), 4);
    EXPECT_EQ(again->get_int("key_1", 0), 7);
    if (c.rescued > 1) {
      EXPECT_EQ(again->get_int("key_2", 0), 2) << "the fresh file kept them";
    }
    again.reset();
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(query_text(file(), "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(query_text(file(), "SELECT count(*) FROM settings WHERE key = 'key_1'"), "1");
  }
}

TEST_F(settings_dir, a_later_unusable_file_never_replaces_an_earlier_one) {
  fs::create_directories(dir);
  write_bytes(file(), "first garbage");
  write_bytes(fs::path(file().string() + "-wal"), "first log");
  open_store();
  write_bytes(file(), "second garbage");
  open_store();

  const auto moved = moved_aside_files(dir);
  ASSERT_EQ(moved.size(), 2u);
  std::vector<std::string> contents{read_bytes(moved[0]), read_bytes(moved[1])};
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"first garbage", "second garbage"}));
  const auto first = read_bytes(moved[0]) == "first garbage" ? moved[0] : moved[1];
  EXPECT_EQ(read_bytes(fs::path(first.string() + "-wal")), "first log");
  EXPECT_EQ(log.size(), 2u);
}

// Binds a listening-less Unix socket at `path`, so that a socket file stands there.
void make_socket_file(const fs::path& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.string().size(), sizeof address.sun_path);
  std::copy_n(path.c_str(), path.string().size(), address.sun_path);
  EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  close(fd);
}

TEST_F(settings_dir, a_place_that_cannot_hold_the_file_leaves_the_store_in_memory) {
  // Opening a FIFO blocks until a writer comes; the alarm turns such a hang into a failed
  // run instead of one that never ends.
  alarm(60);
  const fs::path wal = file().string() + "-wal";
  // `occupant`: what holds a name the store needs, left as it was found.
  const struct {
    const char* name;
    std::function<void()> prepare;
    fs::path occupant;
  } cases[] = {
      // The data folder would have to be made inside a regular file.
      {"folder under a file",
       [this] {
         write_bytes(root() / "plain", "x");
         dir = root() / "plain" / "data";
       },
       {}},
      {"FIFO in the file's place", [this] { ASSERT_EQ(mkfifo(file().c_str(), 0600), 0); }, file()},
      {"FIFO in its log's place",
       [this, wal] {
         game_settings_file(dir);
         ASSERT_EQ(mkfifo(wal.c_str(), 0600), 0);
       },
       wal},
      {"socket in the file's place", [this] { make_socket_file(file()); }, file()},
      {"device in the file's place", [this] { fs::create_symlink("/dev/null", file()); }, file()},
      // Something else already holds the file's name.
      {"folder in the file's place", [this] { fs::create_directories(file()); }, file()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir = root() / "data";
    fs::remove_all(dir);
    fs::create_directories(dir);
    log.clear();
    c.prepare();
    const fs::file_type found =
        c.occupant.empty() ? fs::file_type::none : fs::symlink_status(c.occupant).type();

    auto store = open_store();
    EXPECT_FALSE(store->backed_by_file());
    ASSERT_EQ(log.size(), 1u);
    store->set_int("players", 2);
    store->set_int("players", 3);
    EXPECT_EQ(store->get_int("players", 0), 3);
    EXPECT_EQ(log.size(), 1u);
    if (!c.occupant.empty()) {
      EXPECT_EQ(fs::symlink_status(c.occupant).type(), found) << "the occupant was moved";
      EXPECT_NE(log[0].find(c.occupant.string()), std::string::npos) << log[0];
    }
  }
  alarm(0);
}

TEST_F(settings_dir, writes_while_the_file_is_locked_are_kept_and_saved_later) {
  auto store = open_store();
  store->set_int("a", 1);

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  store->set_int("a", 2);
  store->set_int("b", 3);
  EXPECT_EQ(store->get_int("a", 0), 2);
  EXPECT_EQ(store->get_int("b", 0), 3);
  EXPECT_EQ(log.size(), 1u);
  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);

  store->set_int("c", 4);
  store.reset();
  store = open_store();
  EXPECT_EQ(store->get_int("a", 0), 2);
  EXPECT_EQ(store->get_int("b", 0), 3);
  EXPECT_EQ(store->get_int("c", 0), 4);
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(settings_dir, a_read_only_folder_keeps_stored_values_and_the_game_going) {
  if (geteuid() == 0)
    GTEST_SKIP() << "running as root: permission bits do not stop root from writing, so the "
                    "folder cannot be made read-only here; run the tests as an ordinary user "
                    "to cover this case";
  open_store()->set_int("players", 3);
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);

  auto store = open_store();
  EXPECT_FALSE(store->backed_by_file());
  EXPECT_EQ(store->get_int("players", 0), 3);
  store->set_int("players", 2);
  store->set_int("my_color", 1);
  EXPECT_EQ(store->get_int("players", 0), 2);
  EXPECT_EQ(store->get_int("my_color", 0), 1);
  EXPECT_EQ(log.size(), 1u);
  store.reset();

  fs::permissions(dir, fs::perms::owner_all);
  EXPECT_EQ(open_store()->get_int("players", 0), 3);
  EXPECT_EQ(log.size(), 1u);
}

}  // namespace
