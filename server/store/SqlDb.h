#pragma once
// The two databases behind one small interface. Both run the same SQL text: parameters are written
// $1, $2, ... and every cell comes back as text, so the store's queries are written once.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace backend {

using SqlParam = std::variant<int64_t, double, std::string>;
using SqlRow = std::vector<std::string>;

struct SqlError : std::runtime_error {
  using std::runtime_error::runtime_error;
  SqlError(const std::string& what, bool connectionLost) : std::runtime_error(what), lost(connectionLost) {}
  // The fault is the connection's or the transaction's (dropped, deadlocked), not one statement's:
  // the same statements may well succeed when tried again.
  bool lost = false;
};

class SqlDb {
 public:
  virtual ~SqlDb() = default;
  // Statements without parameters or rows (schema, pragmas).
  virtual void Execute(const std::string& sql) = 0;
  // One statement; outside Begin/Commit it commits on its own.
  virtual std::vector<SqlRow> Query(const std::string& sql, const std::vector<SqlParam>& params = {}) = 0;
  virtual void Begin() = 0;
  virtual void Commit() = 0;  // durable when it returns
  virtual void Rollback() = 0;
  virtual const char* Kind() const = 0;  // "sqlite" or "postgres"
  // Statements run now and on every new connection this one opens after a loss (session settings).
  virtual void SetSessionSql(const std::string& sql) { Execute(sql); }
};

// Throws SqlError when the database cannot be opened. `readOnly` opens a second connection for the
// dashboard's reads.
std::unique_ptr<SqlDb> OpenSqlite(const std::string& path, bool readOnly);
std::unique_ptr<SqlDb> OpenPostgres(const std::string& uri);

}  // namespace backend
