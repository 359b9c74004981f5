#include "engine/io/Prefs.h"

#include <sqlite3.h>

#include <cerrno>
#include <cmath>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"

namespace engine {

namespace {
using Value = std::variant<int, float, std::string>;

constexpr const char* kFileName = "prefs.sqlite3";

// Every value is also kept in memory, so reads never touch the disk and a store whose file cannot be
// written goes on working for the rest of the run.
struct Store {
  sqlite3* db = nullptr;
  std::string openedFor;  // data directory the store was opened under
  bool opened = false;
  bool memoryOnly = false;
  std::map<std::string, Value, std::less<>> values;
  // Keys whose stored row could not be read as its kind (or out of its range): absent in `values`,
  // their row is kept aside before anything replaces or deletes it.
  std::set<std::string, std::less<>> unreadable;
  // Asked as another kind than they hold: logged once, and kept aside before they are replaced.
  std::set<std::string, std::less<>> misread;
  bool keylessRows = false;  // rows without a key, which only DeleteAll would touch
  int batchDepth = 0;
  bool inTransaction = false;
  // One per open Batch, outermost first: what to go back to if it is left by an exception.
  struct BatchLevel {
    std::map<std::string, Value, std::less<>> values;
    std::set<std::string, std::less<>> unreadable, misread;
    int db = 0;              // the database it began in (see dbGeneration)
    bool savepoint = false;  // an inner batch with a savepoint of its own
  };
  std::vector<BatchLevel> batches;
  int dbGeneration = 0;  // counts the databases opened, so that a batch knows whether its is still open
  // While above 0 the store may be half way between two states (opening, moving a damaged file
  // aside, falling back to memory): log lines wait in `held`, so that a log handler that writes a
  // pref finds the store whole.
  int busy = 0;
  std::vector<std::pair<LogType, std::string>> held;
  std::string notice;
  std::vector<std::string> problems;  // lines about the store's condition in this run (kept across Close_)
  bool renewed = false;  // a fresh store was started in this run: a second damage stays in memory
};
Store& S() {
  static Store s;
  return s;
}

void Say(LogType type, std::string text) {
  auto& s = S();
  if (s.busy > 0) s.held.emplace_back(type, std::move(text));
  else Debug::Write(type, text);
}

// A line about the store's condition (damaged, unwritable), kept for a run whose log is not shown.
void Problem(LogType type, std::string text) {
  S().problems.push_back(text);
  Say(type, std::move(text));
}

// Held around every public operation; the outermost one lets the held log lines out.
struct Hold {
  Hold() { ++S().busy; }
  ~Hold() {
    auto& s = S();
    if (--s.busy > 0 || s.held.empty()) return;
    auto lines = std::move(s.held);
    s.held.clear();
    for (auto& [type, text] : lines) {
      try {
        Debug::Write(type, text);
      } catch (...) {  // a throwing log handler must not end the process from a destructor
      }
    }
  }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;
};

bool IsDamage(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

void CloseDb() {
  auto& s = S();
  if (s.db) sqlite3_close(s.db);  // an open transaction is rolled back
  s.db = nullptr;
  s.inTransaction = false;
}

void FailToMemory(const std::string& what, const char* notice = nullptr) {
  auto& s = S();
  if (s.memoryOnly) return;
  s.memoryOnly = true;
  CloseDb();
  if (notice && s.notice.empty()) s.notice = notice;
  Problem(LogType::Error, "Prefs store: " + what + "; keeping values in memory for this run");
}

int ExecRc(const char* sql) {
  char* err = nullptr;
  const int rc = sqlite3_exec(S().db, sql, nullptr, nullptr, &err);
  sqlite3_free(err);
  return rc == SQLITE_OK ? SQLITE_OK : sqlite3_extended_errcode(S().db);
}

// A row's value as its kind holds it: a number stored as the other numeric kind reads as its value,
// anything else (text for a number, a value past its kind's range) reads as nothing.
std::optional<Value> ReadValue(sqlite3_stmt* st, int kind) {
  const int type = sqlite3_column_type(st, 2);
  const bool number = type == SQLITE_INTEGER || type == SQLITE_FLOAT;
  if (kind == 0 && type == SQLITE_INTEGER) {
    const sqlite3_int64 v = sqlite3_column_int64(st, 2);
    if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) return static_cast<int>(v);
  } else if (kind == 0 && type == SQLITE_FLOAT) {
    const double v = sqlite3_column_double(st, 2);
    if (std::trunc(v) == v && v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
      return static_cast<int>(v);
  } else if (kind == 1 && number) {
    const double v = sqlite3_column_double(st, 2);
    if (std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max()) return static_cast<float>(v);
  } else if (kind == 2 && (type == SQLITE_TEXT || number)) {
    const unsigned char* t = sqlite3_column_text(st, 2);
    return std::string(t ? reinterpret_cast<const char*>(t) : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 2)));
  }
  return std::nullopt;
}

// Reads every row into memory. Answers the SQLite result and how many rows were skipped (no key, a
// kind this store does not write, or a value its kind cannot hold: those keys go to `unreadable`).
// Rows read before a failure stay in memory.
std::pair<int, int> Load(sqlite3* db) {
  auto& s = S();
  s.unreadable.clear();
  s.keylessRows = false;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &st, nullptr) != SQLITE_OK)
    return {sqlite3_extended_errcode(db), 0};
  int skipped = 0;
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const unsigned char* k = sqlite3_column_text(st, 0);
    if (!k) {
      ++skipped;
      s.keylessRows = true;
      continue;
    }
    std::string key(reinterpret_cast<const char*>(k), static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
    const sqlite3_int64 kind = sqlite3_column_int64(st, 1);
    std::optional<Value> v;
    if (sqlite3_column_type(st, 1) == SQLITE_INTEGER && kind >= 0 && kind <= 2) v = ReadValue(st, static_cast<int>(kind));
    if (!v) {
      ++skipped;
      s.values.erase(key);
      s.unreadable.insert(std::move(key));
      continue;
    }
    s.values[key] = std::move(*v);
  }
  sqlite3_finalize(st);
  return {rc == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(db), skipped};
}

// Opens `path` for writing and reads it; SQLITE_OK, or the first failure. The database is left open
// either way: a damaged store must be moved aside before it is closed, because closing it deletes a
// journal it cannot read.
int OpenWritable(const std::string& path, int& skipped) {
  auto& s = S();
  ++s.dbGeneration;
  int rc = sqlite3_open_v2(path.c_str(), &s.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(s.db, 2000);
    // A file the process may read but not write is opened read-only by SQLite without a word.
    if (sqlite3_db_readonly(s.db, "main") == 1) rc = SQLITE_READONLY;
  } else if (s.db) {
    rc = sqlite3_extended_errcode(s.db);
  }
  if (rc == SQLITE_OK) rc = ExecRc("PRAGMA journal_mode=WAL");
  // A store in a scratch folder (a simulation's) is thrown away after the run: its commits need not
  // wait for the disk. They still survive the process being killed.
  if (rc == SQLITE_OK)
    rc = ExecRc(platform::DataFolder::IsScratch(path) ? "PRAGMA synchronous=OFF" : "PRAGMA synchronous=FULL");
  if (rc == SQLITE_OK) rc = ExecRc("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value)");
  if (rc == SQLITE_OK) std::tie(rc, skipped) = Load(s.db);
  return rc;
}

std::string UriOf(const std::string& path) {
  std::string out = "file:";
  for (unsigned char c : path) {
    if (c == '%' || c == '?' || c == '#' || c <= ' ' || c >= 0x7f) {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Reads a store that cannot be written. A WAL store in a folder that cannot be written can only be
// read as a fixed snapshot ("immutable"): nothing of ours writes it while we cannot.
bool LoadReadOnly(const std::string& path, int& skipped) {
  for (const char* mode : {"?mode=ro", "?immutable=1"}) {
    S().values.clear();
    S().unreadable.clear();
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2((UriOf(path) + mode).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_busy_timeout(db, 2000);
      std::tie(rc, skipped) = Load(db);
    }
    sqlite3_close(db);
    if (rc == SQLITE_OK) return true;
  }
  S().values.clear();
  S().unreadable.clear();
  return false;
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
}

// Outside a batch each write is to reach lasting storage at once; a batch syncs when it ends.
void SyncUnlessBatched() {
  if (S().batchDepth == 0) platform::DataFolder::SyncNow();
}

// Moves a damaged store (and its journal files) to "prefs.sqlite3.corrupt-YYYYMMDD-HHMMSS", with
// "-2", "-3"... when that name is taken. Answers the new file name, or "" when it could not move.
std::string MoveAside(const std::string& dir) {
  const std::string path = dir + "/" + kFileName;
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
  const std::string base = std::string(kFileName) + ".corrupt-" + stamp;
  for (int n = 1; n <= 1000; ++n) {
    const std::string name = n == 1 ? base : base + "-" + std::to_string(n);
    // Every name of the set must be free, so that the journal files stay with their database.
    if (Exists(dir + "/" + name + "-wal") || Exists(dir + "/" + name + "-shm")) continue;
    if (!platform::DataFolder::MoveNoReplace(path, dir + "/" + name)) {
      if (errno == EEXIST) continue;
      return "";
    }
    for (const char* journal : {"-wal", "-shm"}) {
      if (!Exists(path + journal)) continue;
      // A journal left beside a fresh store would be thrown away by it: keep the store in memory instead.
      if (!platform::DataFolder::MoveNoReplace(path + journal, dir + "/" + name + journal)) return "";
    }
    return name;
  }
  return "";
}

bool WriteRow(std::string_view key, const Value& v, int& rc);

// Writes every value in memory into the (fresh) store, in one transaction; inside a batch the
// transaction stays open for the rest of the batch.
int WriteAll() {
  auto& s = S();
  int rc = ExecRc("BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) return rc;
  for (const auto& [key, v] : s.values)
    if (!WriteRow(key, v, rc)) return rc;
  if (s.batchDepth > 0) {
    s.inTransaction = true;
    return SQLITE_OK;
  }
  return ExecRc("COMMIT");
}

// The store's file is damaged: move it aside, never delete it, and go on with a fresh one that holds
// every value still known (those read before the damage showed, and those written since).
void StartFresh(int why) {
  auto& s = S();
  if (s.renewed) {
    FailToMemory(std::string("the fresh \"") + kFileName + "\" is damaged too (" + sqlite3_errstr(why) + ")",
                 PlayerPrefs::kNoticeNotSaved);
    return;
  }
  s.renewed = true;
  const std::string dir = s.openedFor;
  const std::string aside = MoveAside(dir);
  const int err = errno;
  CloseDb();
  if (aside.empty()) {
    FailToMemory(std::string("\"") + kFileName + "\" is damaged (" + sqlite3_errstr(why) +
                     ") and could not be moved aside (" + std::strerror(err) + ")",
                 PlayerPrefs::kNoticeNotSaved);
    return;
  }
  int skipped = 0;
  int rc = OpenWritable(dir + "/" + kFileName, skipped);
  if (rc == SQLITE_OK) rc = WriteAll();
  if (rc != SQLITE_OK) {
    FailToMemory(std::string("\"") + kFileName + "\" was damaged and moved aside as \"" + aside +
                     "\", and a fresh one cannot be made (" + sqlite3_errstr(rc) + ")",
                 PlayerPrefs::kNoticeNotSaved);
    return;
  }
  s.notice = PlayerPrefs::kNoticeDamaged;
  Problem(LogType::Error, std::string("Prefs store: \"") + kFileName + "\" is damaged (" + sqlite3_errstr(why) +
                          "); moved aside as \"" + aside + "\" and started a fresh store with " +
                          std::to_string(s.values.size()) + " value(s) still known");
}

// A failed store operation: a damaged file is replaced, anything else leaves the run in memory.
void Failed(int rc, const std::string& what) {
  if (IsDamage(rc)) StartFresh(rc);
  else FailToMemory(what + " (" + sqlite3_errstr(rc) + ")", PlayerPrefs::kNoticeNotSaved);
}

Store& Open() {
  auto& s = S();
  const std::string& dir = Application::persistentDataPath();
  if (s.opened && s.openedFor == dir) return s;
  PlayerPrefs::Close_();
  s.opened = true;
  s.openedFor = dir;
  if (!platform::DataFolder::Lasting()) {
    FailToMemory("the data folder does not outlast this run", PlayerPrefs::kNoticeNotSaved);
    return s;
  }
  const std::string path = dir + "/" + kFileName;
  int skipped = 0;
  const int rc = OpenWritable(path, skipped);
  if (rc != SQLITE_OK) {
    if (IsDamage(rc)) {
      StartFresh(rc);
    } else {
      CloseDb();
      if (Exists(path) && LoadReadOnly(path, skipped)) {
        s.memoryOnly = true;
        s.notice = PlayerPrefs::kNoticeNotSaved;
        Problem(LogType::Warning, std::string("Prefs store: \"") + kFileName + "\" in \"" + dir +
                                      "\" can be read but not written (" + sqlite3_errstr(rc) +
                                      "); its values are kept in memory for this run");
      } else {
        s.values.clear();
        FailToMemory(std::string("cannot open \"") + kFileName + "\" in the data directory \"" + dir + "\" (" +
                         sqlite3_errstr(rc) + ")",
                     PlayerPrefs::kNoticeNotSaved);
      }
    }
  }
  if (skipped > 0) {
    std::string keys;
    int named = 0;
    for (const auto& key : s.unreadable)
      if (named++ < 8) keys += (keys.empty() ? "" : ", ") + ("\"" + key + "\"");
    if (named > 8) keys += ", ...";
    Say(LogType::Warning, "Prefs store: skipped " + std::to_string(skipped) +
                              " unreadable row(s) (no key, an unknown kind, or a value out of its kind's range" +
                              (keys.empty() ? "" : ": " + keys) +
                              "); they read as absent, and each is kept aside before its key is written again");
  }
  return s;
}

bool WriteRow(std::string_view key, const Value& v, int& rc) {
  auto& s = S();
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(s.db, "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)", -1, &st,
                         nullptr) != SQLITE_OK) {
    rc = sqlite3_extended_errcode(s.db);
    return false;
  }
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(st, 2, static_cast<int>(v.index()));
  if (auto* i = std::get_if<int>(&v)) sqlite3_bind_int(st, 3, *i);
  else if (auto* f = std::get_if<float>(&v)) sqlite3_bind_double(st, 3, static_cast<double>(*f));
  else {
    const auto& t = std::get<std::string>(v);
    sqlite3_bind_text(st, 3, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
  }
  rc = sqlite3_step(st);
  sqlite3_finalize(st);
  if (rc == SQLITE_DONE) return true;
  rc = sqlite3_extended_errcode(s.db);
  return false;
}

// Copies rows (of `key`, or every row without a key) into "prefs_kept" before they are replaced or
// deleted; false when that failed (handled, the store is then in memory or fresh).
bool KeepAside(std::optional<std::string_view> key) {
  auto& s = S();
  int rc = ExecRc("CREATE TABLE IF NOT EXISTS prefs_kept (key TEXT, kind, value, kept_at TEXT)");
  sqlite3_stmt* st = nullptr;
  if (rc == SQLITE_OK) {
    const std::string sql = std::string("INSERT INTO prefs_kept (key, kind, value, kept_at) SELECT key, kind, value, "
                                        "strftime('%Y-%m-%dT%H:%M:%SZ', 'now') FROM prefs WHERE ") +
                            (key ? "key = ?1" : "key IS NULL");
    rc = sqlite3_prepare_v2(s.db, sql.c_str(), -1, &st, nullptr);
    if (rc == SQLITE_OK && key) sqlite3_bind_text(st, 1, key->data(), static_cast<int>(key->size()), SQLITE_TRANSIENT);
    if (rc == SQLITE_OK) rc = sqlite3_step(st) == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(s.db);
    else rc = sqlite3_extended_errcode(s.db);
    sqlite3_finalize(st);
  }
  if (rc != SQLITE_OK) {
    Failed(rc, "cannot keep a stored value aside");
    return false;
  }
  if (key && sqlite3_changes(s.db) > 0)
    Say(LogType::Warning, "Prefs store: the stored row of \"" + std::string(*key) +
                              "\" could not be read as asked; it is kept aside in \"prefs_kept\" before being replaced");
  return true;
}

bool Numeric(const Value& v) { return !std::holds_alternative<std::string>(v); }

bool SameBits(const Value& a, const Value& b) {
  if (a.index() != b.index()) return false;
  if (const float* f = std::get_if<float>(&a)) return std::memcmp(f, &std::get<float>(b), sizeof(float)) == 0;
  return a == b;
}

// Removes `key` from `keys`; whether it was there.
bool Take(std::set<std::string, std::less<>>& keys, std::string_view key) {
  auto it = keys.find(key);
  if (it == keys.end()) return false;
  keys.erase(it);
  return true;
}

void Persist(std::string_view key, const Value& v) {
  auto& s = Open();
  // A row that did not read, or one of another kind that was never read as its value (text where a
  // number goes, or the other way), is kept aside: no stored value is ever overwritten unseen.
  const bool unreadable = Take(s.unreadable, key), misread = Take(s.misread, key);
  bool keep = unreadable || misread;
  const auto it = s.values.find(key);
  if (it != s.values.end() && Numeric(it->second) != Numeric(v)) keep = true;
  // The value the store already holds: while the store is open every value in memory is in its row
  // (a failed write leaves the run in memory or rewrites every value into a fresh store), so writing
  // it again would only wait for the disk. A float is compared bit for bit (-0 is not 0).
  if (!keep && it != s.values.end() && SameBits(it->second, v) && !s.memoryOnly && s.db) return;
  s.values[std::string(key)] = v;  // first, so that a fresh store made on a failure gets it too
  if (s.memoryOnly || !s.db) return;
  if (keep && !KeepAside(key)) return;
  int rc = SQLITE_OK;
  if (!WriteRow(key, v, rc)) Failed(rc, "cannot write");
  SyncUnlessBatched();
}

void Erase(const char* sql, std::string_view key, bool withKey) {
  auto& s = Open();
  if (s.memoryOnly || !s.db) return;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(s.db, sql, -1, &st, nullptr) != SQLITE_OK) {
    Failed(sqlite3_extended_errcode(s.db), "cannot delete");
    return;
  }
  if (withKey) sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  int rc = sqlite3_step(st);
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) Failed(sqlite3_extended_errcode(s.db), "cannot delete");
  SyncUnlessBatched();
}

const Value* Find(std::string_view key) {
  auto& s = Open();
  auto it = s.values.find(key);
  return it == s.values.end() ? nullptr : &it->second;
}

// A value asked for as another kind than it holds, that is not a number asked as the other numeric
// kind: the caller gets its default, and the key is named once in the log.
void Misread(std::string_view key, const Value& v, const char* asked) {
  auto& s = S();
  if (!s.misread.emplace(key).second) return;
  const char* held = std::holds_alternative<int>(v) ? "an integer" : std::holds_alternative<float>(v) ? "a float" : "a text";
  Say(LogType::Warning, "Prefs store: \"" + std::string(key) + "\" holds " + held + ", not " + asked +
                            "; it reads as the default, and is kept aside before anything replaces it");
}

// Brings the rows of the keys that differ between `now` and `target` to `target`, inside the open
// transaction (or one of its own); false on a failure, which is handled.
bool Reconcile(const std::map<std::string, Value, std::less<>>& now,
               const std::map<std::string, Value, std::less<>>& target) {
  auto& s = S();
  const bool own = !s.inTransaction;
  int rc = own ? ExecRc("BEGIN IMMEDIATE") : SQLITE_OK;
  auto differs = [](const auto& from, const auto& key, const Value& v) {
    auto it = from.find(key);
    return it == from.end() || it->second != v;
  };
  for (const auto& [key, v] : target) {
    if (rc != SQLITE_OK || !differs(now, key, v)) continue;
    if (WriteRow(key, v, rc)) rc = SQLITE_OK;
  }
  for (const auto& [key, v] : now) {
    if (rc != SQLITE_OK || target.find(key) != target.end()) continue;
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(s.db, "DELETE FROM prefs WHERE key = ?1", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
      rc = sqlite3_step(st) == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(s.db);
    } else {
      rc = sqlite3_extended_errcode(s.db);
    }
    sqlite3_finalize(st);
  }
  if (rc == SQLITE_OK && own) rc = ExecRc("COMMIT");
  if (rc == SQLITE_OK) return true;
  if (own) ExecRc("ROLLBACK");
  Failed(rc, "cannot undo grouped writes");
  return false;
}

// A Batch left by an exception: memory and disk go back to where the batch began. Its own
// transaction or savepoint is rolled back where it is still open; writes that could not be grouped
// (or went into a fresh store made meanwhile) are written back one by one.
void RollBack(Store::BatchLevel& level, bool outermost) {
  auto& s = S();
  auto now = std::exchange(s.values, std::move(level.values));
  s.unreadable = std::move(level.unreadable);
  s.misread = std::move(level.misread);
  Say(LogType::Warning, "Prefs store: grouped writes were left by an exception and are undone");
  if (s.memoryOnly || !s.db) {
    if (outermost) s.inTransaction = false;
    return;
  }
  const bool same = level.db == s.dbGeneration && s.inTransaction;
  if (same && outermost) {
    s.inTransaction = false;
    const int rc = ExecRc("ROLLBACK");
    if (rc != SQLITE_OK) Failed(rc, "cannot undo grouped writes");
    return;
  }
  if (same && level.savepoint) {
    int rc = ExecRc("ROLLBACK TO batch");
    if (rc == SQLITE_OK) rc = ExecRc("RELEASE batch");
    if (rc != SQLITE_OK) Failed(rc, "cannot undo grouped writes");
    return;
  }
  if (!Reconcile(now, s.values) || !outermost || !s.inTransaction) return;
  s.inTransaction = false;
  const int rc = ExecRc("COMMIT");
  if (rc != SQLITE_OK) Failed(rc, "cannot commit grouped writes");
}

bool g_hooked = [] {
  Engine::AddResetHook([] { PlayerPrefs::Close_(); });
  return true;
}();
}  // namespace

int PlayerPrefs::GetInt(std::string_view key, int def) {
  Hold hold;
  const Value* v = Find(key);
  if (!v) return def;
  if (const int* i = std::get_if<int>(v)) return *i;
  const float* f = std::get_if<float>(v);
  if (f && std::trunc(*f) == *f && *f >= -2147483648.0f && *f < 2147483648.0f) return static_cast<int>(*f);
  Misread(key, *v, f ? "an integer (it is not a whole number in range)" : "an integer");
  return def;
}
void PlayerPrefs::SetInt(std::string_view key, int value) {
  Hold hold;
  Persist(key, value);
}

float PlayerPrefs::GetFloat(std::string_view key, float def) {
  Hold hold;
  const Value* v = Find(key);
  if (!v) return def;
  if (const float* f = std::get_if<float>(v)) return *f;
  if (const int* i = std::get_if<int>(v)) return static_cast<float>(*i);
  Misread(key, *v, "a number");
  return def;
}
void PlayerPrefs::SetFloat(std::string_view key, float value) {
  Hold hold;
  Persist(key, value);
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view def) {
  Hold hold;
  const Value* v = Find(key);
  if (!v) return std::string(def);
  if (const std::string* t = std::get_if<std::string>(v)) return *t;
  Misread(key, *v, "a text");
  return std::string(def);
}
void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
  Hold hold;
  Persist(key, std::string(value));
}

bool PlayerPrefs::HasKey(std::string_view key) {
  Hold hold;
  auto& s = Open();
  return s.values.find(key) != s.values.end();
}

void PlayerPrefs::DeleteKey(std::string_view key) {
  Hold hold;
  auto& s = Open();
  if (auto it = s.values.find(key); it != s.values.end()) s.values.erase(it);
  const bool unreadable = Take(s.unreadable, key), misread = Take(s.misread, key);
  const bool unread = unreadable || misread;
  if (unread && !s.memoryOnly && s.db && !KeepAside(key)) return;
  Erase("DELETE FROM prefs WHERE key = ?1", key, true);
}

void PlayerPrefs::DeleteAll() {
  Hold hold;
  auto& s = Open();
  s.values.clear();
  // Rows that never read are not the game's to delete: they are kept aside first.
  auto unread = std::exchange(s.unreadable, {});
  unread.merge(std::exchange(s.misread, {}));
  if (!s.memoryOnly && s.db) {
    for (const auto& key : unread)
      if (!KeepAside(key)) return;
    if (std::exchange(s.keylessRows, false) && !KeepAside(std::nullopt)) return;
  }
  Erase("DELETE FROM prefs", {}, false);
}

std::vector<PrefEntry> PlayerPrefs::All() {
  Hold hold;
  std::vector<PrefEntry> out;
  for (const auto& [key, v] : Open().values) {
    PrefEntry e{key, PrefEntry::Kind::Int, ""};
    if (auto* i = std::get_if<int>(&v)) {
      e.text = std::to_string(*i);
    } else if (auto* f = std::get_if<float>(&v)) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(*f));
      e.kind = PrefEntry::Kind::Float;
      e.text = buf;
    } else {
      e.kind = PrefEntry::Kind::Text;
      e.text = std::get<std::string>(v);
    }
    out.push_back(std::move(e));
  }
  return out;
}

bool PlayerPrefs::Set(const PrefEntry& e) {
  const char* b = e.text.data();
  const char* end = b + e.text.size();
  switch (e.kind) {
    case PrefEntry::Kind::Int: {
      int v = 0;
      auto r = std::from_chars(b, end, v);
      if (r.ec != std::errc() || r.ptr != end) return false;
      SetInt(e.key, v);
      return true;
    }
    case PrefEntry::Kind::Float: {
      char* stop = nullptr;
      float v = std::strtof(e.text.c_str(), &stop);
      if (e.text.empty() || stop != e.text.c_str() + e.text.size()) return false;
      SetFloat(e.key, v);
      return true;
    }
    case PrefEntry::Kind::Text: SetString(e.key, e.text); return true;
  }
  return false;
}

PlayerPrefs::Batch::Batch() : uncaught_(std::uncaught_exceptions()) {
  Hold hold;
  auto& s = Open();
  s.batches.push_back({s.values, s.unreadable, s.misread, s.dbGeneration, false});
  if (s.batchDepth++ > 0) {
    if (s.inTransaction && s.db && ExecRc("SAVEPOINT batch") == SQLITE_OK) s.batches.back().savepoint = true;
    return;
  }
  if (s.memoryOnly || !s.db) return;
  const int rc = ExecRc("BEGIN IMMEDIATE");
  if (rc == SQLITE_OK) {
    s.inTransaction = true;
  } else if (IsDamage(rc)) {
    StartFresh(rc);  // the fresh store opens the batch's transaction itself
  } else {
    // Each write then commits on its own, as without a batch: nothing is lost, only the grouping.
    Say(LogType::Warning, std::string("Prefs store: cannot group writes (") + sqlite3_errstr(rc) + ")");
  }
}

PlayerPrefs::Batch::~Batch() {
  Hold hold;
  auto& s = S();
  if (s.batchDepth == 0 || s.batches.empty()) return;  // the store was closed meanwhile
  Store::BatchLevel level = std::move(s.batches.back());
  s.batches.pop_back();
  const bool outermost = --s.batchDepth == 0;
  if (std::uncaught_exceptions() > uncaught_) {
    RollBack(level, outermost);
    return;
  }
  if (!outermost) {
    if (level.savepoint && s.inTransaction && s.db && level.db == s.dbGeneration) ExecRc("RELEASE batch");
    return;
  }
  if (!s.inTransaction) return;
  s.inTransaction = false;
  if (!s.db) return;
  const int rc = ExecRc("COMMIT");
  if (rc != SQLITE_OK) Failed(rc, "cannot commit grouped writes");
  platform::DataFolder::SyncNow();  // the batch's writes reach lasting storage together
}

void PlayerPrefs::Close_() {
  auto& s = S();
  CloseDb();
  s.opened = false;
  s.memoryOnly = false;
  s.openedFor.clear();
  s.values.clear();
  s.unreadable.clear();
  s.misread.clear();
  s.batchDepth = 0;
  s.batches.clear();
  s.notice.clear();
  s.renewed = false;
}

bool PlayerPrefs::InMemory_() {
  Hold hold;
  return Open().memoryOnly;
}

std::string PlayerPrefs::Notice_() {
  Hold hold;
  return Open().notice;
}

void PlayerPrefs::DismissNotice_() { S().notice.clear(); }

std::vector<std::string> PlayerPrefs::Problems_() { return S().problems; }

}  // namespace engine
