// The telemetry backend under load, on loopback, with the backend's default options:
// - BM_Reports/<store>/<clients>: signed progression reports per second from 1, 64 and 1000
//   keep-alive connections, each sending its next report as soon as its answer is in, with p50 and
//   p99 latency. Every 200 counted here was committed before it was sent.
// - BM_Players: 300 simulated players, each on its own keep-alive connection sending a report
//   every 1 to 8 s (at random): p50, p99 and the slowest answer.
// - BM_Dashboard/<store>: the dashboard page over HTTP on a database of a million reports, and
//   the process's resident memory after the loads.
// - BM_SqliteStoreOnly: the store alone, without HTTP.
// Stores: SQLite with commits batched (the default), SQLite with one commit per request (for
// comparison), PostgreSQL on a throw-away server (skipped when none can be started).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "server/PostgresServer.h"
#include "server/core/AppsConfig.h"
#include "server/core/Hmac.h"
#include "server/service/Backend.h"
#include "server/service/Log.h"
#include "server/store/SqlDb.h"
#include "server/store/Store.h"
#include "telemetry/models/BaseData.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kClientThreads = 4;
constexpr double kSeconds = 4.0;
const char* kApp = "bench-app";
const char* kSecret = "bench-secret";
const char* kToken = "bench-token";

backend::AppsConfig Apps() {
  std::string err;
  return *backend::AppsConfig::Parse(
      R"({"apps": [{"app_id": "bench-app", "secret": "bench-secret",
           "ab_test": {"id": "t", "variants": [{"name": "A"}, {"name": "B"}]}}]})",
      err);
}

// A progression report as the game's client writes it; the order makes each one a new report.
std::string Body(const std::string& device, int64_t order) {
  // Type and level follow from the order: order 3 gives a "start" on level 4, order 20 a
  // "complete" on level 1.
  OrvoSDK::DataModels::ProgressionData p;
  p.idfv = device;
  p.user_id = "user-" + device;
  p.order = order;
  p.creation_date = 1766000000000 + order;
  p.type = order % 2 ? "start" : "complete";
  p.level = std::to_string(1 + order % 20);
  p.level_try_count = 1;
  p.level_duration = 31.5;
  return p.ToJson();
}

// The signature is taken over the exact bytes of the body, so the body must be appended unchanged.
// The request asks for no close, and HTTP/1.1 then keeps the connection open for the next one.
std::string Request(const std::string& body) {
  std::string r = "POST /new/v2/data/progression HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
  r += "x-authorization: " + backend::HmacSha256Hex(kSecret, body) + "\r\n";
  r += std::string("x-app-id: ") + kApp + "\r\n";
  r += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  r += body;
  return r;
}

void RaiseFileLimit() {
  rlimit r{};
  if (getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < r.rlim_max) {
    r.rlim_cur = r.rlim_max;
    setrlimit(RLIMIT_NOFILE, &r);
  }
}

// Returns a connected blocking socket that the caller has to close, or -1 when the connection
// fails.
int Connect(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  int one = 1;
  // Turns off Nagle's algorithm, which could hold back small packets and add its delay to the
  // measured latency.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

bool SendAll(int fd, const std::string& s) {
  std::size_t at = 0;
  while (at < s.size()) {
    // send may take only part of the data, hence the loop. MSG_NOSIGNAL makes a connection closed
    // by the peer an error return here instead of a SIGPIPE that would end the process.
    ssize_t n = send(fd, s.data() + at, s.size() - at, MSG_NOSIGNAL);
    if (n <= 0) return false;
    at += static_cast<std::size_t>(n);
  }
  return true;
}

struct Run {
  uint64_t ok = 0, failed = 0;
  std::vector<double> latencies;  // microseconds
  double seconds = 0;
  double Pct(double p) const {
    return latencies.empty() ? 0.0 : latencies[std::min(latencies.size() - 1, std::size_t(p * double(latencies.size())))];
  }
};

// `connections` keep-alive connections spread over the client threads. With `pace` false each sends
// its next report as soon as its answer is in; with it, after a wait of 1 to 8 s, as a player would.
Run Load(int port, int connections, double seconds, bool pace) {
  Run total;
  std::mutex m;
  auto t0 = Clock::now();
  auto deadline = t0 + std::chrono::duration<double>(seconds);
  static std::atomic<int> runs{0};
  int run = runs++;
  int threadCount = std::min(kClientThreads, connections);
  std::vector<std::thread> threads;
  for (int t = 0; t < threadCount; ++t) {
    int mineCount = connections / threadCount + (t < connections % threadCount ? 1 : 0);
    threads.emplace_back([&, t, mineCount] {
      Run mine;
      std::mt19937 rng(static_cast<unsigned>(run * 100 + t));
      std::uniform_real_distribution<double> wait(1.0, 8.0);
      struct Conn {
        int fd = -1;
        std::string in, device;
        int64_t order = 0;
        Clock::time_point sent, due;
        bool waiting = false;
      };
      std::vector<Conn> conns(static_cast<std::size_t>(mineCount));
      auto sendNext = [&](Conn& c) {
        c.sent = Clock::now();
        c.waiting = SendAll(c.fd, Request(Body(c.device, ++c.order)));
        if (!c.waiting) ++mine.failed;
      };
      for (std::size_t i = 0; i < conns.size(); ++i) {
        Conn& c = conns[i];
        c.device = "bench-r" + std::to_string(run) + "-t" + std::to_string(t) + "-c" + std::to_string(i);
        c.fd = Connect(port);
        c.due = t0 + (pace ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(wait(rng))) : Clock::duration{});
        if (c.fd < 0) ++mine.failed;
      }
      std::vector<pollfd> pfds(conns.size());
      for (;;) {
        auto now = Clock::now();
        bool late = now >= deadline;
        int busy = 0;
        for (auto& c : conns) {
          if (c.fd >= 0 && !c.waiting && !late && now >= c.due) sendNext(c);
          busy += c.waiting;
        }
        if (late && !busy) break;
        for (std::size_t i = 0; i < conns.size(); ++i) pfds[i] = {conns[i].waiting ? conns[i].fd : -1, POLLIN, 0};
        int n = poll(pfds.data(), pfds.size(), pace ? 5 : 1000);
        if (n < 0) break;
        if (n == 0 && !pace && Clock::now() > deadline + std::chrono::seconds(30)) break;
        for (std::size_t i = 0; i < conns.size(); ++i) {
          if (!(pfds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
          Conn& c = conns[i];
          char tmp[8192];
          ssize_t got = recv(c.fd, tmp, sizeof tmp, 0);
          if (got <= 0) {
            c.waiting = false;
            close(c.fd);
            c.fd = -1;
            ++mine.failed;
            continue;
          }
          c.in.append(tmp, static_cast<std::size_t>(got));
          auto head = c.in.find("\r\n\r\n");
          if (head == std::string::npos) continue;
          std::size_t len = 0;
          for (const char* name : {"Content-Length: ", "content-length: "}) {
            auto cl = c.in.find(name);
            if (cl != std::string::npos && cl < head) len = std::stoul(c.in.substr(cl + 16));
          }
          if (c.in.size() < head + 4 + len) continue;
          int status = std::atoi(c.in.c_str() + 9);
          c.in.erase(0, head + 4 + len);
          auto done = Clock::now();
          if (status == 200) {
            ++mine.ok;
            mine.latencies.push_back(std::chrono::duration<double, std::micro>(done - c.sent).count());
          } else {
            ++mine.failed;
          }
          c.waiting = false;
          c.due = pace ? done + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(wait(rng))) : done;
        }
      }
      for (auto& c : conns)
        if (c.fd >= 0) close(c.fd);
      std::lock_guard<std::mutex> lock(m);
      total.ok += mine.ok;
      total.failed += mine.failed;
      total.latencies.insert(total.latencies.end(), mine.latencies.begin(), mine.latencies.end());
    });
  }
  for (auto& th : threads) th.join();
  total.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  std::sort(total.latencies.begin(), total.latencies.end());
  return total;
}

backend::BackendOptions Options(int connections) {
  backend::BackendOptions o;
  o.port = 0;
  o.adminToken = kToken;
#ifdef SHELFSORT_BENCH_THREAD_PER_CONNECTION
  // The earlier server held a thread per open connection: given as many as the run opens.
  o.threads = std::max(o.threads, connections + 8);
#else
  (void)connections;
#endif
  return o;
}

void Report(benchmark::State& state, const Run& r, const backend::Store& store) {
  state.SetIterationTime(r.seconds);
  state.counters["requests_per_s"] = double(r.ok) / r.seconds;
  state.counters["p50_us"] = r.Pct(0.50);
  state.counters["p99_us"] = r.Pct(0.99);
  state.counters["failed"] = double(r.failed);
  state.counters["per_commit"] = store.Batches() ? double(store.Writes()) / double(store.Batches()) : 0.0;
}

struct TempDir {
  std::string dir;
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "shelfsort-bench-XXXXXX").string();
    if (char* p = ::mkdtemp(tmpl.data())) dir = p;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

// The store a benchmark runs on: 0 SQLite batched, 1 SQLite one commit per request, 2 PostgreSQL.
struct BenchStore {
  TempDir tmp;
  std::unique_ptr<servertest::PostgresServer> pg;
  std::unique_ptr<backend::Store> store;
  std::string sqlitePath, error;
  explicit BenchStore(int kind) {
    // SHELFSORT_BENCH_LOG=1 keeps the backend's log (slow or failed writes, reports answered 503).
    backend::SetLogQuiet(std::getenv("SHELFSORT_BENCH_LOG") == nullptr);
    RaiseFileLimit();
    backend::StoreOptions so;
    if (kind == 1) so.maxBatch = 1;
    if (kind == 2) {
      pg = std::make_unique<servertest::PostgresServer>();
      if (!pg->ok()) {
        error = "PostgreSQL could not be started: " + pg->reason();
        return;
      }
      store = backend::Store::OpenPostgres(pg->Uri(), so);
    } else {
      sqlitePath = tmp.dir + "/bench.db";
      store = backend::Store::OpenSqlite(sqlitePath, so);
    }
  }
  void Reopen() {
    store.reset();
    store = pg ? backend::Store::OpenPostgres(pg->Uri()) : backend::Store::OpenSqlite(sqlitePath);
  }
  std::unique_ptr<backend::SqlDb> Writer() const {
    return pg ? backend::OpenPostgres(pg->Uri()) : backend::OpenSqlite(sqlitePath, false);
  }
};

void BM_Reports(benchmark::State& state) {
  BenchStore bs(static_cast<int>(state.range(0)));
  if (!bs.store) {
    state.SkipWithError(bs.error.c_str());
    return;
  }
  int clients = static_cast<int>(state.range(1));
  backend::Backend service(Apps(), *bs.store, Options(clients));
  if (!service.Start()) {
    state.SkipWithError("the backend did not start");
    return;
  }
  for (auto _ : state) Report(state, Load(service.port(), clients, kSeconds, false), *bs.store);
  service.Stop();
}

void BM_Players(benchmark::State& state) {
  BenchStore bs(static_cast<int>(state.range(0)));
  if (!bs.store) {
    state.SkipWithError(bs.error.c_str());
    return;
  }
  const int players = 300;
  backend::Backend service(Apps(), *bs.store, Options(0));  // the defaults, whatever the player count
  if (!service.Start()) {
    state.SkipWithError("the backend did not start");
    return;
  }
  for (auto _ : state) {
    Run r = Load(service.port(), players, 24.0, true);
    Report(state, r, *bs.store);
    state.counters["max_us"] = r.latencies.empty() ? 0.0 : r.latencies.back();
  }
  service.Stop();
}

long ResidentKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// A million reports of 20 000 players, 50 each, over three months: start-up requests, sessions,
// the tutorial's two events, level starts, wins and losses over 25 levels, error reports;
// durations of 20 to 140 s in the client's tenths of a second, nearly all different per level and
// day; every player in one of the A/B test's two variants. Made in SQL, in the schema's own
// columns.
void FillMillion(backend::SqlDb& db, bool postgres) {
  const char* rows = postgres ? "SELECT g AS n FROM generate_series(0, 999999) AS g"
                              : "WITH RECURSIVE c(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM c WHERE n < 999999)"
                                " SELECT n FROM c";
  // Player p = n % 20000; the n-th report of a player is its k = n / 20000-th (0..49).
  // It installs on day p % 30 and plays on five days, 1 to 7 days apart, ten reports a day.
  const char* day = postgres ? "to_char(DATE '2025-11-01' + ((n % 20000) % 30 + (n / 200000) * ((n % 20000) % 7 + 1)),"
                               " 'YYYY-MM-DD')"
                             : "date('2025-11-01', '+' || ((n % 20000) % 30 + (n / 200000) * ((n % 20000) % 7 + 1)) || ' days')";
  std::string sql =
      std::string("INSERT INTO reports (app_id, device_key, order_no, kind, user_id, received_at, created_at, day,"
                  " session_id, type, level, try_count, duration, detail, value, body)"
                  " SELECT 'bench-app', 'dev-' || (n % 20000), n / 20000,"
                  " CASE WHEN n / 20000 = 0 THEN 'USER' WHEN n / 20000 = 1 THEN 'INIT'"
                  "      WHEN (n / 20000) % 10 = 2 THEN 'SESSION' WHEN (n / 20000) % 17 = 3 THEN 'MONITORING'"
                  "      WHEN n / 20000 IN (4, 5) THEN 'EVENT' ELSE 'PROGRESSION' END,"
                  " 'user-' || (n % 20000), 1766000000000 + n, 1766000000000 + n, ") +
      day +
      ", 1766000000000 + (n % 20000) * 1000 + (n / 200000),"
      " CASE WHEN (n / 20000) % 17 = 3 THEN 'error' WHEN n / 20000 = 4 THEN 'tutorial_start'"
      "      WHEN n / 20000 = 5 THEN 'tutorial_complete' WHEN (n / 20000) % 2 = 0 THEN 'start'"
      "      WHEN (n % 20000) % 3 = 0 THEN 'fail' ELSE 'complete' END,"
      " CAST((n / 20000) / 2 + 1 AS TEXT), 1, 20 + (n % 1201) / 10.0,"
      " CASE WHEN (n / 20000) % 17 = 3 THEN 'error ' || ((n % 20000) % 7) ELSE '' END, 0, '{}'"
      " FROM (" + rows + ") AS s";
  db.Execute(sql);
  db.Execute(std::string("INSERT INTO ab_assignments (app_id, device_key, test_id, variant, assigned_order, assigned_at)"
                         " SELECT 'bench-app', 'dev-' || n, 't', CASE WHEN n % 2 = 0 THEN 'A' ELSE 'B' END, 1,"
                         " 1766000000000 + n FROM (") +
             rows + ") AS s WHERE n < 20000");
  db.Execute("ANALYZE");
}

std::string Get(int port, const std::string& path) {
  int fd = Connect(port);
  if (fd < 0) return {};
  std::string req = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + kToken +
                    "\r\nConnection: close\r\n\r\n";
  SendAll(fd, req);
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  close(fd);
  return out;
}

void BM_Dashboard(benchmark::State& state) {
  BenchStore bs(static_cast<int>(state.range(0)));
  if (!bs.store) {
    state.SkipWithError(bs.error.c_str());
    return;
  }
  {
    auto writer = bs.Writer();
    FillMillion(*writer, bs.pg != nullptr);
    // Reports put in by hand: the dashboard's own tables are filled from them at the next open, as
    // for a database written by an earlier backend.
    try {
      writer->Execute("DELETE FROM meta");
    } catch (const std::exception&) {  // an earlier backend: no such table
    }
  }
  auto t0 = Clock::now();
  bs.Reopen();
  state.counters["reopen_s"] = std::chrono::duration<double>(Clock::now() - t0).count();
  backend::Backend service(Apps(), *bs.store, Options(0));
  if (!service.Start()) {
    state.SkipWithError("the backend did not start");
    return;
  }
  const std::string path = "/dashboard?app=bench-app&from=2025-11-01&to=2026-02-01";
  std::string page = Get(service.port(), path);  // warms the caches
  if (page.rfind("HTTP/1.1 200", 0) != 0) {
    state.SkipWithError(("the dashboard did not answer 200: " + page.substr(0, 200)).c_str());
    return;
  }
  long rssBefore = ResidentKb();
  std::vector<double> loads;
  for (auto _ : state) {
    auto t0 = Clock::now();
    std::string p = Get(service.port(), path);
    loads.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
    state.SetIterationTime(loads.back());
    benchmark::DoNotOptimize(p);
  }
  // The time above is the mean; on a shared machine one slow load moves it, the median less.
  std::sort(loads.begin(), loads.end());
  state.counters["median_ms"] = loads.empty() ? 0.0 : 1000.0 * loads[loads.size() / 2];
  state.counters["page_kb"] = double(page.size()) / 1024.0;
  state.counters["rss_growth_mb"] = double(ResidentKb() - rssBefore) / 1024.0;
  service.Stop();
}

// The store alone, without HTTP: 192 writers.
void BM_SqliteStoreOnly(benchmark::State& state) {
  TempDir t;
  auto store = backend::Store::OpenSqlite(t.dir + "/bench.db");
  for (auto _ : state) {
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> done{0};
    auto t0 = Clock::now();
    std::vector<std::thread> writers;
    for (int w = 0; w < 192; ++w)
      writers.emplace_back([&, w] {
        int64_t order = 0;
        std::string device = "store-w" + std::to_string(w);
        while (!stop) {
          backend::WriteOp op;
          op.report.app_id = kApp;
          op.report.device_key = device;
          op.report.order_no = ++order;
          op.report.kind = "PROGRESSION";
          op.report.body = Body(device, order);
          if (store->Write(std::move(op)).ok) ++done;
          if (Clock::now() - t0 > std::chrono::duration<double>(kSeconds)) stop = true;
        }
      });
    for (auto& w : writers) w.join();
    double secs = std::chrono::duration<double>(Clock::now() - t0).count();
    state.SetIterationTime(secs);
    state.counters["writes_per_s"] = double(done) / secs;
    state.counters["per_commit"] = double(store->Writes()) / double(std::max<uint64_t>(1, store->Batches()));
  }
}

}  // namespace

// Stores: 0 SQLite batched, 1 SQLite one commit per request, 2 PostgreSQL.
BENCHMARK(BM_Reports)
    ->ArgNames({"store", "clients"})
    ->ArgsProduct({{0, 2}, {1, 64, 1000}})
    ->Args({1, 64})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_Players)->ArgName("store")->Arg(0)->Arg(2)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Dashboard)->ArgName("store")->Arg(0)->Arg(2)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteStoreOnly)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
