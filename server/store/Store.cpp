#include "server/store/Store.h"

#include <ctime>
#include <future>

namespace backend {

const char* const Store::kSchema[] = {
    "CREATE TABLE IF NOT EXISTS reports ("
    " app_id TEXT NOT NULL, device_key TEXT NOT NULL, order_no BIGINT NOT NULL, kind TEXT NOT NULL,"
    " user_id TEXT NOT NULL, received_at BIGINT NOT NULL, created_at BIGINT NOT NULL, day TEXT NOT NULL,"
    " session_id BIGINT NOT NULL, type TEXT NOT NULL, level TEXT NOT NULL, try_count BIGINT NOT NULL,"
    " duration DOUBLE PRECISION NOT NULL, detail TEXT NOT NULL, value DOUBLE PRECISION NOT NULL,"
    " body TEXT NOT NULL, PRIMARY KEY (app_id, device_key, order_no))",
    "CREATE INDEX IF NOT EXISTS reports_by_kind ON reports (app_id, kind, day)",
    "CREATE TABLE IF NOT EXISTS devices ("
    " app_id TEXT NOT NULL, idfv TEXT NOT NULL, user_id TEXT NOT NULL UNIQUE, country_code TEXT NOT NULL,"
    " first_order BIGINT NOT NULL, first_seen BIGINT NOT NULL, PRIMARY KEY (app_id, idfv))",
    "CREATE TABLE IF NOT EXISTS ab_assignments ("
    " app_id TEXT NOT NULL, device_key TEXT NOT NULL, test_id TEXT NOT NULL, variant TEXT NOT NULL,"
    " assigned_order BIGINT NOT NULL, assigned_at BIGINT NOT NULL, PRIMARY KEY (app_id, device_key, test_id))",
    nullptr,
};

namespace {

void CreateSchema(SqlDb& db) {
  // Several backends may start together on one PostgreSQL database; a lost race on CREATE is
  // harmless, so the schema is tried again once.
  for (int attempt = 0;; ++attempt) {
    try {
      for (const char* const* s = Store::kSchema; *s; ++s) db.Execute(*s);
      return;
    } catch (const SqlError&) {
      if (attempt >= 2) throw;
    }
  }
}

int64_t ToInt(const std::string& s) {
  try {
    return std::stoll(s);
  } catch (...) {
    return 0;
  }
}

}  // namespace

std::string UtcDay(int64_t ms) {
  std::time_t t = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", (tm.tm_year + 1900) % 10000, tm.tm_mon + 1, tm.tm_mday);
  return buf;
}

std::unique_ptr<Store> Store::OpenSqlite(const std::string& path, StoreOptions options) {
  auto writer = backend::OpenSqlite(path, false);
  CreateSchema(*writer);
  auto reader = backend::OpenSqlite(path, true);
  return std::unique_ptr<Store>(new Store(std::move(writer), std::move(reader), options));
}

std::unique_ptr<Store> Store::OpenPostgres(const std::string& uri, StoreOptions options) {
  auto writer = backend::OpenPostgres(uri);
  CreateSchema(*writer);
  auto reader = backend::OpenPostgres(uri);
  return std::unique_ptr<Store>(new Store(std::move(writer), std::move(reader), options));
}

Store::Store(std::unique_ptr<SqlDb> writer, std::unique_ptr<SqlDb> reader, StoreOptions options)
    : writer_(std::move(writer)), reader_(std::move(reader)), kind_(writer_->Kind()), options_(options) {
  if (options_.maxBatch == 0) options_.maxBatch = 1;
  notifier_ = std::thread([this] { NotifierLoop(); });
  thread_ = std::thread([this] { WriterLoop(); });
}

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
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!stopping_) {
      queue_.push_back(Pending{std::move(op), std::move(done)});
      done = nullptr;
    }
  }
  if (done) {
    WriteResult r;
    r.error = "the store is closing";
    done(std::move(r));
    return;
  }
  wake_.notify_one();
}

std::vector<SqlRow> Store::Read(const std::string& sql, const std::vector<SqlParam>& params) {
  std::lock_guard<std::mutex> lock(readMutex_);
  return reader_->Query(sql, params);
}

uint64_t Store::Batches() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return batches_;
}

uint64_t Store::Writes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return writes_;
}

WriteResult Store::Apply(WriteOp& op) {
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
  if (op.extra == WriteOp::Extra::Init && !op.abTest.empty()) {
    writer_->Query(
        "INSERT INTO ab_assignments (app_id, device_key, test_id, variant, assigned_order, assigned_at)"
        " VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT DO NOTHING",
        {rep.app_id, rep.device_key, op.abTest, op.newVariant, rep.order_no, rep.received_at});
    auto rows = writer_->Query(
        "SELECT variant, assigned_order FROM ab_assignments WHERE app_id = $1 AND device_key = $2 AND test_id = $3",
        {rep.app_id, rep.device_key, op.abTest});
    if (rows.empty()) throw SqlError("an A/B assignment could not be stored");
    r.variant = rows[0][0];
    r.newAssignment = ToInt(rows[0][1]) == rep.order_no;
  }
  auto inserted = writer_->Query(
      "INSERT INTO reports (app_id, device_key, order_no, kind, user_id, received_at, created_at, day,"
      " session_id, type, level, try_count, duration, detail, value, body)"
      " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16)"
      " ON CONFLICT DO NOTHING RETURNING order_no",
      {rep.app_id, rep.device_key, rep.order_no, rep.kind, rep.user_id, rep.received_at, rep.created_at, rep.day,
       rep.session_id, rep.type, rep.level, rep.try_count, rep.duration, rep.detail, rep.value, rep.body});
  r.duplicate = inserted.empty();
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
      std::size_t n = std::min(queue_.size(), options_.maxBatch);
      for (std::size_t i = 0; i < n; ++i) {
        batch.push_back(std::move(queue_.front()));
        queue_.pop_front();
      }
    }
    std::vector<WriteResult> results(batch.size());
    bool committed = false;
    try {
      writer_->Begin();
      for (std::size_t i = 0; i < batch.size(); ++i) results[i] = Apply(batch[i].op);
      writer_->Commit();
      committed = true;
    } catch (const std::exception&) {
      writer_->Rollback();
    }
    if (!committed) {
      // One bad write must not fail its neighbours: each is tried again in its own transaction.
      for (std::size_t i = 0; i < batch.size(); ++i) {
        try {
          writer_->Begin();
          results[i] = Apply(batch[i].op);
          writer_->Commit();
        } catch (const std::exception& e) {
          writer_->Rollback();
          results[i] = WriteResult{};
          results[i].error = e.what();
        }
      }
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++batches_;
      writes_ += batch.size();
    }
    // Waking a hundred waiting threads takes about as long as a commit on a busy machine; another
    // thread does it while this one starts on the next batch.
    {
      std::lock_guard<std::mutex> lock(notifyMutex_);
      notify_.push_back({std::move(batch), std::move(results)});
    }
    notifyWake_.notify_one();
  }
}

void Store::NotifierLoop() {
  for (;;) {
    std::vector<Committed> work;  // allocates nothing while it waits
    {
      std::unique_lock<std::mutex> lock(notifyMutex_);
      notifyWake_.wait(lock, [this] { return notifyStopping_ || !notify_.empty(); });
      if (notify_.empty()) return;
      work.swap(notify_);
    }
    for (auto& c : work)
      for (std::size_t i = 0; i < c.batch.size(); ++i) c.batch[i].done(std::move(c.results[i]));
  }
}

}  // namespace backend
