// The unfinished match in the settings database: what is saved survives the program, a save
// set aside stays in the file, a table of our name that another program made is kept, and
// the settings beside it are untouched.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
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
        dir, [this](const std::string& l) { log.push_back(l); }, trace);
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

TEST_F(match_store_dir, a_row_with_a_version_that_is_not_a_number_reads_as_unknown) {
  open();
  matches->save(sample);
  matches.reset();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(
      sqlite3_exec(db, "UPDATE saved_match SET format_version = 'one'", nullptr, nullptr, nullptr),
      SQLITE_OK);
  sqlite3_close(db);
  matches = sqlite_match_store::open(dir, nullptr);
  ASSERT_TRUE(matches->load().has_value());
  EXPECT_EQ(matches->load()->format_version, -1);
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
  auto in_memory = sqlite_match_store::open(dir / "missing", nullptr);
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

}  // namespace
