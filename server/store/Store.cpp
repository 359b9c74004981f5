#include "server/store/Store.h"

#include "server/service/Log.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <ctime>
#include <future>
#include <optional>
#include <set>
#include <map>

namespace backend {

const char* const Store::kSchema[] = {
    "CREATE TABLE IF NOT EXISTS reports ("
    " app_id TEXT NOT NULL, device_key TEXT NOT NULL, order_no BIGINT NOT NULL, kind TEXT NOT NULL,"
    " user_id TEXT NOT NULL, received_at BIGINT NOT NULL, created_at BIGINT NOT NULL, day TEXT NOT NULL,"
    " session_id BIGINT NOT NULL, type TEXT NOT NULL, level TEXT NOT NULL, try_count BIGINT NOT NULL,"
    " duration DOUBLE PRECISION NOT NULL, detail TEXT NOT NULL, value DOUBLE PRECISION NOT NULL,"
    " body TEXT NOT NULL, PRIMARY KEY (app_id, device_key, order_no))",
    "CREATE INDEX IF NOT EXISTS reports_by_kind ON reports (app_id, kind, day)",
    // The dashboard reads counters kept at write (see Summaries), no longer these two indexes of an
    // older database: each cost every write an update.
    "DROP INDEX IF EXISTS reports_levels",
    "DROP INDEX IF EXISTS reports_by_type",
    "CREATE TABLE IF NOT EXISTS devices ("
    " app_id TEXT NOT NULL, idfv TEXT NOT NULL, user_id TEXT NOT NULL UNIQUE, country_code TEXT NOT NULL,"
    " first_order BIGINT NOT NULL, first_seen BIGINT NOT NULL, PRIMARY KEY (app_id, idfv))",
    "CREATE TABLE IF NOT EXISTS ab_assignments ("
    " app_id TEXT NOT NULL, device_key TEXT NOT NULL, test_id TEXT NOT NULL, variant TEXT NOT NULL,"
    " assigned_order BIGINT NOT NULL, assigned_at BIGINT NOT NULL, PRIMARY KEY (app_id, device_key, test_id))",
    // What the dashboard counts players and sessions by, kept with every write: the days a player
    // was active (day numbers: days since 1970-01-01), each player's first day, and each session
    // with whether its session report came.
    "CREATE TABLE IF NOT EXISTS activity ("
    " app_id TEXT NOT NULL, device_key TEXT NOT NULL, day_no BIGINT NOT NULL, PRIMARY KEY (app_id, device_key, day_no))",
    "CREATE INDEX IF NOT EXISTS activity_by_day ON activity (app_id, day_no, device_key)",
    "CREATE TABLE IF NOT EXISTS players ("
    " app_id TEXT NOT NULL, device_key TEXT NOT NULL, first_day BIGINT NOT NULL, PRIMARY KEY (app_id, device_key))",
    "CREATE INDEX IF NOT EXISTS players_by_day ON players (app_id, first_day)",
    "CREATE TABLE IF NOT EXISTS sessions ("
    " app_id TEXT NOT NULL, device_key TEXT NOT NULL, session_id BIGINT NOT NULL, day_no BIGINT NOT NULL,"
    " ended BIGINT NOT NULL, PRIMARY KEY (app_id, device_key, session_id))",
    "CREATE INDEX IF NOT EXISTS sessions_by_day ON sessions (app_id, day_no)",
    "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
    nullptr,
};

namespace {

// The level funnel's per-player tables, kept with every level report: per player, level and day
// the tries; per day the furthest numbered level a player reported. SQLite keeps them in their
// key's order (the funnel reads them in that order).
const char* const kLevelSchema[] = {
    "CREATE TABLE IF NOT EXISTS level_players ("
    " app_id TEXT NOT NULL, level TEXT NOT NULL, device_key TEXT NOT NULL, day_no BIGINT NOT NULL,"
    " starts BIGINT NOT NULL, completes BIGINT NOT NULL, fails BIGINT NOT NULL, win_tries BIGINT NOT NULL,"
    " PRIMARY KEY (app_id, level, device_key, day_no))",
    "CREATE TABLE IF NOT EXISTS level_tops ("
    " app_id TEXT NOT NULL, device_key TEXT NOT NULL, day_no BIGINT NOT NULL, top BIGINT NOT NULL,"
    " PRIMARY KEY (app_id, device_key, day_no))",
    nullptr,
};

// Days since 1970-01-01 of a "YYYY-MM-DD" text, in SQL of either database.
std::string DayNoSql(const char* kind, const char* column) {
  return std::string(kind) == "postgres" ? std::string("(CAST(") + column + " AS DATE) - DATE '1970-01-01')"
                                         : std::string("CAST(julianday(") + column + ") - 2440587.5 AS BIGINT)";
}

void AddColumn(SqlDb& db, const char* table, const char* column, const char* declaration) {
  try {
    db.Query(std::string("SELECT ") + column + " FROM " + table + " LIMIT 1");
  } catch (const SqlError&) {
    db.Execute(std::string("ALTER TABLE ") + table + " ADD COLUMN " + column + " " + declaration);
  }
}

// The level as a number when it is one (up to 15 digits), else NULL.
std::string LevelNumberSql(const char* kind) {
  return std::string(kind) == "postgres" ? "CASE WHEN level ~ '^[0-9]{1,15}$' THEN CAST(level AS BIGINT) END"
                                         : "CASE WHEN level <> '' AND length(level) <= 15 AND level NOT GLOB '*[^0-9]*'"
                                           " THEN CAST(level AS INTEGER) END";
}

void FillLevelTables(SqlDb& db, const std::string& day) {
  if (!db.Query("SELECT value FROM meta WHERE key = 'levels'").empty()) return;
  db.Begin();
  try {
    db.Query("INSERT INTO level_players (app_id, level, device_key, day_no, starts, completes, fails, win_tries)"
             " SELECT app_id, level, device_key, " + day + ", SUM(CASE WHEN type = 'start' THEN 1 ELSE 0 END),"
             " SUM(CASE WHEN type = 'complete' THEN 1 ELSE 0 END), SUM(CASE WHEN type = 'fail' THEN 1 ELSE 0 END),"
             " SUM(CASE WHEN type = 'complete' THEN try_count ELSE 0 END) FROM reports WHERE kind = 'PROGRESSION'"
             " GROUP BY app_id, level, device_key, " + day + " ON CONFLICT DO NOTHING");
    db.Query("INSERT INTO level_tops (app_id, device_key, day_no, top) SELECT app_id, device_key, " + day + ", MAX(" +
             LevelNumberSql(db.Kind()) + ") FROM reports WHERE kind = 'PROGRESSION' AND " + LevelNumberSql(db.Kind()) +
             " IS NOT NULL GROUP BY app_id, device_key, " + day + " ON CONFLICT DO NOTHING");
    db.Query("INSERT INTO meta (key, value) VALUES ('levels', '1') ON CONFLICT DO NOTHING");
    db.Commit();
  } catch (...) {
    db.Rollback();
    throw;
  }
}

void FillRollups(SqlDb& db, const std::string& day);

void CreateSchema(SqlDb& db) {
  // Several backends may start together on one PostgreSQL database; a lost race on CREATE is
  // harmless, so the schema is tried again once.
  for (int attempt = 0;; ++attempt) {
    try {
      for (const char* const* s = Store::kSchema; *s; ++s) db.Execute(*s);
      for (const char* const* s = kLevelSchema; *s; ++s)
        db.Execute(std::string(*s) + (std::string(db.Kind()) == "postgres" ? "" : " WITHOUT ROWID"));
      AddColumn(db, "reports", "app_version", "TEXT NOT NULL DEFAULT ''");
      // What the counters need of the per-player rows: how many reports a player's level and day
      // has had (a row of an older database stands for at least one), and what a player has done
      // once (filled from the reports with the counters).
      AddColumn(db, "level_players", "reports", "BIGINT NOT NULL DEFAULT 1");
      for (const char* c : {"tutorial_started", "tutorial_completed", "won"})
        AddColumn(db, "players", c, "BIGINT NOT NULL DEFAULT 0");
      Summaries::CreateSchema(db);
      // The frame-rate table reads only this, and it holds only monitoring reports. An older
      // database's index of them held the error messages too, and PostgreSQL refuses to index a
      // text over a third of a page: a report with a long message could not be stored.
      db.Execute("DROP INDEX IF EXISTS reports_monitoring");
      db.Execute("CREATE INDEX IF NOT EXISTS reports_fps ON reports (app_id, type, day, level, value) WHERE kind = 'MONITORING'");
      break;
    } catch (const SqlError&) {
      if (attempt >= 2) throw;
    }
  }
  // A database written before the dashboard's tables existed: they are filled from the reports
  // once (again harmlessly when two instances do it at once).
  const std::string day = DayNoSql(db.Kind(), "day");
  FillLevelTables(db, day);
  FillRollups(db, day);
  Summaries::FillOnce(db, day);
}

void FillRollups(SqlDb& db, const std::string& day) {
  if (!db.Query("SELECT value FROM meta WHERE key = 'rollups'").empty()) return;
  db.Begin();
  try {
    db.Query("INSERT INTO activity (app_id, device_key, day_no) SELECT DISTINCT app_id, device_key, " + day +
             " FROM reports WHERE 1 = 1 ON CONFLICT DO NOTHING");
    db.Query("INSERT INTO players (app_id, device_key, first_day) SELECT app_id, device_key, MIN(day_no)"
             " FROM activity GROUP BY app_id, device_key ON CONFLICT DO NOTHING");
    db.Query("INSERT INTO sessions (app_id, device_key, session_id, day_no, ended) SELECT app_id, device_key,"
             " session_id, MIN(" + day + "), MAX(CASE WHEN kind = 'SESSION' THEN 1 ELSE 0 END) FROM reports"
             " WHERE session_id > 0 GROUP BY app_id, device_key, session_id ON CONFLICT DO NOTHING");
    db.Query("INSERT INTO meta (key, value) VALUES ('rollups', '1') ON CONFLICT DO NOTHING");
    db.Commit();
  } catch (...) {
    db.Rollback();
    throw;
  }
}

// Cells arrive as text; one that is empty, not a number or out of range counts as 0.
int64_t ToInt(const std::string& s) {
  try {
    return std::stoll(s);
  } catch (...) {
    return 0;
  }
}

}  // namespace

// Whole seconds decide the day: 86399999 ms becomes 86399 s and gives 1970-01-01, while 86400000
// ms gives 1970-01-02.
std::string UtcDay(int64_t ms) {
  std::time_t t = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", (tm.tm_year + 1900) % 10000, tm.tm_mon + 1, tm.tm_mday);
  return buf;
}

int64_t DayNumber(std::string_view day) {
  int y = 0, m = 0, d = 0;
  if (day.size() != 10 || std::sscanf(std::string(day).c_str(), "%4d-%2d-%2d", &y, &m, &d) != 3) return 0;
  // Days from civil (proleptic Gregorian).
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return int64_t(era) * 146097 + doe - 719468;
}

std::string DayText(int64_t dayNo) { return UtcDay(dayNo * 86400000); }

std::unique_ptr<Store> Store::OpenSqlite(const std::string& path, StoreOptions options) {
  auto writer = backend::OpenSqlite(path, false);
  CreateSchema(*writer);
  std::vector<std::unique_ptr<SqlDb>> readers;
  for (std::size_t i = 0; i < std::max<std::size_t>(1, options.readers); ++i) readers.push_back(backend::OpenSqlite(path, true));
  return std::unique_ptr<Store>(new Store(std::move(writer), std::move(readers), options));
}

std::string PostgresWriterSession(const StoreOptions& options) {
  const auto statementMs = std::max<int64_t>(1, options.statementTimeout.count());
  return "SET statement_timeout = " + std::to_string(statementMs) +
         "; SET idle_in_transaction_session_timeout = " + std::to_string(3 * statementMs);
}

std::unique_ptr<Store> Store::OpenPostgres(const std::string& uri, StoreOptions options) {
  auto writer = backend::OpenPostgres(uri);
  CreateSchema(*writer);  // unbounded: filling the tables of an old database may take minutes
  writer->SetSessionSql(PostgresWriterSession(options));
  std::vector<std::unique_ptr<SqlDb>> readers;
  for (std::size_t i = 0; i < std::max<std::size_t>(1, options.readers); ++i) readers.push_back(backend::OpenPostgres(uri));
  return std::unique_ptr<Store>(new Store(std::move(writer), std::move(readers), options));
}

Store::Store(std::unique_ptr<SqlDb> writer, std::vector<std::unique_ptr<SqlDb>> readers, StoreOptions options)
    : writer_(std::move(writer)), kind_(writer_->Kind()), options_(options), readers_(std::move(readers)) {
  if (options_.maxBatch == 0) options_.maxBatch = 1;
  notifier_ = std::thread([this] { NotifierLoop(); });
  thread_ = std::thread([this] { WriterLoop(); });
}

// The writer is stopped and joined first, so its last batches have reached the notifier's list
// before the notifier is told to stop. The other order could leave callers waiting on their
// futures.
Store::~Store() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
  {
    std::lock_guard<std::mutex> lock(notifyMutex_);
    notifyStopping_ = true;
  }
  notifyWake_.notify_all();
  notifier_.join();
}

WriteResult Store::Write(WriteOp op) {
  std::promise<WriteResult> promise;
  std::future<WriteResult> f = promise.get_future();
  WriteAsync(std::move(op), [&promise](WriteResult r) { promise.set_value(std::move(r)); });
  return f.get();
}

void Store::WriteAsync(WriteOp op, std::function<void(WriteResult)> done) {
  auto waiter = std::make_shared<Waiter>();
  waiter->done = std::move(done);
  waiter->deadline = Clock::now() + options_.commitTimeout;
  bool queued = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!stopping_) {
      queue_.push_back(Pending{std::move(op), waiter});
      queued = true;
    }
  }
  if (!queued) {
    WriteResult r;
    r.error = "the store is closing";
    waiter->done(std::move(r));
    return;
  }
  bool first = false;
  {
    std::lock_guard<std::mutex> lock(notifyMutex_);
    first = waiting_.empty();
    waiting_.push_back(waiter);
  }
  // Otherwise the notifier already waits for an earlier deadline than this one.
  if (first) notifyWake_.notify_one();
  wake_.notify_one();
}

std::vector<SqlRow> Store::Read(const std::string& sql, const std::vector<SqlParam>& params) {
  // One of the reader connections, as soon as one is free; given back however the query ends.
  std::unique_ptr<SqlDb> reader;
  {
    std::unique_lock<std::mutex> lock(readMutex_);
    readFree_.wait(lock, [this] { return !readers_.empty(); });
    reader = std::move(readers_.back());
    readers_.pop_back();
  }
  struct GiveBack {
    Store& store;
    std::unique_ptr<SqlDb>& reader;
    ~GiveBack() {
      {
        std::lock_guard<std::mutex> lock(store.readMutex_);
        store.readers_.push_back(std::move(reader));
      }
      store.readFree_.notify_one();
    }
  } giveBack{*this, reader};
  auto t0 = std::chrono::steady_clock::now();
  auto rows = reader->Query(sql, params);
  // A dashboard query that takes long is worth knowing about (and which one it was).
  static const long slowMs = [] {
    const char* v = std::getenv("SHELFSORT_SLOW_QUERY_MS");
    return v && *v ? std::atol(v) : 1000L;
  }();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
  if (ms >= slowMs)
    std::fprintf(stderr, "warning: a %s query took %lld ms: %.160s\n", kind_, static_cast<long long>(ms), sql.c_str());
  return rows;
}

uint64_t Store::Batches() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return batches_;
}

uint64_t Store::Writes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return writes_;
}

namespace {

constexpr std::size_t kReportColumns = 17;

std::string ReportInsertSql(std::size_t rows) {
  std::string sql =
      "INSERT INTO reports (app_id, device_key, order_no, kind, user_id, received_at, created_at, day,"
      " session_id, type, level, try_count, duration, detail, value, body, app_version) VALUES ";
  for (std::size_t r = 0; r < rows; ++r) {
    sql += r ? ", (" : "(";
    for (std::size_t i = 0; i < kReportColumns; ++i)
      sql += (i ? ", $" : "$") + std::to_string(r * kReportColumns + i + 1);
    sql += ")";
  }
  return sql + " ON CONFLICT DO NOTHING RETURNING app_id, device_key, order_no";
}

void AddReportParams(const Report& rep, std::vector<SqlParam>& params) {
  params.insert(params.end(), {rep.app_id, rep.device_key, rep.order_no, rep.kind, rep.user_id, rep.received_at,
                               rep.created_at, rep.day, rep.session_id, rep.type, rep.level, rep.try_count,
                               rep.duration, rep.detail, rep.value, rep.body, rep.app_version});
}

std::string ReportKey(const std::string& app, const std::string& device, int64_t order) {
  return std::to_string(app.size()) + ':' + app + std::to_string(device.size()) + ':' + device + std::to_string(order);
}

}  // namespace

// One round trip for the batch's reports instead of one each. Only plain reports (a first contact
// needs its device's row first), and none of a device that has another kind in the batch: a new
// A/B assignment counts the device's reports stored before it, so those must come in order. Within the statement the first of two equal
// reports is stored and the second skipped, as one after the other would be.
std::vector<std::optional<bool>> Store::InsertReports(const std::vector<Pending>& batch,
                                                      const std::vector<std::size_t>& left, std::size_t n) {
  std::vector<std::optional<bool>> stored(n);
  if (std::string(kind_) != "postgres" || n < 2) return stored;
  std::set<std::string> others;  // devices
  for (std::size_t k = 0; k < n; ++k) {
    const WriteOp& op = batch[left[k]].op;
    if (op.extra != WriteOp::Extra::None) others.insert(ReportKey(op.report.app_id, op.report.device_key, 0));
  }
  std::map<std::string, std::size_t> first;  // key -> position of its first report
  std::vector<SqlParam> params;
  std::size_t rows = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const Report& rep = batch[left[k]].op.report;
    if (batch[left[k]].op.extra != WriteOp::Extra::None) continue;
    if (others.count(ReportKey(rep.app_id, rep.device_key, 0))) continue;
    std::string key = ReportKey(rep.app_id, rep.device_key, rep.order_no);
    stored[k] = false;
    first.emplace(std::move(key), k);
    AddReportParams(rep, params);
    ++rows;
  }
  if (rows == 0) return stored;
  for (const auto& row : writer_->Query(ReportInsertSql(rows), params)) {
    auto it = first.find(ReportKey(row[0], row[1], ToInt(row[2])));
    // (A key the database gives back otherwise than it was sent: each report by itself tells.)
    if (it == first.end()) throw SqlError("a stored report was not recognised");
    stored[it->second] = true;
  }
  return stored;
}

WriteResult Store::Apply(WriteOp& op, const std::optional<bool>& stored) {
  WriteResult r;
  Report& rep = op.report;
  if (op.extra == WriteOp::Extra::User) {
    writer_->Query(
        "INSERT INTO devices (app_id, idfv, user_id, country_code, first_order, first_seen)"
        " VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT DO NOTHING",
        {rep.app_id, op.idfv, op.newUserId, op.country, rep.order_no, rep.received_at});
    auto rows = writer_->Query(
        "SELECT user_id, country_code, first_order FROM devices WHERE app_id = $1 AND idfv = $2",
        {rep.app_id, op.idfv});
    if (rows.empty()) throw SqlError("a new device could not be stored");
    r.userId = rows[0][0];
    r.country = rows[0][1];
    // A retried first contact is still the first one.
    r.firstOpen = ToInt(rows[0][2]) == rep.order_no;
    rep.user_id = r.userId;
  }
  std::string assignedTest;
  if (op.extra == WriteOp::Extra::Init && !op.abTest.empty()) {
    if (!writer_->Query(
        "INSERT INTO ab_assignments (app_id, device_key, test_id, variant, assigned_order, assigned_at)"
        " VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT DO NOTHING RETURNING variant",
        {rep.app_id, rep.device_key, op.abTest, op.newVariant, rep.order_no, rep.received_at}).empty())
      assignedTest = op.abTest;
    auto rows = writer_->Query(
        "SELECT variant, assigned_order FROM ab_assignments WHERE app_id = $1 AND device_key = $2 AND test_id = $3",
        {rep.app_id, rep.device_key, op.abTest});
    if (rows.empty()) throw SqlError("an A/B assignment could not be stored");
    r.variant = rows[0][0];
    r.newAssignment = ToInt(rows[0][1]) == rep.order_no;
  }
  if (stored) {
    r.duplicate = !*stored;
  } else {
    std::vector<SqlParam> params;
    AddReportParams(rep, params);
    r.duplicate = writer_->Query(ReportInsertSql(1), params).empty();
  }
  summaries_.Add(*writer_, rep, !r.duplicate, assignedTest, r.variant);
  r.ok = true;
  return r;
}

void Store::WriterLoop() {
  for (;;) {
    std::vector<Pending> batch;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, and everything before was written
      while (!queue_.empty() && batch.size() < options_.maxBatch) {
        // One answered as failed already is left to its sender's retry.
        if (!queue_.front().waiter->expired) batch.push_back(std::move(queue_.front()));
        queue_.pop_front();
      }
    }
    if (batch.empty()) continue;
    std::vector<WriteResult> results(batch.size());
    const auto t0 = Clock::now();
    WriteBatch(batch, results);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
    if (ms >= 1000)
      Log(LogLevel::Warning, "writing " + std::to_string(batch.size()) + " reports to " + kind_ + " took " +
                                 std::to_string(ms) + " ms");
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++batches_;
      writes_ += batch.size();
    }
    // Waking a hundred waiting threads takes about as long as a commit on a busy machine; another
    // thread does it while this one starts on the next batch.
    Committed c;
    c.waiters.reserve(batch.size());
    for (auto& p : batch) c.waiters.push_back(std::move(p.waiter));
    c.results = std::move(results);
    {
      std::lock_guard<std::mutex> lock(notifyMutex_);
      notify_.push_back(std::move(c));
    }
    notifyWake_.notify_one();
  }
}

// One transaction for the batch when it can be. A statement that fails takes only its own write
// out, and the others are tried again without it; a lost connection or a deadlock has the batch
// tried again (on a new connection), and after two such losses in a row one write per
// transaction. Bounded in time: what is left after commitTimeout fails (it has been answered so).
void Store::WriteBatch(std::vector<Pending>& batch, std::vector<WriteResult>& results) {
  const auto start = Clock::now();
  std::vector<std::size_t> left(batch.size());
  for (std::size_t i = 0; i < left.size(); ++i) left[i] = i;
  int losses = 0;
  bool together = true;  // the reports inserted by one statement, until that statement is refused
  auto fail = [&](std::size_t i, const char* why) {
    results[i] = WriteResult{};
    results[i].error = why;
  };
  while (!left.empty()) {
    const std::size_t n = losses >= 2 ? 1 : left.size();
    constexpr std::size_t kNone = static_cast<std::size_t>(-1), kTogether = kNone - 1;
    std::size_t at = kNone;  // the write being applied, as a position in `left`
    try {
      writer_->Begin();
      std::vector<std::optional<bool>> stored(n);
      if (together) {
        at = kTogether;
        stored = InsertReports(batch, left, n);
      }
      for (std::size_t k = 0; k < n; ++k) {
        at = k;
        results[left[k]] = Apply(batch[left[k]].op, stored[k]);
      }
      at = kNone;
      summaries_.Flush(*writer_);
      writer_->Commit();
      summaries_.Committed();
      left.erase(left.begin(), left.begin() + static_cast<std::ptrdiff_t>(n));
      if (n == 1 && losses > 2) losses = 2;
    } catch (const std::exception& e) {
      summaries_.Clear();
      writer_->Rollback();
      const auto* sql = dynamic_cast<const SqlError*>(&e);
      const bool lost = at == kNone || (sql && sql->lost);
      if (Clock::now() - start > options_.commitTimeout || (lost && ++losses > 5)) {
        for (std::size_t i : left) fail(i, e.what());
        return;
      }
      if (lost)
        Log(LogLevel::Warning, "writing " + std::to_string(left.size()) + " reports to " + kind_ +
                                   " failed, tried again: " + e.what());
      if (!lost && at == kTogether) {
        together = false;  // which report was refused: each one by itself tells
      } else if (!lost) {
        fail(left[at], e.what());
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(at));
      }
    }
  }
}

void Store::NotifierLoop() {
  for (;;) {
    std::vector<Committed> work;  // allocates nothing while it waits
    std::vector<std::shared_ptr<Waiter>> expired;
    std::size_t late = 0;
    {
      std::unique_lock<std::mutex> lock(notifyMutex_);
      for (;;) {
        while (!waiting_.empty() && waiting_.front()->answered) waiting_.pop_front();
        if (!notify_.empty()) break;
        if (waiting_.empty()) {
          if (notifyStopping_) return;
          notifyWake_.wait(lock);
          continue;
        }
        const auto now = Clock::now();
        while (!waiting_.empty() && waiting_.front()->deadline <= now) {
          auto& w = waiting_.front();
          if (!w->answered) {
            w->answered = true;
            w->expired = true;
            expired.push_back(std::move(w));
          }
          waiting_.pop_front();
        }
        if (!expired.empty()) break;
        notifyWake_.wait_until(lock, waiting_.front()->deadline);
      }
      work.swap(notify_);
      for (auto& c : work)
        for (std::size_t i = 0; i < c.waiters.size(); ++i) {
          auto& w = c.waiters[i];
          if (w->answered) {
            w.reset();  // answered by its deadline; if it was committed, its sender's retry is a duplicate
            late += c.results[i].ok;
          } else {
            w->answered = true;
          }
        }
    }
    if (!expired.empty()) {
      timedOut_ += expired.size();
      Log(LogLevel::Warning, std::to_string(expired.size()) + " reports not committed within " +
                                 std::to_string(options_.commitTimeout.count()) + " ms were answered as failed");
      {
        // Those not begun are not written: their senders retry.
        std::lock_guard<std::mutex> lock(mutex_);
        while (!queue_.empty() && queue_.front().waiter->expired) queue_.pop_front();
      }
      for (auto& w : expired) {
        WriteResult r;
        r.error = "not committed within " + std::to_string(options_.commitTimeout.count()) + " ms";
        r.timedOut = true;
        w->done(std::move(r));
      }
    }
    if (late)
      Log(LogLevel::Warning, std::to_string(late) + " reports answered as failed were committed after all");
    for (auto& c : work)
      for (std::size_t i = 0; i < c.waiters.size(); ++i)
        if (c.waiters[i]) c.waiters[i]->done(std::move(c.results[i]));
  }
}

}  // namespace backend
