#include <pqxx/pqxx>

#include <optional>
#include <string>

#include "server/store/SqlDb.h"

namespace backend {

namespace {

std::string ToText(const SqlParam& p) {
  if (const auto* v = std::get_if<int64_t>(&p)) return std::to_string(*v);
  if (const auto* d = std::get_if<double>(&p)) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", *d);
    return buf;
  }
  return std::get<std::string>(p);
}

class PostgresDb final : public SqlDb {
 public:
  explicit PostgresDb(const std::string& uri) : uri_(uri) { Connect(); }
  ~PostgresDb() override {
    work_.reset();
  }

  void Execute(const std::string& sql) override {
    Run([&](pqxx::transaction_base& t) {
      t.exec(sql);
      return std::vector<SqlRow>{};
    });
  }

  std::vector<SqlRow> Query(const std::string& sql, const std::vector<SqlParam>& params) override {
    return Run([&](pqxx::transaction_base& t) {
      std::vector<std::string> texts;
      texts.reserve(params.size());
      for (const auto& p : params) texts.push_back(ToText(p));
      pqxx::result r = t.exec_params(sql, pqxx::prepare::make_dynamic_params(texts));
      std::vector<SqlRow> rows;
      rows.reserve(r.size());
      for (const auto& row : r) {
        SqlRow out;
        out.reserve(row.size());
        for (const auto& f : row) out.emplace_back(f.is_null() ? "" : f.c_str());
        rows.push_back(std::move(out));
      }
      return rows;
    });
  }

  void Begin() override {
    Reconnect();
    try {
      work_.emplace(*conn_);
    } catch (const std::exception& e) {
      work_.reset();
      conn_.reset();  // the next Begin opens a new connection
      throw SqlError(e.what());
    }
  }
  void Commit() override {
    if (!work_) return;
    try {
      work_->commit();
      work_.reset();
    } catch (const std::exception& e) {
      work_.reset();
      throw SqlError(e.what());
    }
  }
  void Rollback() override {
    if (!work_) return;
    try {
      work_->abort();
    } catch (...) {
    }
    work_.reset();
  }
  const char* Kind() const override { return "postgres"; }

 private:
  template <class F>
  std::vector<SqlRow> Run(F&& f) {
    try {
      if (work_) return f(*work_);
      // Outside a transaction a statement on a connection the server dropped is tried once more
      // on a new one (the server restarted, or a proxy closed an idle connection).
      for (int attempt = 0;; ++attempt) {
        Reconnect();
        try {
          pqxx::work w(*conn_);
          auto rows = f(w);
          w.commit();
          return rows;
        } catch (const pqxx::broken_connection&) {
          conn_.reset();
          if (attempt >= 1) throw;
        }
      }
    } catch (const SqlError&) {
      throw;
    } catch (const std::exception& e) {
      throw SqlError(e.what());
    }
  }

  void Connect() {
    try {
      conn_.emplace(uri_);
    } catch (const std::exception& e) {
      conn_.reset();
      // libpq's messages name the host and the user, never the password.
      throw SqlError(std::string("cannot connect to PostgreSQL: ") + e.what());
    }
  }
  // After the server restarted or dropped us, the next statement opens a new connection.
  void Reconnect() {
    if (!conn_ || !conn_->is_open()) Connect();
  }

  std::string uri_;
  std::optional<pqxx::connection> conn_;
  std::optional<pqxx::work> work_;
};

}  // namespace

std::unique_ptr<SqlDb> OpenPostgres(const std::string& uri) { return std::make_unique<PostgresDb>(uri); }

}  // namespace backend
