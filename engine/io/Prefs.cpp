#include "engine/io/Prefs.h"

#include <sqlite3.h>

#include <charconv>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <string>
#include <variant>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
using Value = std::variant<int, float, std::string>;

// Every value is also kept in memory, so reads never touch the disk and a store whose file cannot be
// written goes on working for the rest of the run.
struct Store {
  sqlite3* db = nullptr;
  std::string openedFor;  // data directory the store was opened under
  bool opened = false;
  bool memoryOnly = false;
  std::map<std::string, Value, std::less<>> values;
  int batchDepth = 0;
  bool inTransaction = false;
};
Store& S() {
  static Store s;
  return s;
}

void FailToMemory(const std::string& what) {
  auto& s = S();
  if (s.memoryOnly) return;
  Debug::LogError("Prefs store: " + what + "; keeping values in memory for this run");
  s.memoryOnly = true;
  if (s.db) {
    sqlite3_close(s.db);
    s.db = nullptr;
  }
}

bool Exec(const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(S().db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : "unknown error";
    sqlite3_free(err);
    FailToMemory(std::string("cannot prepare the database (") + msg + ")");
    return false;
  }
  return true;
}

// Answers how many rows were skipped (no key, or a kind this store does not write).
int Load() {
  auto& s = S();
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(s.db, "SELECT key, kind, value FROM prefs", -1, &st, nullptr) != SQLITE_OK) {
    FailToMemory("cannot read the database");
    return 0;
  }
  int skipped = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    const unsigned char* k = sqlite3_column_text(st, 0);
    int kind = sqlite3_column_int(st, 1);
    if (!k || sqlite3_column_type(st, 1) != SQLITE_INTEGER || kind < 0 || kind > 2) {
      ++skipped;
      continue;
    }
    std::string key = reinterpret_cast<const char*>(k);
    if (kind == 0) s.values[key] = sqlite3_column_int(st, 2);
    else if (kind == 1) s.values[key] = static_cast<float>(sqlite3_column_double(st, 2));
    else {
      const unsigned char* t = sqlite3_column_text(st, 2);
      s.values[key] = std::string(t ? reinterpret_cast<const char*>(t) : "");
    }
  }
  sqlite3_finalize(st);
  return skipped;
}

Store& Open() {
  auto& s = S();
  std::string dir = Application::persistentDataPath();
  if (s.opened && s.openedFor == dir) return s;
  PlayerPrefs::Close_();
  s.opened = true;
  s.openedFor = dir;
  std::string path = dir + "/prefs.sqlite3";
  if (sqlite3_open_v2(path.c_str(), &s.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    FailToMemory("cannot open " + std::string("\"prefs.sqlite3\" in the data directory"));
    return s;
  }
  sqlite3_busy_timeout(s.db, 2000);
  if (!Exec("PRAGMA journal_mode=WAL") || !Exec("PRAGMA synchronous=FULL") ||
      !Exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value)"))
    return s;
  // Logged once every value is in, so that a log handler that writes a pref finds the store whole.
  if (const int skipped = Load(); skipped > 0)
    Debug::LogWarning("Prefs store: skipped " + std::to_string(skipped) + " unreadable row(s) (no key or an unknown kind)");
  return s;
}

void Persist(std::string_view key, const Value& v) {
  auto& s = Open();
  s.values[std::string(key)] = v;
  if (s.memoryOnly || !s.db) return;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(s.db, "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)", -1, &st,
                         nullptr) != SQLITE_OK) {
    FailToMemory("cannot write");
    return;
  }
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(st, 2, static_cast<int>(v.index()));
  if (auto* i = std::get_if<int>(&v)) sqlite3_bind_int(st, 3, *i);
  else if (auto* f = std::get_if<float>(&v)) sqlite3_bind_double(st, 3, static_cast<double>(*f));
  else {
    const auto& t = std::get<std::string>(v);
    sqlite3_bind_text(st, 3, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
  }
  int rc = sqlite3_step(st);
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) FailToMemory("cannot write (" + std::string(sqlite3_errstr(rc)) + ")");
}

void Erase(const char* sql, std::string_view key, bool withKey) {
  auto& s = Open();
  if (s.memoryOnly || !s.db) return;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(s.db, sql, -1, &st, nullptr) != SQLITE_OK) {
    FailToMemory("cannot delete");
    return;
  }
  if (withKey) sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  int rc = sqlite3_step(st);
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) FailToMemory("cannot delete");
}

template <class T>
const T* Find(std::string_view key) {
  auto& s = Open();
  auto it = s.values.find(key);
  if (it == s.values.end()) return nullptr;
  return std::get_if<T>(&it->second);
}

bool g_hooked = [] {
  Engine::AddResetHook([] { PlayerPrefs::Close_(); });
  return true;
}();
}  // namespace

int PlayerPrefs::GetInt(std::string_view key, int def) {
  const int* v = Find<int>(key);
  return v ? *v : def;
}
void PlayerPrefs::SetInt(std::string_view key, int value) { Persist(key, value); }

float PlayerPrefs::GetFloat(std::string_view key, float def) {
  const float* v = Find<float>(key);
  return v ? *v : def;
}
void PlayerPrefs::SetFloat(std::string_view key, float value) { Persist(key, value); }

std::string PlayerPrefs::GetString(std::string_view key, std::string_view def) {
  const std::string* v = Find<std::string>(key);
  return v ? *v : std::string(def);
}
void PlayerPrefs::SetString(std::string_view key, std::string_view value) { Persist(key, std::string(value)); }

bool PlayerPrefs::HasKey(std::string_view key) {
  auto& s = Open();
  return s.values.find(key) != s.values.end();
}

void PlayerPrefs::DeleteKey(std::string_view key) {
  auto& s = Open();
  if (auto it = s.values.find(key); it != s.values.end()) s.values.erase(it);
  Erase("DELETE FROM prefs WHERE key = ?1", key, true);
}

void PlayerPrefs::DeleteAll() {
  Open().values.clear();
  Erase("DELETE FROM prefs", {}, false);
}

std::vector<PrefEntry> PlayerPrefs::All() {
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

PlayerPrefs::Batch::Batch() {
  auto& s = Open();
  if (s.batchDepth++ > 0 || s.memoryOnly || !s.db) return;
  char* err = nullptr;
  if (sqlite3_exec(s.db, "BEGIN IMMEDIATE", nullptr, nullptr, &err) == SQLITE_OK) {
    s.inTransaction = true;
  } else {
    // Each write then commits on its own, as without a batch: nothing is lost, only the grouping.
    Debug::LogWarning(std::string("Prefs store: cannot group writes (") + (err ? err : "unknown error") + ")");
  }
  sqlite3_free(err);
}

PlayerPrefs::Batch::~Batch() {
  auto& s = S();
  if (s.batchDepth == 0 || --s.batchDepth > 0 || !s.inTransaction) return;
  s.inTransaction = false;
  if (!s.db) return;
  char* err = nullptr;
  if (sqlite3_exec(s.db, "COMMIT", nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : "unknown error";
    sqlite3_free(err);
    FailToMemory("cannot commit grouped writes (" + msg + ")");
    return;
  }
  sqlite3_free(err);
}

void PlayerPrefs::Close_() {
  auto& s = S();
  if (s.db) sqlite3_close(s.db);
  s.db = nullptr;
  s.opened = false;
  s.memoryOnly = false;
  s.openedFor.clear();
  s.values.clear();
  s.batchDepth = 0;
  s.inTransaction = false;
}

bool PlayerPrefs::InMemory_() { return Open().memoryOnly; }

}  // namespace engine
