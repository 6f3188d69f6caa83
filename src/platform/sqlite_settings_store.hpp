#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/settings_store.hpp"

// The database library stays out of every header the game sees.
struct sqlite3;
struct sqlite3_stmt;

namespace platform {

// Another store that keeps its rows in the settings file. It never opens the file itself: it
// borrows the settings store's one connection, so that both always write to the same file and
// share one check of the data folder. It is told when that connection opens and when it is
// about to close, as it is when a damaged file is moved aside while the game runs.
class database_tenant {
 public:
  virtual ~database_tenant() = default;
  // A connection to the file is open; `writable` is false when the file could be read but not
  // written (a read-only folder, a full disk). `why` then says what stopped the writing.
  virtual void connection_opened(sqlite3* db, bool writable, const std::string& why) = 0;
  // The connection closes right after this returns: every statement on it must be finalized.
  virtual void connection_closing() = 0;
};

// Settings kept in DIR/settings.db, one row per key. Every value is also held in memory:
// reads never touch the disk, and a write goes to the file at once and to memory as well.
// Trouble with the file (a damaged file, a folder that cannot be written, a full disk) is
// logged and the game carries on with the values in memory; a damaged file is moved aside,
// never deleted, so the player's old settings can still be recovered by hand.
class sqlite_settings_store final : public settings_store {
 public:
  using log_fn = std::function<void(const std::string&)>;

  // Opens (creating when needed) DIR/settings.db. Never fails: on any trouble it logs one
  // clear line through log and carries on, in memory if it must.
  static std::unique_ptr<sqlite_settings_store> open(const std::filesystem::path& dir, log_fn log);

  ~sqlite_settings_store() override;
  sqlite_settings_store(const sqlite_settings_store&) = delete;
  sqlite_settings_store& operator=(const sqlite_settings_store&) = delete;

  std::int32_t get_int(std::string_view key, std::int32_t default_value) override;
  void set_int(std::string_view key, std::int32_t value) override;
  void adopt(std::string_view key, std::int32_t value) override;

  // Whether a database file stands behind the values in memory. It is false when trouble at
  // open (or a damaged file that could not be replaced) left the store in memory only.
  bool backed_by_file() const noexcept { return m_db != nullptr && m_writable; }

  const std::filesystem::path& file() const noexcept { return m_file; }

  // The store that shares the file (one at most). It is told of the connection at once if one
  // is open, and from then on of every change; it must detach before it goes.
  void attach(database_tenant* tenant);
  void detach(database_tenant* tenant);

 private:
  // Why the file could not be used. A damaged file is moved aside and replaced; any other
  // trouble leaves the file alone.
  struct failure {
    int code;
    std::string message;
    bool damaged_file;
  };

  sqlite_settings_store(std::filesystem::path file, log_fn log);

  void start();
  std::optional<failure> connect();
  // Opens the file read-only and reads it; the connection stays open for the tenant.
  bool read_only_load(const std::string& why);
  std::optional<failure> load_rows();
  void disconnect(bool keep_wal);
  void tell_tenant_opened();
  void damaged_while_running(const failure& why);
  failure failure_of(int code, bool schema_mismatch = false) const;
  std::optional<std::filesystem::path> move_aside(std::string& error);
  // Every setting that can still be read from a damaged file; of two rows of a key, the newer.
  std::map<std::string, std::int32_t, std::less<>> salvage_rows() const;
  // `rescued` says how many settings were read from the damaged file, for the log line; none
  // while the game runs, when every setting is in memory.
  bool replace_damaged_file(const failure& why, std::string_view when,
                            std::optional<std::size_t> rescued);
  void save_pending();
  void report_write_failure(const failure& why);
  void note(const std::string& line) const;

  std::filesystem::path m_file;
  log_fn m_log;
  sqlite3* m_db = nullptr;
  sqlite3_stmt* m_upsert = nullptr;
  std::map<std::string, std::int32_t, std::less<>> m_cache;
  // Keys whose newest value has not reached the file yet; they are retried on the next write.
  std::set<std::string, std::less<>> m_pending;
  // Kinds of write trouble already logged, so a full disk gives one line and not one a write.
  std::set<int> m_reported_write_codes;
  bool m_replaced_while_running = false;
  // A connection that can only read: the stored values were read, writes stay in memory.
  bool m_writable = true;
  // What stopped the writing, for the tenant.
  std::string m_read_only_why;
  database_tenant* m_tenant = nullptr;
};

}  // namespace platform
