#include "platform/sqlite_match_store.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <ctime>
#include <nlohmann/json.hpp>
#include <utility>

namespace platform {

namespace {

namespace fs = std::filesystem;

constexpr const char* k_file_name = "settings.db";
// The settings store shares the file; its writes are single rows, so a short wait is enough.
constexpr int k_busy_timeout_ms = 200;
// About 16 MB of log, some thousands of saves: more than the longest match makes.
constexpr int k_wal_pages_limit = 4000;

// One row at most: slot 1 is the match Continue offers.
constexpr const char* k_create_table =
    "CREATE TABLE IF NOT EXISTS saved_match(slot INTEGER PRIMARY KEY CHECK(slot = 1), "
    "format_version INTEGER NOT NULL, kind TEXT NOT NULL, saved_at INTEGER NOT NULL, "
    "state TEXT NOT NULL)";
// Loosely typed on purpose: what lands here is whatever could not be used.
constexpr const char* k_create_aside =
    "CREATE TABLE IF NOT EXISTS saved_match_aside(id INTEGER PRIMARY KEY, set_aside_at INTEGER, "
    "reason TEXT, format_version, kind, saved_at, state)";
constexpr const char* k_select =
    "SELECT format_version, kind, saved_at, state FROM saved_match WHERE slot = 1";
constexpr const char* k_replace =
    "INSERT OR REPLACE INTO saved_match(slot, format_version, kind, saved_at, state) "
    "VALUES(1, ?1, ?2, ?3, ?4)";

std::string column_text(sqlite3_stmt* s, int i) {
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(s, i));
  return std::string(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(s, i)));
}

}  // namespace

std::unique_ptr<sqlite_match_store> sqlite_match_store::open(const fs::path& dir, log_fn log,
                                                             fs::path trace) {
  std::unique_ptr<sqlite_match_store> store(
      new sqlite_match_store(dir / k_file_name, std::move(log), std::move(trace)));
  store->connect();
  return store;
}

sqlite_match_store::sqlite_match_store(fs::path file, log_fn log, fs::path trace)
    : m_file(std::move(file)), m_log(std::move(log)), m_trace(std::move(trace)) {}

sqlite_match_store::~sqlite_match_store() {
  sqlite3_finalize(m_select);
  sqlite3_finalize(m_replace);
  sqlite3_close(m_db);
}

bool sqlite_match_store::exec(const char* sql) {
  return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool sqlite_match_store::connect() {
  std::error_code ec;
  // The settings store has said why the file is not there; a second line would add nothing.
  if (!fs::is_regular_file(m_file, ec)) return false;
  if (sqlite3_open_v2(m_file.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    drop_connection(sqlite3_errmsg(m_db));
    return false;
  }
  sqlite3_extended_result_codes(m_db, 1);
  sqlite3_busy_timeout(m_db, k_busy_timeout_ms);
  // In WAL mode (set on the file by the settings store) NORMAL keeps every commit through a
  // kill of the game.
  // A checkpoint copies the log into the file and waits for the disk, which can take longer
  // than a frame; saves come in the middle of a match, so they never run one themselves. The
  // log is checkpointed here, as the game starts, when a match is cleared, and should a very
  // long match make it large.
  sqlite3_wal_hook(
      m_db,
      [](void* self, sqlite3*, const char*, int pages) {
        static_cast<sqlite_match_store*>(self)->m_wal_pages = pages;
        return SQLITE_OK;
      },
      this);
  if (!exec("PRAGMA synchronous=NORMAL") || !exec("PRAGMA wal_autocheckpoint=0") ||
      !exec(k_create_table) || !exec(k_create_aside)) {
    drop_connection(sqlite3_errmsg(m_db));
    return false;
  }
  checkpoint();
  if (prepare_statements()) return true;
  // A table of our name with other columns was made by something else; it is renamed, not
  // dropped, and a table of ours takes its place.
  const std::string kept = "saved_match_foreign_" + std::to_string(now());
  const std::string rename = "ALTER TABLE saved_match RENAME TO " + kept;
  if (!exec(rename.c_str()) || !exec(k_create_table) || !prepare_statements()) {
    drop_connection(sqlite3_errmsg(m_db));
    return false;
  }
  note("saved match: the saved_match table of " + m_file.string() +
       " is not one this game wrote; it is kept as " + kept + " and no match is offered");
  return true;
}

bool sqlite_match_store::prepare_statements() {
  sqlite3_finalize(m_select);
  sqlite3_finalize(m_replace);
  m_select = m_replace = nullptr;
  return sqlite3_prepare_v2(m_db, k_select, -1, &m_select, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(m_db, k_replace, -1, &m_replace, nullptr) == SQLITE_OK;
}

void sqlite_match_store::drop_connection(const std::string& why) {
  note("saved match: cannot use " + m_file.string() + " (" + why +
       "); the match is kept in memory for this run");
  sqlite3_finalize(m_select);
  sqlite3_finalize(m_replace);
  m_select = m_replace = nullptr;
  sqlite3_close(m_db);
  m_db = nullptr;
}

std::optional<stored_match> sqlite_match_store::load() {
  if (!m_db) return m_memory;
  std::optional<stored_match> found;
  const int rc = sqlite3_step(m_select);
  if (rc == SQLITE_ROW) {
    stored_match m;
    // A version that is not a whole number reads as -1, which no reader knows.
    m.format_version = sqlite3_column_type(m_select, 0) == SQLITE_INTEGER
                           ? static_cast<int>(sqlite3_column_int64(m_select, 0))
                           : -1;
    m.kind = column_text(m_select, 1);
    m.saved_at = sqlite3_column_int64(m_select, 2);
    m.state = column_text(m_select, 3);
    found = std::move(m);
  } else if (rc != SQLITE_DONE) {
    note(std::string("saved match: cannot read the saved match (") + sqlite3_errmsg(m_db) +
         "); none is offered");
  }
  sqlite3_reset(m_select);
  return found;
}

bool sqlite_match_store::save(const stored_match& m) {
  stored_match stamped = m;
  stamped.saved_at = now();
  if (!m_db) {
    m_memory = std::move(stamped);
    return true;
  }
  bool ok = exec("BEGIN IMMEDIATE");
  if (ok) {
    sqlite3_bind_int64(m_replace, 1, stamped.format_version);
    sqlite3_bind_text(m_replace, 2, stamped.kind.data(), static_cast<int>(stamped.kind.size()),
                      SQLITE_STATIC);
    sqlite3_bind_int64(m_replace, 3, stamped.saved_at);
    sqlite3_bind_text(m_replace, 4, stamped.state.data(), static_cast<int>(stamped.state.size()),
                      SQLITE_STATIC);
    ok = sqlite3_step(m_replace) == SQLITE_DONE;
    sqlite3_reset(m_replace);
    sqlite3_clear_bindings(m_replace);
    if (ok) {
      write_trace(stamped);
      ok = exec("COMMIT");
    }
    if (!ok && !sqlite3_get_autocommit(m_db)) exec("ROLLBACK");
  }
  if (ok && m_wal_pages > k_wal_pages_limit) checkpoint();
  if (!ok && !m_reported_write_failure) {
    // One line per run: a full disk would otherwise give one at every resting point.
    m_reported_write_failure = true;
    note(std::string("saved match: cannot save the match to ") + m_file.string() + " (" +
         sqlite3_errmsg(m_db) + "); the previous save is kept");
  }
  return ok;
}

void sqlite_match_store::clear() {
  append_trace(R"({"cleared":true})");
  if (!m_db) {
    m_memory.reset();
    return;
  }
  if (!exec("DELETE FROM saved_match"))
    note(std::string("saved match: cannot clear the saved match (") + sqlite3_errmsg(m_db) + ")");
  checkpoint();
}

void sqlite_match_store::checkpoint() {
  // Passive: it copies what no reader still needs and never waits for another connection.
  sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  m_wal_pages = 0;
}

void sqlite_match_store::set_aside(std::string_view reason) {
  if (!m_db) {
    m_memory.reset();
    return;
  }
  sqlite3_stmt* move = nullptr;
  const char* sql =
      "INSERT INTO saved_match_aside(set_aside_at, reason, format_version, kind, saved_at, state) "
      "SELECT ?1, ?2, format_version, kind, saved_at, state FROM saved_match";
  bool ok =
      exec("BEGIN IMMEDIATE") && sqlite3_prepare_v2(m_db, sql, -1, &move, nullptr) == SQLITE_OK;
  if (ok) {
    sqlite3_bind_int64(move, 1, now());
    sqlite3_bind_text(move, 2, reason.data(), static_cast<int>(reason.size()), SQLITE_STATIC);
    ok = sqlite3_step(move) == SQLITE_DONE && exec("DELETE FROM saved_match") && exec("COMMIT");
  }
  sqlite3_finalize(move);
  if (!ok) {
    note(std::string("saved match: cannot set the saved match aside (") + sqlite3_errmsg(m_db) +
         ")");
    if (!sqlite3_get_autocommit(m_db)) exec("ROLLBACK");
  }
}

std::int64_t sqlite_match_store::now() const {
  return static_cast<std::int64_t>(std::time(nullptr));
}

void sqlite_match_store::note(const std::string& line) const {
  if (m_log) m_log(line);
}

void sqlite_match_store::write_trace(const stored_match& m) const {
  if (m_trace.empty()) return;
  append_trace(
      nlohmann::json{{"kind", m.kind}, {"format_version", m.format_version}, {"state", m.state}}
          .dump());
}

void sqlite_match_store::append_trace(const std::string& text) const {
  if (m_trace.empty()) return;
  const std::string line = text + "\n";
  // One write(2) of the whole line: a kill cannot leave half of it behind in our buffers.
  const int fd = ::open(m_trace.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const ssize_t written = ::write(fd, line.data(), line.size());
  (void)written;
  ::close(fd);
}

}  // namespace platform
