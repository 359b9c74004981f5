// The PostgreSQL store, against a real server the test starts: the same answers and figures as
// SQLite, and two backend processes sharing one database.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <map>
#include <set>
#include <thread>

#include "BackendProcess.h"
#include "HandMadeFigures.h"
#include "PostgresServer.h"
#include "ServerFixture.h"

using namespace servertest;

namespace {

Reply PostTo(httplib::Client& c, RequestType t, const std::string& idfv, int64_t order, const std::string& user = "",
             const std::function<void(dm::BaseData&)>& edit = {}) {
  std::string body = RecordBody(t, idfv, order, user, edit);
  auto r = c.Post(PathOf(t).c_str(),
                  {{"x-app-id", kGameApp}, {"x-authorization", backend::HmacSha256Hex(kGameSecret, body)}}, body,
                  "application/json");
  return r ? Reply{r->status, r->body} : Reply{};
}

TEST(Postgres, SameAnswersFiguresAndSharingAsSqlite) {
  PostgresServer pg;
  if (!pg.ok()) GTEST_SKIP() << "PostgreSQL could not be started here: " << pg.reason();
  backend::SetLogQuiet(true);

  // In-process first: every path, identities, retries, refusals, the funnel.
  {
    auto store = backend::Store::OpenPostgres(pg.Uri());
    EXPECT_STREQ(store->Kind(), "postgres");
    backend::BackendOptions o;
    o.port = 0;
    o.adminToken = "t";
    backend::Backend service(TestApps(), *store, o);
    ASSERT_TRUE(service.Start());
    httplib::Client c("127.0.0.1", service.port());

    Reply u1 = PostTo(c, RequestType::USER, "pg-dev", 1);
    ASSERT_EQ(u1.status, 200) << u1.body;
    auto user = nlohmann::json::parse(u1.body).get<dm::UserResponse>();
    EXPECT_TRUE(user.is_first_open);
    auto again = nlohmann::json::parse(PostTo(c, RequestType::USER, "pg-dev", 9).body).get<dm::UserResponse>();
    EXPECT_EQ(again.user_id, user.user_id);
    EXPECT_FALSE(again.is_first_open);
    auto i1 = nlohmann::json::parse(PostTo(c, RequestType::INIT, "pg-dev", 2, user.user_id).body).get<dm::InitResponse>();
    auto i2 = nlohmann::json::parse(PostTo(c, RequestType::INIT, "pg-dev", 10, user.user_id).body).get<dm::InitResponse>();
    EXPECT_FALSE(i1.ab_test_id.empty());
    EXPECT_EQ(i2.ab_test_id, i1.ab_test_id);
    EXPECT_TRUE(i1.update_ab);
    EXPECT_FALSE(i2.update_ab);

    int64_t order = 20;
    for (const auto& ep : backend::Endpoints()) {
      if (ep.type == RequestType::USER || ep.type == RequestType::INIT) continue;
      EXPECT_EQ(PostTo(c, ep.type, "pg-dev", order++, user.user_id).status, 200) << ep.name;
    }
    auto level = [](const char* type, const char* lv) {
      return [=](dm::BaseData& b) {
        auto& p = static_cast<dm::ProgressionData&>(b);
        p.type = type;
        p.level = lv;
        p.level_duration = 10;
        p.level_try_count = 1;
      };
    };
    EXPECT_EQ(PostTo(c, RequestType::PROGRESSION, "pg-dev", 40, user.user_id, level("complete", "1")).status, 200);
    Reply retried = PostTo(c, RequestType::PROGRESSION, "pg-dev", 40, user.user_id, level("complete", "1"));
    EXPECT_EQ(retried.status, 200);
    EXPECT_TRUE(retried.json().value("duplicate", false));
    auto bad = c.Post(PathOf(RequestType::EVENT).c_str(), {{"x-app-id", kGameApp}, {"x-authorization", "00"}},
                      RecordBody(RequestType::EVENT, "pg-dev", 50, user.user_id), "application/json");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 401);
    std::string malformed = "{\"order\": 1}";
    auto mal = c.Post(PathOf(RequestType::EVENT).c_str(),
                      {{"x-app-id", kGameApp}, {"x-authorization", backend::HmacSha256Hex(kGameSecret, malformed)}},
                      malformed, "application/json");
    ASSERT_TRUE(mal);
    EXPECT_EQ(mal->status, 400);

    // USER, USER, INIT, INIT, nine other paths, one progression (and its retry).
    EXPECT_EQ(store->Read("SELECT COUNT(*) FROM reports")[0][0], "14");
    // A signed report sent as the game sends it, and a dashboard read with the admin token.
    auto post = [&](RequestType t, const std::string& body) {
      auto r = c.Post(PathOf(t).c_str(),
                      {{"x-app-id", kGameApp}, {"x-authorization", backend::HmacSha256Hex(kGameSecret, body)}}, body,
                      "application/json");
      return r ? Reply{r->status, r->body} : Reply{};
    };
    auto get = [&](const std::string& path) {
      auto r = c.Get(path.c_str(), {{"Authorization", "Bearer t"}});
      return r ? Reply{r->status, r->body} : Reply{};
    };
    CheckNulTexts(post, *store);
    CheckLongErrorMessage(post, get);
    store->Read("DELETE FROM reports WHERE device_key IN ('nul-device', 'long-device') RETURNING 1");
    auto funnel = nlohmann::json::parse(c.Get("/api/funnel", {{"Authorization", "Bearer t"}})->body);
    ASSERT_EQ(funnel.size(), 1u);
    EXPECT_EQ(funnel[0]["starts"], 1);  // the progression path's own sample record is a start of level 1
    EXPECT_EQ(funnel[0]["completes"], 1);
    EXPECT_DOUBLE_EQ(funnel[0]["median_duration"].get<double>(), 10.0);

    // The database goes away and comes back: the backend opens new connections by itself, and
    // what it answered 200 before is still there. (A request in flight at the loss may get a 503,
    // which the client retries.)
    ASSERT_TRUE(pg.Restart());
    int status = 0;
    for (int attempt = 0; attempt < 3 && status != 200; ++attempt)
      status = PostTo(c, RequestType::EVENT, "pg-dev", 60, user.user_id).status;
    EXPECT_EQ(status, 200);
    EXPECT_EQ(store->Read("SELECT COUNT(*) FROM reports")[0][0], "15");

    // The dashboard's figures, computed by PostgreSQL, match the hand-made players as SQLite's do.
    CheckHandMadeFigures({post, get});
    service.Stop();
  }

  // Two backend processes on one database, as behind a load balancer.
  testsupport::TempDir dir;
  const std::string apps = dir.path() + "/apps.json";
  std::ofstream(apps) << AppsJsonText();
  BackendProcess a({"--apps", apps, "--postgres", pg.Uri()});
  BackendProcess b({"--apps", apps, "--postgres", pg.Uri()});
  ASSERT_TRUE(a.ok()) << a.firstLine();
  ASSERT_TRUE(b.ok()) << b.firstLine();
  EXPECT_EQ(a.firstLine().find("postgresql://"), std::string::npos) << "the URI is not printed";
  httplib::Client ca("127.0.0.1", a.port()), cb("127.0.0.1", b.port());
  // The same new devices contact both at once: each gets one user id, whichever answers.
  for (int d = 0; d < 10; ++d) {
    std::string idfv = "shared-" + std::to_string(d);
    auto fa = std::async(std::launch::async, [&] { return PostTo(ca, RequestType::USER, idfv, 1); });
    auto fb = std::async(std::launch::async, [&] { return PostTo(cb, RequestType::USER, idfv, 1); });
    Reply ra = fa.get(), rb = fb.get();
    ASSERT_EQ(ra.status, 200) << ra.body;
    ASSERT_EQ(rb.status, 200) << rb.body;
    EXPECT_EQ(ra.json()["user_id"], rb.json()["user_id"]);
    // A later contact through the other one is no first open.
    auto later = PostTo(d % 2 ? ca : cb, RequestType::USER, idfv, 2).json();
    EXPECT_EQ(later["user_id"], ra.json()["user_id"]);
    EXPECT_FALSE(later["is_first_open"].get<bool>());
  }
  // The same report, retried through both (as a client does when its first try timed out behind
  // a load balancer), at once and again later: stored once, every try answered 200. Batches of the
  // two instances that insert the same rows in another order may deadlock in the database; the
  // loser's batch is tried again (one report per transaction after a second loss).
  std::vector<std::future<std::pair<Reply, Reply>>> tries;
  for (int d = 0; d < 10; ++d)
    tries.push_back(std::async(std::launch::async, [&, d] {
      std::pair<Reply, Reply> last;
      for (int64_t order = 100; order < 110; ++order) {
        std::string idfv = "shared-" + std::to_string(d);
        auto fa = std::async(std::launch::async, [&] { return PostTo(ca, RequestType::PROGRESSION, idfv, order, "u"); });
        auto fb = std::async(std::launch::async, [&] { return PostTo(cb, RequestType::PROGRESSION, idfv, order, "u"); });
        last = {fa.get(), fb.get()};
        EXPECT_EQ(last.first.status, 200) << last.first.body;
        EXPECT_EQ(last.second.status, 200) << last.second.body;
        EXPECT_NE(last.first.json().value("duplicate", false), last.second.json().value("duplicate", false))
            << "exactly one of the two stored it: " << last.first.body << " " << last.second.body;
      }
      return last;
    }));
  for (auto& t : tries) t.get();
  for (int d = 0; d < 10; ++d) {
    Reply again = PostTo(d % 2 ? ca : cb, RequestType::PROGRESSION, "shared-" + std::to_string(d), 105, "u");
    EXPECT_EQ(again.status, 200);
    EXPECT_TRUE(again.json().value("duplicate", false)) << again.body;
  }
  auto store = backend::Store::OpenPostgres(pg.Uri());
  EXPECT_EQ(store->Read("SELECT COUNT(*) FROM devices WHERE idfv LIKE 'shared-%'")[0][0], "10");
  EXPECT_EQ(store->Read("SELECT COUNT(*), COUNT(DISTINCT device_key || ':' || order_no) FROM reports"
                        " WHERE kind = 'PROGRESSION' AND device_key LIKE 'shared-%'")[0],
            (backend::SqlRow{"100", "100"}));
  backend::SetLogQuiet(false);
}

}  // namespace

namespace {

using namespace std::chrono_literals;

// The database stalls or drops the backend: a lock held by another session, another instance
// frozen inside its transaction, commits that wait for a standby that is gone, connections cut.
// Every report is answered within a bound (200, or 503 which the client retries), the backend
// recovers by itself, and everything answered 200 is stored exactly once.
// An overlong keyed text was stored by SQLite and refused by PostgreSQL with a server error the
// client retried for ever; now both refuse it with a 400, and keep one at the bound whole.
TEST(Postgres, KeyedTextsOverTheBoundAsInSqlite) {
  PostgresServer pg;
  if (!pg.ok()) GTEST_SKIP() << "PostgreSQL could not be started here: " << pg.reason();
  backend::SetLogQuiet(true);
  auto store = backend::Store::OpenPostgres(pg.Uri());
  backend::BackendOptions o;
  o.port = 0;
  backend::Backend service(TestApps(), *store, o);
  ASSERT_TRUE(service.Start());
  httplib::Client c("127.0.0.1", service.port());
  CheckKeyTextBounds(
      [&](RequestType t, const std::string& body) {
        auto r = c.Post(PathOf(t).c_str(),
                        {{"x-app-id", kGameApp}, {"x-authorization", backend::HmacSha256Hex(kGameSecret, body)}}, body,
                        "application/json");
        return r ? Reply{r->status, r->body} : Reply{};
      },
      *store);
  service.Stop();
}

// A batch's reports go in by one statement: a report sent twice within it is stored by the first
// and answered duplicate for the second, and one the database refuses fails alone.
TEST(Postgres, RetriesAndARefusalInsideOneBatchAnswerAsOneByOne) {
  PostgresServer pg;
  if (!pg.ok()) GTEST_SKIP() << "PostgreSQL could not be started here: " << pg.reason();
  backend::SetLogQuiet(true);
  auto store = backend::Store::OpenPostgres(pg.Uri());
  std::vector<std::future<backend::WriteResult>> results;
  std::vector<std::string> keys;
  for (int round = 0; round < 3; ++round) {
    // The refusal in a batch of its own: the first ones are answered by the one statement.
    if (round == 2) {
      for (auto& f : results) ASSERT_EQ(f.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    }
    for (int i = 0; i < 300; ++i) {
      backend::WriteOp op;
      backend::Report& r = op.report;
      r.app_id = kGameApp;
      r.device_key = "batch-" + std::to_string(i % 50);
      r.order_no = round * 10 + i / 50 % 3;  // each key twice in a round of 300
      r.kind = "PROGRESSION";
      r.type = "start";
      r.level = "1";
      r.day = "2026-01-05";
      r.body = "{}";
      if (round == 2 && i == 150) r.detail = "\xff\xfe";  // not UTF-8: PostgreSQL refuses the row
      keys.push_back(r.device_key + "/" + std::to_string(r.order_no) + (r.detail.empty() ? "" : "/refused"));
      auto promise = std::make_shared<std::promise<backend::WriteResult>>();
      results.push_back(promise->get_future());
      store->WriteAsync(std::move(op), [promise](backend::WriteResult w) { promise->set_value(std::move(w)); });
    }
  }
  std::map<std::string, int> stored, answered;
  int refused = 0;
  for (std::size_t k = 0; k < results.size(); ++k) {
    ASSERT_EQ(results[k].wait_for(std::chrono::seconds(30)), std::future_status::ready);
    backend::WriteResult w = results[k].get();
    if (keys[k].find("/refused") != std::string::npos) {
      EXPECT_FALSE(w.ok);
      EXPECT_FALSE(w.error.empty());
      ++refused;
      continue;
    }
    EXPECT_TRUE(w.ok) << keys[k] << ": " << w.error;
    ++answered[keys[k]];
    stored[keys[k]] += w.ok && !w.duplicate;
  }
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(stored.size(), 450u);  // 50 devices, 3 orders a round, 3 rounds
  for (const auto& [key, n] : stored) EXPECT_EQ(n, 1) << key << " answered " << answered[key] << " times";
  auto rows = store->Read("SELECT COUNT(*) FROM reports WHERE device_key LIKE 'batch-%'");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], "450");
  EXPECT_GT(store->Writes(), store->Batches());  // they did share batches
}

TEST(Postgres, StallsAndLostConnectionsAreAnsweredWithinBoundsAndLoseNothingAnswered) {
  PostgresServer pg;
  if (!pg.ok()) GTEST_SKIP() << "PostgreSQL could not be started here: " << pg.reason();
  backend::SetLogQuiet(true);
  backend::StoreOptions so;
  so.commitTimeout = 400ms;
  so.statementTimeout = 1000ms;  // a session of ours idle inside a transaction ends after 3 s
  auto store = backend::Store::OpenPostgres(pg.Uri(), so);
  backend::BackendOptions o;
  o.port = 0;
  o.threads = 2;
  backend::Backend service(TestApps(), *store, o);
  ASSERT_TRUE(service.Start());
  httplib::Client c("127.0.0.1", service.port());
  c.set_read_timeout(30, 0);

  std::set<std::pair<std::string, int64_t>> stored;  // answered 200
  using Clock = std::chrono::steady_clock;
  // One report; its answer must come within the bound: the commit's, plus a statement's, plus slack
  // for a loaded machine, far below the stalls made here (a lock held for ever, a standby that
  // never answers) and below the client's own read timeout.
  auto post = [&](const std::string& device, int64_t order) {
    auto t0 = Clock::now();
    Reply r = PostTo(c, RequestType::EVENT, device, order, "u-" + device);
    EXPECT_LT(Clock::now() - t0, 4s) << device << " " << order;
    EXPECT_TRUE(r.status == 200 || r.status == 503) << r.status << " " << r.body;
    if (r.status == 200) stored.insert({device, order});
    return r.status;
  };
  // Retried as the game's queue does until it is answered 200 (bounded here).
  auto deliver = [&](const std::string& device, int64_t order, std::chrono::seconds within) {
    auto until = Clock::now() + within;
    while (post(device, order) != 200 && Clock::now() < until) std::this_thread::sleep_for(200ms);
    return stored.count({device, order}) == 1;
  };
  auto health = [&] {
    auto r = c.Get("/health");
    return r ? r->status : 0;
  };
  ASSERT_TRUE(deliver("calm", 1, 5s));

  // 1. Another session holds a lock the writer needs, for as long as the test likes.
  {
    auto blocker = backend::OpenPostgres(pg.Uri());
    blocker->Begin();
    blocker->Query("LOCK TABLE reports IN EXCLUSIVE MODE");
    for (int64_t order = 1; order <= 3; ++order) EXPECT_EQ(post("locked", order), 503);
    EXPECT_EQ(health(), 200);  // the HTTP side is not held up
    blocker->Rollback();
    for (int64_t order = 1; order <= 3; ++order) EXPECT_TRUE(deliver("locked", order, 10s));
  }

  // 2. Another instance froze inside its transaction (its process stopped, its connection open),
  //    holding that lock: its session, set up as the store sets up its writer, is ended by the
  //    database after three statement timeouts, and this instance goes on by itself.
  {
    auto frozen = backend::OpenPostgres(pg.Uri());
    frozen->SetSessionSql(backend::PostgresWriterSession(so));
    frozen->Begin();
    frozen->Query("LOCK TABLE reports IN EXCLUSIVE MODE");
    auto t0 = Clock::now();
    EXPECT_EQ(post("frozen", 1), 503);
    EXPECT_TRUE(deliver("frozen", 1, 15s));
    EXPECT_LT(Clock::now() - t0, 12s);
    EXPECT_THROW(frozen->Commit(), backend::SqlError);  // the database ended that session
    frozen->Rollback();
  }

  // 3. Every commit waits for a synchronous standby that does not exist (a lost replica): each
  //    report is answered 503 within the bound, and the writer is not held for ever either.
  ASSERT_TRUE(pg.Psql("ALTER SYSTEM SET synchronous_standby_names = 'gone'"));
  ASSERT_TRUE(pg.Psql("SELECT pg_reload_conf()"));
  {
    // Once a new session has the setting, the server has passed it on to every session (each takes
    // it before its next statement).
    auto until = Clock::now() + 20s;
    while (backend::OpenPostgres(pg.Uri())->Query("SHOW synchronous_standby_names")[0][0] != "gone" &&
           Clock::now() < until)
      std::this_thread::sleep_for(50ms);
  }
  for (int64_t order = 1; order <= 3; ++order) EXPECT_EQ(post("standby", order), 503);
  EXPECT_EQ(health(), 200);
  ASSERT_TRUE(pg.Psql("ALTER SYSTEM RESET synchronous_standby_names"));
  ASSERT_TRUE(pg.Psql("SELECT pg_reload_conf()"));
  for (int64_t order = 1; order <= 3; ++order) EXPECT_TRUE(deliver("standby", order, 10s));

  // 4. Every connection of the backend is cut (a restarted proxy, an administrator): the next
  //    reports open new ones.
  ASSERT_TRUE(pg.Psql("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE backend_type = 'client backend'"
                      " AND pid <> pg_backend_pid()"));
  for (int64_t order = 1; order <= 5; ++order) EXPECT_TRUE(deliver("cut", order, 10s));
  EXPECT_GT(store->TimedOut(), 0u);

  // What was answered 200 is there, once each, and nothing else (every report was delivered).
  service.Stop();
  for (const auto& [device, order] : stored)
    EXPECT_EQ(store->Read("SELECT COUNT(*) FROM reports WHERE device_key = $1 AND order_no = $2", {device, order})[0][0],
              "1")
        << device << " " << order;
  EXPECT_EQ(store->Read("SELECT COUNT(*) FROM reports")[0][0], std::to_string(stored.size()));
  backend::SetLogQuiet(false);
}

}  // namespace
