#include "platform/sqlite_settings_store.hpp"

#include <sqlite3.h>

#include <cctype>
#include <ctime>
#include <limits>
#include <system_error>
#include <utility>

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
  if (m_db == nullptr) return;
  m_pending.emplace(key);
  save_pending();
}

void sqlite_settings_store::start() {
  auto why = connect();
  if (why && why->damaged_file) {
    disconnect(true);
    if (!replace_damaged_file(*why, "")) return;
    why = connect();
  }
  if (why) {
    disconnect(false);
    const bool read = read_only_load();
    note("settings: cannot open " + m_file.string() + " for writing (" + why->message + "); " +
         (read ? "the stored settings were read, and changes" : "settings") +
         " are kept in memory for this run");
  }
}

bool sqlite_settings_store::read_only_load() {
  if (!path_taken(m_file)) return false;
  // Reading a WAL file normally needs its index file next to it, which a read-only folder
  // cannot hold; an immutable open reads the main file alone, which is the best left to us.
  const std::string uri = "file:" + uri_path(m_file) + "?immutable=1";
  const int opened =
      sqlite3_open_v2(uri.c_str(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  const bool read = opened == SQLITE_OK && !load_rows();
  disconnect(false);
  return read;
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
  int rc = sqlite3_prepare_v2(m_db, "PRAGMA quick_check", -1, &check, nullptr);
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
  while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
    if (sqlite3_column_type(select, 0) == SQLITE_NULL) {
      note("settings: a stored row without a key in " + m_file.string() + " is ignored");
      continue;
    }
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(select, 0));
    std::string key(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(select, 0)));
    const sqlite3_int64 value = sqlite3_column_int64(select, 1);
    const bool is_int32 = sqlite3_column_type(select, 1) == SQLITE_INTEGER &&
                          value >= std::numeric_limits<std::int32_t>::min() &&
                          value <= std::numeric_limits<std::int32_t>::max();
    if (!is_int32) {
      // Leaving the key out of memory makes every read give the caller's default.
      note("settings: the stored value of \"" + key +
           "\" is not a 32-bit integer; reads give the default until it is written again");
      continue;
    }
    loaded.insert_or_assign(std::move(key), static_cast<std::int32_t>(value));
  }
  sqlite3_finalize(select);
  if (rc != SQLITE_DONE) return failure_of(rc);
  m_cache.merge(loaded);
  return std::nullopt;
}

void sqlite_settings_store::disconnect(bool keep_wal) {
  sqlite3_finalize(m_upsert);
  m_upsert = nullptr;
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

bool sqlite_settings_store::replace_damaged_file(const failure& why, std::string_view when) {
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
       " and started a fresh settings file");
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

void sqlite_settings_store::report_write_failure(const failure& why) {
  if (why.damaged_file) {
    disconnect(true);
    // A fresh file that is damaged again points at the medium itself; stop trying then.
    if (m_replaced_while_running || !replace_damaged_file(why, " while the game runs")) {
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
