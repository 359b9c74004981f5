#pragma once
// Durable storage of accepted requests. Writes go through one writer thread that commits them in
// batches (group commit): every caller waits until the transaction holding its write has been
// committed, so an answer sent after Write returns is never for data a crash could lose, while one
// disk sync serves all the requests that arrived during the previous one. A write not committed
// within a bound (the disk or the database stalls) is answered as failed instead, so the sender
// tries again; should it be committed later all the same, the retry finds it a duplicate.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "server/store/SqlDb.h"
#include "server/store/Summaries.h"

namespace backend {

// One accepted request as stored: the body as received, and the few members the dashboard reads.
struct Report {
  std::string app_id;
  std::string device_key;  // the device id, or "user:" + user id when a record carries none
  int64_t order_no = 0;    // with the app and the device, what makes a retried request the same one
  std::string kind;        // "PROGRESSION", ...
  std::string user_id;
  int64_t received_at = 0;  // ms since 1970, the backend's clock
  int64_t created_at = 0;   // ms since 1970, the client's clock
  std::string day;          // UTC date the record counts for, YYYY-MM-DD
  int64_t session_id = 0;
  std::string type;
  std::string level;
  int64_t try_count = 0;
  double duration = 0;  // level_duration or a session's duration, seconds
  std::string detail;   // an error report's message
  double value = 0;     // a low frame-rate report's average
  std::string body;
  std::string app_version;  // the game's version that made it
};

struct WriteOp {
  enum class Extra { None, User, Init };
  Report report;
  Extra extra = Extra::None;
  // User: the device's id and what a first contact gets.
  std::string idfv, newUserId, country;
  // Init: the running test and the variant a new assignment gets.
  std::string abTest, newVariant;
};

struct WriteResult {
  bool ok = false;
  bool duplicate = false;  // the same app, device and order were stored before
  std::string userId, country;
  bool firstOpen = false;
  std::string variant;
  bool newAssignment = false;
  std::string error;  // for the log
  bool timedOut = false;  // not committed within the bound (the store logs these, counted)
};

struct StoreOptions {
  std::size_t maxBatch = 1024;
  std::size_t readers = 8;  // connections for the dashboard's reads, each one query at a time
  // A write not committed by then is answered as failed (and not written if it has not started).
  std::chrono::milliseconds commitTimeout{10000};
  // PostgreSQL: a statement of the writer (a lock wait included) is cancelled after this, and a
  // session of ours left idle inside a transaction (its process frozen) is ended after 3 times it,
  // so that its locks cannot hold up the other instances. Above commitTimeout, so that a commit
  // cancelled while it waits for a synchronous standby (committed here only) was never answered.
  std::chrono::milliseconds statementTimeout{15000};
};

class Store {
 public:
  // Opens both connections and creates the schema; throws SqlError on failure.
  static std::unique_ptr<Store> OpenSqlite(const std::string& path, StoreOptions options = {});
  static std::unique_ptr<Store> OpenPostgres(const std::string& uri, StoreOptions options = {});
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Blocks until the write is committed (ok) or has failed (or timed out: commitTimeout).
  WriteResult Write(WriteOp op);
  // The same without waiting: `done` runs once, on the store's own thread, after the commit (or
  // the failure, or commitTimeout), or at once when the store is closing. It must not block.
  void WriteAsync(WriteOp op, std::function<void(WriteResult)> done);

  // A read on one of the dashboard's own connections (as many at once as there are).
  std::vector<SqlRow> Read(const std::string& sql, const std::vector<SqlParam>& params = {});

  const char* Kind() const { return kind_; }
  uint64_t Batches() const;
  uint64_t Writes() const;
  uint64_t TimedOut() const { return timedOut_; }  // writes answered as failed by commitTimeout

  static const char* const kSchema[];

 private:
  Store(std::unique_ptr<SqlDb> writer, std::vector<std::unique_ptr<SqlDb>> readers, StoreOptions options);
  using Clock = std::chrono::steady_clock;
  // Who waits for a write, answered exactly once: by its commit or by its deadline.
  struct Waiter {
    std::function<void(WriteResult)> done;
    Clock::time_point deadline;
    bool answered = false;             // under notifyMutex_
    std::atomic<bool> expired{false};  // answered by the deadline: the writer skips it
  };
  struct Pending {
    WriteOp op;
    std::shared_ptr<Waiter> waiter;
  };
  struct Committed {
    std::vector<std::shared_ptr<Waiter>> waiters;
    std::vector<WriteResult> results;
  };
  void WriterLoop();
  void WriteBatch(std::vector<Pending>& batch, std::vector<WriteResult>& results);
  void NotifierLoop();
  // `stored`: the report's insert was done already for the batch (true when it was new).
  WriteResult Apply(WriteOp& op, const std::optional<bool>& stored = std::nullopt);
  // On PostgreSQL, the batch's plain reports (positions in `left`, the first `n`) inserted by one
  // statement; per position whether it was new, none for those left to Apply.
  std::vector<std::optional<bool>> InsertReports(const std::vector<Pending>& batch, const std::vector<std::size_t>& left,
                                                 std::size_t n);

  std::unique_ptr<SqlDb> writer_;
  Summaries summaries_;  // the writer thread's, between a batch's writes and its commit
  const char* kind_;
  StoreOptions options_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Pending> queue_;
  bool stopping_ = false;
  uint64_t batches_ = 0, writes_ = 0;
  std::mutex readMutex_;
  std::condition_variable readFree_;
  std::vector<std::unique_ptr<SqlDb>> readers_;  // the free ones
  std::mutex notifyMutex_;
  std::condition_variable notifyWake_;
  std::vector<Committed> notify_;
  std::deque<std::shared_ptr<Waiter>> waiting_;  // in the order of their deadlines
  bool notifyStopping_ = false;
  std::atomic<uint64_t> timedOut_{0};
  std::thread notifier_, thread_;
};

// The settings each PostgreSQL session of the store's writer gets (see StoreOptions).
std::string PostgresWriterSession(const StoreOptions& options);

// "2026-12-23" for a time in ms since 1970 (UTC).
std::string UtcDay(int64_t ms);
// Days since 1970-01-01 of a "YYYY-MM-DD" text (0 for anything else), and back.
int64_t DayNumber(std::string_view day);
std::string DayText(int64_t dayNo);

}  // namespace backend
