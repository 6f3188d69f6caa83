#include "platform/sqlite_settings_store.hpp"

#include <sqlite3.h>

#include <cctype>
#include <ctime>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

namespace platform {

namespace {

namespace fs = std::filesystem;

constexpr const char* k_file_name = "settings.db";

// Another copy of the game holding the file is the only source of a lock here, and its
// transactions are single rows, so a short wait is enough.
constexpr int k_busy_timeout_ms = 100;

constexpr const char* k_create_table =
    "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL)";
constexpr const char* k_has_table =
    "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'settings'";
constexpr const char* k_select_all = "SELECT key, value FROM settings";
// A damaged file is read both ways round: a forward read stops at the first bad page, and the
// rows past it may still be reached from the other end.
constexpr const char* k_select_forward = "SELECT key, value FROM settings ORDER BY rowid";
constexpr const char* k_select_backward = "SELECT key, value FROM settings ORDER BY rowid DESC";

// The files SQLite keeps beside the database; any of them in the way blocks the open.
constexpr const char* k_companion_suffixes[] = {"", "-wal", "-shm", "-journal"};
constexpr const char* k_upsert =
    "INSERT INTO settings(key, value) VALUES(?1, ?2) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value";

bool is_damage(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string with_suffix(const fs::path& file, std::string_view suffix) {
  std::string name = file.string();
  name += suffix;
  return name;
}

bool path_taken(const fs::path& path) {
  std::error_code ec;
  const auto status = fs::symlink_status(path, ec);
  // A status we cannot read counts as taken: better a longer name than an overwritten file.
  return ec ? ec != std::errc::no_such_file_or_directory : fs::exists(status);
}

// The path part of a file: URI, with every byte that could end or change it escaped.
std::string uri_path(const fs::path& file) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::error_code ec;
  const fs::path absolute = fs::absolute(file, ec);
  std::string out;
  for (const char c : (ec ? file : absolute).string()) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += hex[byte >> 4];
      out += hex[byte & 0xf];
    }
  }
  return out;
}

// What a row of the settings table holds, when it is a setting the game can use.
enum class row_kind { setting, no_key, not_int32 };

row_kind read_row(sqlite3_stmt* select, std::string& key, std::int32_t& value) {
  if (sqlite3_column_type(select, 0) == SQLITE_NULL) return row_kind::no_key;
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(select, 0));
  key.assign(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(select, 0)));
  const sqlite3_int64 stored = sqlite3_column_int64(select, 1);
  if (sqlite3_column_type(select, 1) != SQLITE_INTEGER ||
      stored < std::numeric_limits<std::int32_t>::min() ||
      stored > std::numeric_limits<std::int32_t>::max())
    return row_kind::not_int32;
  value = static_cast<std::int32_t>(stored);
  return row_kind::setting;
}

// The settings rows of `db` in the order `sql` gives, as far as they can be read. Returns
// whether every row was read.
bool read_rows_tolerantly(sqlite3* db, const char* sql,
                          std::vector<std::pair<std::string, std::int32_t>>& rows) {
  sqlite3_stmt* select = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &select, nullptr) != SQLITE_OK) {
    sqlite3_finalize(select);
    return false;
  }
  int rc = SQLITE_ROW;
  std::string key;
  std::int32_t value = 0;
  while ((rc = sqlite3_step(select)) == SQLITE_ROW)
    if (read_row(select, key, value) == row_kind::setting) rows.emplace_back(key, value);
  sqlite3_finalize(select);
  return rc == SQLITE_DONE;
}

// Something other than a regular file (a FIFO, a socket, a device) where the database or one
// of its companion files belongs. Opening a FIFO blocks until a writer comes, which would
// hang the start for ever, so nothing of the kind is opened at all.
std::optional<std::string> unusable_entry(const fs::path& file) {
  for (const char* suffix : k_companion_suffixes) {
    const fs::path path = with_suffix(file, suffix);
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status) || fs::is_regular_file(status)) continue;
    const char* what = fs::is_directory(status)                                     ? "a folder"
                       : fs::is_fifo(status)                                        ? "a FIFO"
                       : fs::is_socket(status)                                      ? "a socket"
                       : fs::is_character_file(status) || fs::is_block_file(status) ? "a device"
                                                                                    : "no file";
    return path.string() + " is " + what + ", not a settings file";
  }
  return std::nullopt;
}

std::string timestamp_now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

}  // namespace

std::unique_ptr<sqlite_settings_store> sqlite_settings_store::open(const fs::path& dir,
                                                                   log_fn log) {
  std::unique_ptr<sqlite_settings_store> store(
      new sqlite_settings_store(dir / k_file_name, std::move(log)));
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    store->note("settings: cannot create the data folder " + dir.string() + " (" + ec.message() +
                "); settings are kept in memory for this run");
    return store;
  }
  store->start();
  return store;
}

sqlite_settings_store::sqlite_settings_store(fs::path file, log_fn log)
    : m_file(std::move(file)), m_log(std::move(log)) {}

sqlite_settings_store::~sqlite_settings_store() { disconnect(false); }

std::int32_t sqlite_settings_store::get_int(std::string_view key, std::int32_t default_value) {
  const auto it = m_cache.find(key);
  return it == m_cache.end() ? default_value : it->second;
}

void sqlite_settings_store::set_int(std::string_view key, std::int32_t value) {
  m_cache.insert_or_assign(std::string(key), value);
  if (m_db == nullptr || !m_writable) return;
  m_pending.emplace(key);
  save_pending();
}

void sqlite_settings_store::adopt(std::string_view key, std::int32_t value) {
  m_cache.insert_or_assign(std::string(key), value);
  // The file holds this value already: a retry of the key would only write it again.
  if (const auto it = m_pending.find(key); it != m_pending.end()) m_pending.erase(it);
}

void sqlite_settings_store::start() {
  if (const auto odd = unusable_entry(m_file)) {
    note("settings: " + *odd + "; it is left alone and settings are kept in memory for this run");
    return;
  }
  std::error_code ec;
  const auto size = fs::file_size(m_file, ec);
  // An empty file is an empty database to SQLite, so nothing is lost by using it; a line
  // says why every setting starts from its default. A log beside it holds what the game
  // wrote before a kill, which SQLite reads back, so the file was not empty after all.
  std::error_code wal_ec;
  const fs::path wal = with_suffix(m_file, "-wal");
  const bool was_empty = !ec && size == 0 && (!path_taken(wal) || fs::file_size(wal, wal_ec) == 0);
  // SQLite takes a file of a single byte for an empty database and writes over it; no
  // program makes such a file, so it is treated as the damaged file it is.
  auto why = !ec && size == 1
                 ? std::optional<failure>(failure{SQLITE_NOTADB, "it is 1 byte long", true})
                 : connect();
  if (why && why->damaged_file) {
    disconnect(true);
    // A damaged page or index need not cost the player every setting: what can still be read
    // goes into the fresh file.
    const auto rescued = salvage_rows();
    m_cache.insert(rescued.begin(), rescued.end());
    if (!replace_damaged_file(*why, "", rescued.size())) return;
    why = connect();
    if (!why) {
      for (const auto& entry : rescued) m_pending.insert(entry.first);
      save_pending();
    }
  }
  if (why) {
    disconnect(false);
    const bool read = read_only_load(why->message);
    note("settings: cannot open " + m_file.string() + " for writing (" + why->message + "); " +
         (read ? "the stored settings were read, and changes" : "settings") +
         " are kept in memory for this run");
    return;
  }
  if (was_empty) {
    note("settings: " + m_file.string() +
         " was empty (0 bytes), so it held no settings; it is used as a fresh settings file");
  }
}

bool sqlite_settings_store::read_only_load(const std::string& why) {
  if (!path_taken(m_file)) return false;
  // A plain read-only open sees the newest writes, which may still be in the log; it needs
  // the log's index file, which a read-only folder or a full disk may not let it make. An
  // immutable open then reads the main file alone, which is the best left to us.
  for (const char* options : {"?mode=ro", "?immutable=1"}) {
    const std::string uri = "file:" + uri_path(m_file) + options;
    const int opened =
        sqlite3_open_v2(uri.c_str(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (opened == SQLITE_OK && !load_rows()) {
      // Kept open for the match kept beside the settings, which can still be continued.
      sqlite3_extended_result_codes(m_db, 1);
      sqlite3_busy_timeout(m_db, k_busy_timeout_ms);
      m_writable = false;
      m_read_only_why = why;
      return true;
    }
    disconnect(false);
  }
  return false;
}

std::optional<sqlite_settings_store::failure> sqlite_settings_store::connect() {
  const int opened =
      sqlite3_open_v2(m_file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (opened != SQLITE_OK) return failure_of(opened);
  sqlite3_extended_result_codes(m_db, 1);
  sqlite3_busy_timeout(m_db, k_busy_timeout_ms);

  // Everything up to the schema test only reads, so a file that turns out to be unusable is
  // moved aside exactly as it was found.
  sqlite3_stmt* check = nullptr;
  // The full check, not the quick one: only it compares the key index with the table, and a
  // file cut short can lose an index entry, after which a write would add a second row for
  // a key that is already stored. The file is small, so the check costs little.
  int rc = sqlite3_prepare_v2(m_db, "PRAGMA integrity_check", -1, &check, nullptr);
  if (rc != SQLITE_OK) return failure_of(rc);
  std::optional<failure> damage;
  while ((rc = sqlite3_step(check)) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    const std::string line = text ? text : "";
    if (line != "ok" && !damage) damage = failure{SQLITE_CORRUPT, line, true};
  }
  sqlite3_finalize(check);
  if (rc != SQLITE_DONE) return failure_of(rc);
  if (damage) return damage;

  // A table of our name that the write statement cannot use has other columns: the file
  // belongs to something else.
  sqlite3_stmt* probe = nullptr;
  rc = sqlite3_prepare_v2(m_db, k_has_table, -1, &probe, nullptr);
  if (rc != SQLITE_OK) return failure_of(rc);
  rc = sqlite3_step(probe);
  const bool has_table = rc == SQLITE_ROW;
  sqlite3_finalize(probe);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return failure_of(rc);
  if (has_table) {
    rc = sqlite3_prepare_v2(m_db, k_upsert, -1, &m_upsert, nullptr);
    if (rc != SQLITE_OK) return failure_of(rc, true);
  }

  // A refusal to switch to WAL (a read-only file, say) keeps the old journal, which is still
  // safe, so only damage stops the open here.
  rc = sqlite3_exec(m_db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  if (is_damage(rc)) return failure_of(rc);
  // In WAL mode NORMAL keeps every commit through a crash of the game; only a power cut can
  // lose the newest writes, and it never leaves the file damaged.
  rc = sqlite3_exec(m_db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return failure_of(rc);
  if (!has_table) {
    rc = sqlite3_exec(m_db, k_create_table, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failure_of(rc);
    rc = sqlite3_prepare_v2(m_db, k_upsert, -1, &m_upsert, nullptr);
    if (rc != SQLITE_OK) return failure_of(rc);
  }
  return load_rows();
}

std::optional<sqlite_settings_store::failure> sqlite_settings_store::load_rows() {
  sqlite3_stmt* select = nullptr;
  int rc = sqlite3_prepare_v2(m_db, k_select_all, -1, &select, nullptr);
  if (rc != SQLITE_OK) return failure_of(rc, true);
  std::map<std::string, std::int32_t, std::less<>> loaded;
  std::string key;
  std::int32_t value = 0;
  while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
    switch (read_row(select, key, value)) {
      case row_kind::no_key:
        note("settings: a stored row without a key in " + m_file.string() + " is ignored");
        break;
      case row_kind::not_int32:
        // Leaving the key out of memory makes every read give the caller's default.
        note("settings: the stored value of \"" + key +
             "\" is not a 32-bit integer; reads give the default until it is written again");
        break;
      case row_kind::setting:
        loaded.insert_or_assign(key, value);
        break;
    }
  }
  sqlite3_finalize(select);
  if (rc != SQLITE_DONE) return failure_of(rc);
  m_cache.merge(loaded);
  return std::nullopt;
}

void sqlite_settings_store::disconnect(bool keep_wal) {
  if (m_db != nullptr && m_tenant != nullptr) m_tenant->connection_closing();
  sqlite3_finalize(m_upsert);
  m_upsert = nullptr;
  m_writable = true;
  m_read_only_why.clear();
  if (m_db == nullptr) return;
  // Closing normally would checkpoint the log into a damaged file; it is kept as found so
  // the copy moved aside is exactly what was on disk.
  if (keep_wal) sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_close(m_db);
  m_db = nullptr;
}

sqlite_settings_store::failure sqlite_settings_store::failure_of(int code,
                                                                 bool schema_mismatch) const {
  std::string message = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(code);
  const bool damaged = is_damage(code) || (schema_mismatch && (code & 0xff) == SQLITE_ERROR);
  if (damaged && !is_damage(code)) message = "its settings table has other columns: " + message;
  return failure{code, std::move(message), damaged};
}

std::optional<fs::path> sqlite_settings_store::move_aside(std::string& error) {
  const std::string base = with_suffix(m_file, ".corrupt-" + timestamp_now());
  fs::path target;
  for (int counter = 1; counter < 1000 && target.empty(); ++counter) {
    const std::string name = counter == 1 ? base : base + "-" + std::to_string(counter);
    if (!path_taken(name) && !path_taken(name + "-wal") && !path_taken(name + "-shm"))
      target = name;
  }
  if (target.empty()) {
    error = "no free name for the old file";
    return std::nullopt;
  }
  std::error_code ec;
  fs::rename(m_file, target, ec);
  if (ec) {
    error = ec.message();
    return std::nullopt;
  }
  // The log and index belong to the damaged file; left behind, the log could be replayed
  // into the fresh file.
  for (const char* suffix : {"-wal", "-shm"}) {
    const fs::path companion = with_suffix(m_file, suffix);
    if (!path_taken(companion)) continue;
    fs::rename(companion, with_suffix(target, suffix), ec);
    if (ec) {
      error = "moved the file to " + target.string() + " but not its " + suffix + " file (" +
              ec.message() + ")";
      return std::nullopt;
    }
  }
  return target;
}

std::map<std::string, std::int32_t, std::less<>> sqlite_settings_store::salvage_rows() const {
  std::map<std::string, std::int32_t, std::less<>> rescued;
  // Read-only, so that the file moved aside afterwards is exactly what was found.
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(m_file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    std::vector<std::pair<std::string, std::int32_t>> forward, backward;
    const auto read_both = [&] {
      if (!read_rows_tolerantly(db, k_select_forward, forward))
        read_rows_tolerantly(db, k_select_backward, backward);
    };
    read_both();
    if (forward.empty() && backward.empty()) {
      // SQLite rejects the whole schema when any table in it is damaged (a lost last page
      // takes the root of the last table made), though the settings table may be whole. It
      // reads the schema leniently when allowed to write it; nothing is written here, the
      // connection being read-only.
      sqlite3_db_config(db, SQLITE_DBCONFIG_WRITABLE_SCHEMA, 1, nullptr);
      read_both();
    }
    // Rows go in the order they were written, so a newer row of a key wins.
    for (auto& [key, value] : forward) rescued.insert_or_assign(std::move(key), value);
    for (auto it = backward.rbegin(); it != backward.rend(); ++it)
      rescued.insert_or_assign(std::move(it->first), it->second);
  }
  sqlite3_close(db);
  return rescued;
}

bool sqlite_settings_store::replace_damaged_file(const failure& why, std::string_view when,
                                                 std::optional<std::size_t> rescued) {
  std::string error;
  const auto moved = move_aside(error);
  if (!moved) {
    note("settings: " + m_file.string() + " is not a usable settings file" + std::string(when) +
         " (" + why.message + ") and could not be moved aside (" + error +
         "); it is left as it is and settings are kept in memory for this run");
    return false;
  }
  note("settings: " + m_file.string() + " is not a usable settings file" + std::string(when) +
       " (" + why.message + "); moved it to " + moved->string() +
       " and started a fresh settings file" +
       (!rescued ? std::string()
        : *rescued == 0
            ? std::string("; no setting could be read from it")
            : " with the " + std::to_string(*rescued) + " settings that could still be read"));
  return true;
}

void sqlite_settings_store::save_pending() {
  while (!m_pending.empty()) {
    const auto key = m_pending.begin();
    const std::int32_t value = m_cache.at(*key);
    sqlite3_bind_text(m_upsert, 1, key->data(), static_cast<int>(key->size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(m_upsert, 2, value);
    const int rc = sqlite3_step(m_upsert);
    sqlite3_reset(m_upsert);
    sqlite3_clear_bindings(m_upsert);
    if (rc != SQLITE_DONE) {
      const failure why = failure_of(rc);
      // Most errors roll the statement back by themselves; make sure no transaction is left
      // open to swallow the writes that follow.
      if (!sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
      report_write_failure(why);
      return;
    }
    m_pending.erase(key);
  }
}

void sqlite_settings_store::damaged_while_running(const failure& why) {
  // The tenant lets go of the connection here, and takes the fresh file's below: both stores
  // always write to the same file.
  disconnect(true);
  // A fresh file that is damaged again points at the medium itself; stop trying then.
  if (m_replaced_while_running ||
      !replace_damaged_file(why, " while the game runs", std::nullopt)) {
    if (m_replaced_while_running) {
      note("settings: " + m_file.string() + " is unusable again (" + why.message +
           "); settings are kept in memory for this run");
    }
    return;
  }
  m_replaced_while_running = true;
  if (const auto again = connect()) {
    note("settings: cannot open a fresh " + m_file.string() + " (" + again->message +
         "); settings are kept in memory for this run");
    disconnect(false);
    return;
  }
  // Everything the game set so far lives in memory; the fresh file gets all of it.
  for (const auto& [key, value] : m_cache) m_pending.insert(key);
  save_pending();
  tell_tenant_opened();
}

void sqlite_settings_store::attach(database_tenant* tenant) {
  m_tenant = tenant;
  tell_tenant_opened();
}

void sqlite_settings_store::detach(database_tenant* tenant) {
  if (m_tenant == tenant) m_tenant = nullptr;
}

void sqlite_settings_store::tell_tenant_opened() {
  if (m_tenant != nullptr && m_db != nullptr)
    m_tenant->connection_opened(m_db, m_writable, m_read_only_why);
}

void sqlite_settings_store::report_write_failure(const failure& why) {
  if (why.damaged_file) {
    damaged_while_running(why);
    return;
  }
  if (m_reported_write_codes.insert(why.code & 0xff).second) {
    note("settings: cannot save to " + m_file.string() + " (" + why.message +
         "); changes are kept in memory and saved once writing works again");
  }
}

void sqlite_settings_store::note(const std::string& line) const {
  if (m_log) m_log(line);
}

}  // namespace platform
