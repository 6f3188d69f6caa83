#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/match_store.hpp"
#include "platform/sqlite_settings_store.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

// The match that Continue resumes, kept in the settings database (DIR/settings.db) beside
// the settings, in a table of its own. A save is one transaction, so the file always holds
// either the previous resting point or the new one, whenever the game is killed. Saves set
// aside go to a second table with the reason. The store writes through the settings store's
// connection, so it follows that store to a fresh file when a damaged one is moved aside, and
// it never touches a file the settings store found unusable. When the file can be read but
// not written, the match kept in it can still be continued and this run's progress stays in
// memory; with no file at all the match is kept in memory for the run.
class sqlite_match_store final : public match_store, private database_tenant {
 public:
  using log_fn = std::function<void(const std::string&)>;

  // Shares the file of `settings`, which has already checked it and, when it was damaged,
  // replaced it; `settings` must outlive the store. `trace`, when not empty, is a file that
  // gets one line for every save just before its transaction commits, and one for every
  // clear, for the durability measurement.
  static std::unique_ptr<sqlite_match_store> open(sqlite_settings_store& settings, log_fn log,
                                                  std::filesystem::path trace = {});

  ~sqlite_match_store() override;
  sqlite_match_store(const sqlite_match_store&) = delete;
  sqlite_match_store& operator=(const sqlite_match_store&) = delete;

  using match_store::clear;
  using match_store::save;

  std::optional<stored_match> load() override;
  bool save(const stored_match& m, const setting_rows& with) override;
  bool clear(const setting_rows& with) override;
  bool set_aside(std::string_view reason) override;
  std::int64_t now() const override;

  // Whether saves reach the file.
  bool backed_by_file() const noexcept { return m_db != nullptr && m_writable && !m_in_memory; }

 private:
  sqlite_match_store(sqlite_settings_store& settings, log_fn log, std::filesystem::path trace);

  void connection_opened(sqlite3* db, bool writable, const std::string& why) override;
  void connection_closing() override;

  bool set_up_tables();
  bool prepare_statements();
  bool keep_foreign_aside_table();
  // The row kept, if any; `error`, when given, gets SQLite's message if it cannot be read.
  std::optional<stored_match> read_row(std::string* error);
  // One save in one transaction, with the settings that go with it.
  bool write(const stored_match& m, bool traced, const setting_rows& with);
  bool exec(const char* sql);
  void finalize_statements();
  // Writes `rows` into the settings table inside the open transaction; on failure `error`
  // has the statement's own message.
  bool write_settings(const setting_rows& rows, std::string& error);
  // Ends the transaction a failed statement left open. ROLLBACK replaces the connection's
  // message, so callers take the failing statement's own before they call this.
  void roll_back();
  void checkpoint();
  void note(const std::string& line) const;
  void write_trace(const stored_match& m) const;
  void append_trace(const std::string& text) const;

  sqlite_settings_store& m_settings;
  std::filesystem::path m_file;
  log_fn m_log;
  std::filesystem::path m_trace;
  sqlite3* m_db = nullptr;
  sqlite3_stmt* m_select = nullptr;
  sqlite3_stmt* m_replace = nullptr;
  sqlite3_stmt* m_move = nullptr;
  sqlite3_stmt* m_setting = nullptr;
  bool m_writable = false;
  // The match as this run knows it: what was last read, saved or cleared. It goes with the
  // connection to a fresh file.
  std::optional<stored_match> m_kept;
  // `m_kept`, not the file, is what this run goes by: there is no file, it cannot be
  // written, or it holds a row that could not be set aside and must not be written over.
  bool m_in_memory = true;
  bool m_had_connection = false;
  bool m_reported_write_failure = false;
  // Pages in the log after the last commit, as SQLite reports them.
  int m_wal_pages = 0;
};

}  // namespace platform
