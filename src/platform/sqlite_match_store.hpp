#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/match_store.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

// The match that Continue resumes, kept in the settings database (DIR/settings.db) beside
// the settings, in a table of its own. A save is one transaction, so the file always holds
// either the previous resting point or the new one, whenever the game is killed. Saves set
// aside go to a second table with the reason. When the file cannot be used the match is
// kept in memory for the run and one line says why.
class sqlite_match_store final : public match_store {
 public:
  using log_fn = std::function<void(const std::string&)>;

  // Opens DIR/settings.db, which the settings store has already checked and, when it was
  // damaged, replaced. `trace`, when not empty, is a file that gets one line for every save
  // just before its transaction commits, and one for every clear, for the durability
  // measurement.
  static std::unique_ptr<sqlite_match_store> open(const std::filesystem::path& dir, log_fn log,
                                                  std::filesystem::path trace = {});

  ~sqlite_match_store() override;
  sqlite_match_store(const sqlite_match_store&) = delete;
  sqlite_match_store& operator=(const sqlite_match_store&) = delete;

  std::optional<stored_match> load() override;
  bool save(const stored_match& m) override;
  void clear() override;
  void set_aside(std::string_view reason) override;
  std::int64_t now() const override;

  bool backed_by_file() const noexcept { return m_db != nullptr; }

 private:
  sqlite_match_store(std::filesystem::path file, log_fn log, std::filesystem::path trace);
  bool connect();
  bool prepare_statements();
  bool exec(const char* sql);
  void drop_connection(const std::string& why);
  void checkpoint();
  void note(const std::string& line) const;
  void write_trace(const stored_match& m) const;
  void append_trace(const std::string& text) const;

  std::filesystem::path m_file;
  log_fn m_log;
  std::filesystem::path m_trace;
  sqlite3* m_db = nullptr;
  sqlite3_stmt* m_select = nullptr;
  sqlite3_stmt* m_replace = nullptr;
  // Used when no file stands behind the store.
  std::optional<stored_match> m_memory;
  bool m_reported_write_failure = false;
  // Pages in the log after the last commit, as SQLite reports them.
  int m_wal_pages = 0;
};

}  // namespace platform
