#include <sqlite3.h>

#include <map>
#include <string>

#include "server/store/SqlDb.h"

namespace backend {

namespace {

class SqliteDb final : public SqlDb {
 public:
  SqliteDb(const std::string& path, bool readOnly) {
    int flags = readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // SQLite takes no lock of its own on this connection, so callers must keep two threads from
    // using it at once.
    flags |= SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
      std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
      // A failed open usually still leaves a handle, and the destructor does not run when the
      // constructor throws, so it is closed here.
      sqlite3_close(db_);
      db_ = nullptr;
      throw SqlError("cannot open the database " + path + ": " + msg);
    }
    sqlite3_busy_timeout(db_, 10000);
    if (!readOnly) {
      // WAL lets the dashboard read while the writer commits; FULL syncs the log at every commit,
      // so an answered request survives a crash of the process or of the machine.
      Execute("PRAGMA journal_mode=WAL");
      Execute("PRAGMA synchronous=FULL");
      Execute("PRAGMA cache_size=-65536");
    }
  }
  ~SqliteDb() override {
    for (auto& [sql, st] : statements_) sqlite3_finalize(st);
    sqlite3_close(db_);
  }

  void Execute(const std::string& sql) override {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
      std::string msg = err ? err : sqlite3_errmsg(db_);
      sqlite3_free(err);
      throw SqlError(msg);
    }
  }

  std::vector<SqlRow> Query(const std::string& sql, const std::vector<SqlParam>& params) override {
    sqlite3_stmt* st = Prepare(sql);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    for (std::size_t i = 0; i < params.size(); ++i) {
      std::string name = "$" + std::to_string(i + 1);
      int idx = sqlite3_bind_parameter_index(st, name.c_str());
      if (idx == 0) continue;  // not used by this statement
      int rc = SQLITE_OK;
      if (const auto* v = std::get_if<int64_t>(&params[i])) rc = sqlite3_bind_int64(st, idx, *v);
      else if (const auto* d = std::get_if<double>(&params[i])) rc = sqlite3_bind_double(st, idx, *d);
      else {
        const auto& s = std::get<std::string>(params[i]);
        rc = sqlite3_bind_text(st, idx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
      }
      if (rc != SQLITE_OK) throw SqlError(sqlite3_errmsg(db_));
    }
    std::vector<SqlRow> rows;
    for (;;) {
      int rc = sqlite3_step(st);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) {
        std::string msg = sqlite3_errmsg(db_);
        sqlite3_reset(st);
        throw SqlError(msg);
      }
      int n = sqlite3_column_count(st);
      SqlRow row;
      row.reserve(n);
      for (int c = 0; c < n; ++c) {
        // A NULL cell gives a null pointer and becomes an empty string, so callers cannot tell the
        // two apart.
        const auto* t = sqlite3_column_text(st, c);
        row.emplace_back(t ? reinterpret_cast<const char*>(t) : "", t ? sqlite3_column_bytes(st, c) : 0);
      }
      rows.push_back(std::move(row));
    }
    sqlite3_reset(st);
    return rows;
  }

  // Takes the write lock at once, so waiting for another writer happens here and not at the first
  // insert.
  void Begin() override { Execute("BEGIN IMMEDIATE"); }
  void Commit() override { Execute("COMMIT"); }
  void Rollback() override {
    // Autocommit is off only inside a transaction, so this does nothing when none is open or
    // SQLite has already ended it. Errors are ignored.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  const char* Kind() const override { return "sqlite"; }

 private:
  // The cache is keyed by the full SQL text and nothing is evicted, so values belong in
  // parameters, or each new text adds a statement.
  sqlite3_stmt* Prepare(const std::string& sql) {
    auto it = statements_.find(sql);
    if (it != statements_.end()) return it->second;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &st, nullptr) != SQLITE_OK)
      throw SqlError(sqlite3_errmsg(db_));
    statements_.emplace(sql, st);
    return st;
  }

  sqlite3* db_ = nullptr;
  std::map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace

std::unique_ptr<SqlDb> OpenSqlite(const std::string& path, bool readOnly) {
  return std::make_unique<SqliteDb>(path, readOnly);
}

}  // namespace backend
