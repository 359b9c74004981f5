#include <pqxx/pqxx>

#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>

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

// Bounds on the network under every connection, unless the URI sets its own: connecting gives up
// after 5 s, and a peer that vanished without closing (a lost host, a cut link) is noticed within
// about 30 s instead of the system's hours, whether the connection is idle or waits for an answer.
std::string WithNetworkBounds(std::string uri) {
  const bool isUri = uri.rfind("postgresql://", 0) == 0 || uri.rfind("postgres://", 0) == 0;
  for (const char* param : {"connect_timeout=5", "keepalives=1", "keepalives_idle=10", "keepalives_interval=5",
                            "keepalives_count=3", "tcp_user_timeout=30000"}) {
    std::string key(param, std::strchr(param, '=') + 1);
    if (uri.find(key) != std::string::npos) continue;
    uri += isUri ? (uri.find('?') == std::string::npos ? "?" : "&") : " ";
    uri += param;
  }
  return uri;
}

// A connection's fault rather than the statement's: the same statements may succeed on a new
// connection or in a new transaction.
bool ConnectionLost(const std::exception& e) {
  return dynamic_cast<const pqxx::broken_connection*>(&e) || dynamic_cast<const pqxx::in_doubt_error*>(&e) ||
         dynamic_cast<const pqxx::transaction_rollback*>(&e);
}

class PostgresDb final : public SqlDb {
 public:
  explicit PostgresDb(const std::string& uri) : uri_(WithNetworkBounds(uri)) { Connect(); }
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
      const std::string* name = work_ ? Prepared(sql) : nullptr;
      pqxx::result r = name ? t.exec_prepared(*name, pqxx::prepare::make_dynamic_params(texts))
                            : t.exec_params(sql, pqxx::prepare::make_dynamic_params(texts));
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
      throw SqlError(e.what(), true);
    }
  }
  void Commit() override {
    if (!work_) return;
    try {
      work_->commit();
      work_.reset();
    } catch (const std::exception& e) {
      work_.reset();
      if (dynamic_cast<const pqxx::broken_connection*>(&e)) conn_.reset();
      throw SqlError(e.what(), true);
    }
  }
  void Rollback() override {
    if (!work_) return;
    try {
      work_->abort();
    } catch (...) {
    }
    work_.reset();
    if (dropAtRollback_) conn_.reset();
    dropAtRollback_ = false;
  }
  const char* Kind() const override { return "postgres"; }
  void SetSessionSql(const std::string& sql) override {
    sessionSql_ = sql;
    Execute(sql);
  }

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
      // Inside a transaction the connection is dropped at its rollback (the transaction holds it).
      if (work_ && dynamic_cast<const pqxx::broken_connection*>(&e)) dropAtRollback_ = true;
      throw SqlError(e.what(), ConnectionLost(e));
    }
  }

  // A statement the writer's transactions run again and again is prepared on its connection once:
  // the server then neither parses nor plans it for each report. Only short texts seen before
  // (a batch's many-row upserts vary in length), and a bounded number of them.
  const std::string* Prepared(const std::string& sql) {
    auto it = prepared_.find(sql);
    if (it != prepared_.end()) return &it->second;
    if (sql.size() > 2000 || prepared_.size() >= 256) return nullptr;
    if (seen_.size() >= 1024) seen_.clear();
    if (seen_.emplace(sql, 0).first->second++ == 0) return nullptr;
    std::string name = "s" + std::to_string(prepared_.size());
    conn_->prepare(name, sql);
    return &prepared_.emplace(sql, std::move(name)).first->second;
  }

  void Connect() {
    prepared_.clear();  // prepared statements belong to their connection
    seen_.clear();
    try {
      conn_.emplace(uri_);
      if (!sessionSql_.empty()) pqxx::nontransaction(*conn_).exec(sessionSql_);
    } catch (const std::exception& e) {
      conn_.reset();
      // libpq's messages name the host and the user, never the password.
      throw SqlError(std::string("cannot connect to PostgreSQL: ") + e.what(), true);
    }
  }
  // After the server restarted or dropped us, the next statement opens a new connection.
  void Reconnect() {
    if (!conn_ || !conn_->is_open()) Connect();
  }

  std::string uri_, sessionSql_;
  std::optional<pqxx::connection> conn_;
  std::optional<pqxx::work> work_;
  std::unordered_map<std::string, std::string> prepared_;  // text -> name
  std::unordered_map<std::string, int> seen_;
  bool dropAtRollback_ = false;
};

}  // namespace

std::unique_ptr<SqlDb> OpenPostgres(const std::string& uri) { return std::make_unique<PostgresDb>(uri); }

}  // namespace backend
