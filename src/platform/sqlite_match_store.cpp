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
// The settings store's own table and its way of writing a value.
constexpr const char* k_setting =
    "INSERT INTO settings(key, value) VALUES(?1, ?2) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value";
constexpr const char* k_move_aside =
    "INSERT INTO saved_match_aside(set_aside_at, reason, format_version, kind, saved_at, state) "
    "SELECT ?1, ?2, format_version, kind, saved_at, state FROM saved_match";

std::string column_text(sqlite3_stmt* s, int i) {
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(s, i));
  return std::string(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(s, i)));
}

}  // namespace

std::unique_ptr<sqlite_match_store> sqlite_match_store::open(sqlite_settings_store& settings,
                                                             log_fn log, fs::path trace) {
  std::unique_ptr<sqlite_match_store> store(
      new sqlite_match_store(settings, std::move(log), std::move(trace)));
  settings.attach(store.get());
  return store;
}

sqlite_match_store::sqlite_match_store(sqlite_settings_store& settings, log_fn log, fs::path trace)
    : m_settings(settings),
      m_file(settings.file()),
      m_log(std::move(log)),
      m_trace(std::move(trace)) {}

sqlite_match_store::~sqlite_match_store() {
  m_settings.detach(this);
  // The connection lives on with the settings store, which must not call back into us.
  if (m_db) sqlite3_wal_hook(m_db, nullptr, nullptr);
  finalize_statements();
}

bool sqlite_match_store::exec(const char* sql) {
  return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void sqlite_match_store::finalize_statements() {
  sqlite3_finalize(m_select);
  sqlite3_finalize(m_replace);
  sqlite3_finalize(m_move);
  sqlite3_finalize(m_setting);
  m_select = m_replace = m_move = m_setting = nullptr;
}

void sqlite_match_store::connection_opened(sqlite3* db, bool writable, const std::string& why) {
  m_db = db;
  const bool replacing = m_had_connection;
  m_had_connection = true;
  std::string trouble = why;
  m_writable = writable && set_up_tables();
  if (writable && !m_writable) {
    trouble = sqlite3_errmsg(m_db);
    finalize_statements();
  }
  if (m_writable) {
    checkpoint();
    // A fresh file in place of a damaged one gets the match this run knows; from then on the
    // file is what counts again, unless that write fails.
    m_in_memory = false;
    if (replacing && m_kept && !write(*m_kept, false, {})) m_in_memory = true;
    return;
  }
  // The file can be read but not written: the match kept in it is offered all the same, and
  // whatever this run does to it stays in memory.
  if (sqlite3_prepare_v2(m_db, k_select, -1, &m_select, nullptr) != SQLITE_OK) {
    sqlite3_finalize(m_select);
    m_select = nullptr;
  }
  if (!replacing) {
    m_in_memory = m_select == nullptr;
    if (m_select) m_kept = read_row(nullptr);
  }
  note("saved match: " + m_file.string() + " cannot be written (" + trouble + "); " +
       (m_kept ? "the match kept in it can be continued, but " : "") +
       "this run's progress cannot be kept");
}

void sqlite_match_store::connection_closing() {
  // The match as the file holds it goes along to whatever comes next.
  if (m_db && m_select && !m_in_memory) {
    std::string error;
    auto found = read_row(&error);
    if (error.empty()) m_kept = std::move(found);
  }
  if (m_db) sqlite3_wal_hook(m_db, nullptr, nullptr);
  finalize_statements();
  m_db = nullptr;
  m_writable = false;
  m_in_memory = true;
}

bool sqlite_match_store::set_up_tables() {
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
  // In WAL mode (set on the file by the settings store) NORMAL keeps every commit through a
  // kill of the game.
  if (!exec("PRAGMA synchronous=NORMAL") || !exec("PRAGMA wal_autocheckpoint=0") ||
      !exec(k_create_table) || !exec(k_create_aside))
    return false;
  if (!prepare_statements()) {
    // A table of our name with other columns was made by something else; it is renamed, not
    // dropped, and a table of ours takes its place.
    const std::string kept = "saved_match_foreign_" + std::to_string(now());
    const std::string rename = "ALTER TABLE saved_match RENAME TO " + kept;
    if (!exec(rename.c_str()) || !exec(k_create_table) || !prepare_statements()) return false;
    note("saved match: the saved_match table of " + m_file.string() +
         " is not one this game wrote; it is kept as " + kept + " and no match is offered");
  }
  return keep_foreign_aside_table();
}

bool sqlite_match_store::prepare_statements() {
  finalize_statements();
  return sqlite3_prepare_v2(m_db, k_select, -1, &m_select, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(m_db, k_replace, -1, &m_replace, nullptr) == SQLITE_OK;
}

bool sqlite_match_store::keep_foreign_aside_table() {
  if (sqlite3_prepare_v2(m_db, k_move_aside, -1, &m_move, nullptr) == SQLITE_OK) return true;
  sqlite3_finalize(m_move);
  m_move = nullptr;
  // An aside table with other columns cannot take a row; like a foreign match table it is
  // kept under another name, and one of ours takes its place.
  const std::string kept = "saved_match_aside_foreign_" + std::to_string(now());
  const std::string rename = "ALTER TABLE saved_match_aside RENAME TO " + kept;
  if (!exec(rename.c_str()) || !exec(k_create_aside) ||
      sqlite3_prepare_v2(m_db, k_move_aside, -1, &m_move, nullptr) != SQLITE_OK)
    return false;
  note("saved match: the saved_match_aside table of " + m_file.string() +
       " is not one this game wrote; it is kept as " + kept);
  return true;
}

std::optional<stored_match> sqlite_match_store::read_row(std::string* error) {
  std::optional<stored_match> found;
  const int rc = sqlite3_step(m_select);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE && error) *error = sqlite3_errmsg(m_db);
  if (rc == SQLITE_ROW) {
    stored_match m;
    // A version that is not a whole number reads as -1, which no reader knows.
    m.format_version =
        sqlite3_column_type(m_select, 0) == SQLITE_INTEGER ? sqlite3_column_int64(m_select, 0) : -1;
    m.kind = column_text(m_select, 1);
    m.saved_at = sqlite3_column_int64(m_select, 2);
    m.state = column_text(m_select, 3);
    found = std::move(m);
  }
  sqlite3_reset(m_select);
  return found;
}

std::optional<stored_match> sqlite_match_store::load() {
  if (!m_db || m_in_memory) return m_kept;
  std::string error;
  auto found = read_row(&error);
  if (!error.empty()) {
    note("saved match: cannot read the saved match (" + error + "); none is offered");
    return std::nullopt;
  }
  m_kept = found;
  return found;
}

bool sqlite_match_store::write(const stored_match& stamped, bool traced, const setting_rows& with) {
  std::string error;
  bool ok = exec("BEGIN IMMEDIATE");
  if (!ok) error = sqlite3_errmsg(m_db);
  if (ok) {
    sqlite3_bind_int64(m_replace, 1, stamped.format_version);
    sqlite3_bind_text(m_replace, 2, stamped.kind.data(), static_cast<int>(stamped.kind.size()),
                      SQLITE_STATIC);
    sqlite3_bind_int64(m_replace, 3, stamped.saved_at);
    sqlite3_bind_text(m_replace, 4, stamped.state.data(), static_cast<int>(stamped.state.size()),
                      SQLITE_STATIC);
    ok = sqlite3_step(m_replace) == SQLITE_DONE;
    if (!ok) error = sqlite3_errmsg(m_db);
    sqlite3_reset(m_replace);
    sqlite3_clear_bindings(m_replace);
    if (ok) ok = write_settings(with, error);
    if (ok) {
      if (traced) write_trace(stamped);
      ok = exec("COMMIT");
      if (!ok) error = sqlite3_errmsg(m_db);
    }
    if (!ok) roll_back();
  }
  if (ok && m_wal_pages > k_wal_pages_limit) checkpoint();
  if (!ok && !m_reported_write_failure) {
    // One line per run: a full disk would otherwise give one at every resting point.
    m_reported_write_failure = true;
    note("saved match: cannot save the match to " + m_file.string() + " (" + error +
         "); the previous save is kept");
  }
  return ok;
}

bool sqlite_match_store::write_settings(const setting_rows& rows, std::string& error) {
  if (rows.empty()) return true;
  if (!m_setting && sqlite3_prepare_v2(m_db, k_setting, -1, &m_setting, nullptr) != SQLITE_OK) {
    error = sqlite3_errmsg(m_db);
    return false;
  }
  for (const auto& [key, value] : rows) {
    sqlite3_bind_text(m_setting, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int64(m_setting, 2, value);
    const bool written = sqlite3_step(m_setting) == SQLITE_DONE;
    if (!written) error = sqlite3_errmsg(m_db);
    sqlite3_reset(m_setting);
    sqlite3_clear_bindings(m_setting);
    if (!written) return false;
  }
  return true;
}

void sqlite_match_store::roll_back() {
  if (!sqlite3_get_autocommit(m_db)) exec("ROLLBACK");
}

bool sqlite_match_store::save(const stored_match& m, const setting_rows& with) {
  stored_match stamped = m;
  stamped.saved_at = now();
  if (!m_db || !m_writable || m_in_memory) {
    m_kept = std::move(stamped);
    m_in_memory = true;
    return true;
  }
  if (!write(stamped, true, with)) return false;
  m_kept = std::move(stamped);
  return true;
}

bool sqlite_match_store::clear(const setting_rows& with) {
  append_trace(R"({"cleared":true})");
  if (!m_db || !m_writable || m_in_memory) {
    m_kept.reset();
    m_in_memory = true;
    return true;
  }
  std::string error;
  bool ok = exec("BEGIN IMMEDIATE");
  if (!ok) error = sqlite3_errmsg(m_db);
  if (ok) ok = write_settings(with, error);
  if (ok) {
    ok = exec("DELETE FROM saved_match") && exec("COMMIT");
    if (!ok) error = sqlite3_errmsg(m_db);
  }
  if (!ok) {
    roll_back();
    note("saved match: cannot clear the saved match (" + error + ")");
  } else {
    m_kept.reset();
  }
  checkpoint();
  return ok;
}

void sqlite_match_store::checkpoint() {
  // Passive: it copies what no reader still needs and never waits for another connection.
  sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  m_wal_pages = 0;
}

bool sqlite_match_store::set_aside(std::string_view reason) {
  // What only this run holds is not in any file: there is nothing to keep.
  if (!m_db || m_in_memory) {
    m_kept.reset();
    return true;
  }
  std::string why = "the file cannot be written";
  bool ok = m_writable && exec("BEGIN IMMEDIATE");
  if (ok) {
    sqlite3_bind_int64(m_move, 1, now());
    sqlite3_bind_text(m_move, 2, reason.data(), static_cast<int>(reason.size()), SQLITE_STATIC);
    ok = sqlite3_step(m_move) == SQLITE_DONE;
    sqlite3_reset(m_move);
    sqlite3_clear_bindings(m_move);
    ok = ok && exec("DELETE FROM saved_match") && exec("COMMIT");
  }
  if (m_writable && !ok) {
    why = sqlite3_errmsg(m_db);
    if (!sqlite3_get_autocommit(m_db)) exec("ROLLBACK");
  }
  m_kept.reset();
  if (ok) return true;
  // The row stays where it is, and the saves of this run must not replace it.
  m_in_memory = true;
  note("saved match: cannot set the saved match aside (" + why +
       "); it stays in saved_match as it is, and this run's progress is not kept, so that "
       "nothing is written over it");
  return false;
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
