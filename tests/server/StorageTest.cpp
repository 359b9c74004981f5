// Retried requests are stored once; every answered request is stored, over seeded random runs of
// devices that retry, interleave and restart the backend; a stalled or refused write is answered
// within its bound and alone.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <random>
#include <set>
#include <thread>
#include <tuple>

#include "ServerFixture.h"

using namespace servertest;

namespace {

TEST_F(BackendTest, ARetriedRequestIsCountedOnce) {
  const std::string body = RecordBody(RequestType::PROGRESSION, "device-1", 12, "user-1", [](dm::BaseData& b) {
    static_cast<dm::ProgressionData&>(b).type = "complete";
  });
  Reply first = Post(PathOf(RequestType::PROGRESSION), body);
  Reply again = Post(PathOf(RequestType::PROGRESSION), body);
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(again.status, 200);  // the client must stop retrying
  EXPECT_FALSE(first.json().contains("duplicate"));
  EXPECT_TRUE(again.json().value("duplicate", false));
  EXPECT_EQ(Count(), 1);
  auto funnel = Get("/api/funnel").json();
  ASSERT_EQ(funnel.size(), 1u);
  EXPECT_EQ(funnel[0]["completes"], 1);

  // The same order from another device, or another order from the same device, is another report.
  EXPECT_EQ(Send(RequestType::PROGRESSION, "device-2", 12, "user-2").status, 200);
  EXPECT_EQ(Send(RequestType::PROGRESSION, "device-1", 13, "user-1").status, 200);
  EXPECT_EQ(Count(), 3);
}

// Devices send reports with consecutive orders, retry some (same body), and the backend restarts
// now and then. Whatever was answered 200 is stored exactly once; the funnel counts each
// progression report once.
TEST_F(BackendTest, EveryAnsweredReportIsStoredOnceOverRandomRuns) {
  std::map<std::string, int> total;  // the database keeps every seed's reports
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::set<std::tuple<std::string, int64_t>> answered;
    std::map<std::string, int> expectedByType;
    std::map<std::string, int64_t> nextOrder;
    std::vector<std::pair<std::string, std::string>> sent;  // path, body: what may be retried
    const int steps = 80;
    for (int i = 0; i < steps; ++i) {
      int roll = std::uniform_int_distribution<int>(0, 99)(rng);
      if (roll < 25 && !sent.empty()) {
        auto& [path, body] = sent[std::uniform_int_distribution<std::size_t>(0, sent.size() - 1)(rng)];
        EXPECT_EQ(Post(path, body).status, 200);
        continue;
      }
      if (roll < 28) {
        Restart();
        continue;
      }
      std::string idfv = "s" + std::to_string(seed) + "-dev" + std::to_string(rng() % 5);
      int64_t order = ++nextOrder[idfv];
      const char* types[] = {"start", "complete", "fail"};
      std::string type = types[rng() % 3];
      std::string level = std::to_string(1 + rng() % 4);
      RequestType kind = rng() % 3 ? RequestType::PROGRESSION : RequestType::EVENT;
      std::string body = RecordBody(kind, idfv, order, "u-" + idfv, [&](dm::BaseData& b) {
        if (kind == RequestType::PROGRESSION) {
          auto& p = static_cast<dm::ProgressionData&>(b);
          p.type = type;
          p.level = level;
          p.level_duration = 1.5;
        }
      });
      Reply r = Post(PathOf(kind), body);
      ASSERT_EQ(r.status, 200) << r.body;
      answered.insert({idfv, order});
      if (kind == RequestType::PROGRESSION) ++expectedByType[level + "/" + type];
      sent.push_back({PathOf(kind), body});
    }
    EXPECT_EQ(Count("device_key LIKE 's" + std::to_string(seed) + "-%'"), static_cast<int64_t>(answered.size()));
    for (const auto& [idfv, order] : answered)
      EXPECT_EQ(Count("device_key = '" + idfv + "' AND order_no = " + std::to_string(order)), 1);
    // The funnel agrees with everything sent so far.
    for (auto& [k, v] : expectedByType) total[k] += v;
    for (const auto& l : Get("/api/funnel").json()) {
      std::string lv = l["level"];
      EXPECT_EQ(l["starts"], total[lv + "/start"]) << lv;
      EXPECT_EQ(l["completes"], total[lv + "/complete"]) << lv;
      EXPECT_EQ(l["fails"], total[lv + "/fail"]) << lv;
    }
  }
}

// Another process holds the database's write lock (a backup, a shell left in a transaction), for
// longer than a client would wait: reports are answered 503 within the commit bound instead of
// being held, other requests are served meanwhile, and once the lock goes every report retried is
// stored once. Over seeded rounds of lock holds and bursts of reports from several devices.
TEST_F(BackendTest, ReportsBehindAHeldLockAreAnsweredWithinTheBoundAndRetriesStoreThemOnce) {
  using namespace std::chrono_literals;
  using Clock = std::chrono::steady_clock;
  storeOptions.commitTimeout = 300ms;
  Restart();
  std::set<std::pair<std::string, int64_t>> answered, sent;
  std::mt19937 rng(7);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    auto blocker = backend::OpenSqlite(dbPath, false);
    blocker->Begin();  // takes the write lock; the store would wait 10 s for it
    std::vector<std::future<std::pair<std::string, int64_t>>> burst;
    for (int d = 0; d < 4; ++d) {
      std::string device = "held-" + std::to_string(d);
      int64_t order = round * 10 + 1 + static_cast<int64_t>(rng() % 5);
      sent.insert({device, order});
      burst.push_back(std::async(std::launch::async, [this, device, order] {
        httplib::Client own("127.0.0.1", service->port());
        own.set_read_timeout(20, 0);
        std::string body = RecordBody(RequestType::EVENT, device, order, "u");
        auto t0 = Clock::now();
        auto r = own.Post(PathOf(RequestType::EVENT).c_str(),
                          {{"x-app-id", kGameApp}, {"x-authorization", backend::HmacSha256Hex(kGameSecret, body)}},
                          body, "application/json");
        EXPECT_LT(Clock::now() - t0, 5s);
        EXPECT_TRUE(r && r->status == 503) << (r ? r->body : "no answer");
        return std::make_pair(device, order);
      }));
    }
    for (auto& b : burst) b.get();
    EXPECT_EQ(Get("/health", "").status, 200);
    std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 400));
    blocker->Rollback();
    for (const auto& [device, order] : sent) {
      if (answered.count({device, order})) continue;
      Reply r;
      for (int attempt = 0; attempt < 20 && r.status != 200; ++attempt) {
        if (attempt) std::this_thread::sleep_for(100ms);
        r = Send(RequestType::EVENT, device, order, "u");
      }
      ASSERT_EQ(r.status, 200) << r.body;
      answered.insert({device, order});
    }
  }
  EXPECT_EQ(Count(), static_cast<int64_t>(answered.size()));
  for (const auto& [device, order] : answered)
    EXPECT_EQ(Count("device_key = '" + device + "' AND order_no = " + std::to_string(order)), 1);
  EXPECT_GE(store->TimedOut(), 12u);
}

// The log's pages reach the database file while the store is open (else the log would grow with
// every report).
TEST(SqliteStore, TheLogIsCopiedIntoTheDatabaseWhileTheStoreIsOpen) {
  testsupport::TempDir dir;
  const std::string path = dir.path() + "/store.db";
  auto store = backend::Store::OpenSqlite(path);
  const auto empty = std::filesystem::file_size(path);
  std::atomic<int> ok{0};
  const int total = 4000;
  std::promise<void> all;
  for (int i = 0; i < total; ++i) {
    backend::WriteOp op;
    op.report.app_id = kGameApp;
    op.report.device_key = "ckpt-" + std::to_string(i % 40);
    op.report.order_no = i;
    op.report.kind = "EVENT";
    op.report.body = std::string(2000, 'x');
    store->WriteAsync(std::move(op), [&](backend::WriteResult r) {
      if (r.ok) ++ok;
      if (ok == total) all.set_value();
    });
  }
  ASSERT_EQ(all.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
  // 4000 reports of 2000 bytes are some 9 MB of pages, the log's checkpoint threshold (1000 pages,
  // 4 MB) passed twice: once copied, the database file holds most of them.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::filesystem::file_size(path) < empty + 4'000'000 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_GE(std::filesystem::file_size(path), empty + 4'000'000);
  EXPECT_EQ(store->Read("SELECT COUNT(*) FROM reports")[0][0], std::to_string(total));
}

// A write the database refuses fails alone: the others of its batch are committed all the same,
// wherever in the batch it sits, and a batch of nothing but refused writes fails promptly.
TEST(SqliteStore, ARefusedWriteFailsAloneInItsBatch) {
  testsupport::TempDir dir;
  const std::string path = dir.path() + "/store.db";
  auto store = backend::Store::OpenSqlite(path);
  backend::OpenSqlite(path, false)->Execute(
      "CREATE TRIGGER refuse BEFORE INSERT ON reports WHEN NEW.device_key LIKE 'bad%'"
      " BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
  auto burst = [&](const std::function<bool(int)>& bad, int n) {
    std::vector<std::future<backend::WriteResult>> results;
    for (int i = 0; i < n; ++i) {
      backend::WriteOp op;
      op.report.app_id = kGameApp;
      op.report.device_key = (bad(i) ? "bad-" : "good-") + std::to_string(i);
      op.report.order_no = 1;
      op.report.kind = "EVENT";
      auto p = std::make_shared<std::promise<backend::WriteResult>>();
      results.push_back(p->get_future());
      store->WriteAsync(std::move(op), [p](backend::WriteResult r) { p->set_value(std::move(r)); });
    }
    std::vector<backend::WriteResult> out;
    for (auto& f : results) out.push_back(f.get());
    return out;
  };
  const uint64_t batchesBefore = store->Batches();
  auto mixed = burst([](int i) { return i == 0 || i == 97 || i == 199; }, 200);
  for (int i = 0; i < 200; ++i) {
    const bool bad = i == 0 || i == 97 || i == 199;
    EXPECT_EQ(mixed[i].ok, !bad) << i << " " << mixed[i].error;
    if (bad) {
      EXPECT_NE(mixed[i].error.find("refused by the test"), std::string::npos) << mixed[i].error;
    }
  }
  EXPECT_LE(store->Batches() - batchesBefore, 20u) << "the writes went in batches";
  EXPECT_EQ(store->Read("SELECT COUNT(*) FROM reports")[0][0], "197");
  auto t0 = std::chrono::steady_clock::now();
  for (const auto& r : burst([](int) { return true; }, 100)) EXPECT_FALSE(r.ok);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
  EXPECT_EQ(store->Read("SELECT COUNT(*) FROM reports")[0][0], "197");
}

}  // namespace
