// The telemetry backend under load: signed progression reports per second on loopback from 4 client
// threads, each keeping 48 keep-alive connections busy, with p50 and p99 latency. Every 200 counted
// here was committed before it was sent. Stores: SQLite with commits batched (the default), SQLite
// with one commit per request (for comparison), and PostgreSQL on a throw-away server (skipped
// when none can be started).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/PostgresServer.h"
#include "server/core/AppsConfig.h"
#include "server/core/Hmac.h"
#include "server/service/Backend.h"
#include "server/service/Log.h"
#include "server/store/Store.h"
#include "telemetry/models/BaseData.h"

namespace {

// Together 4 x 48 = 192 connections. Serve sizes the backend's thread pool from these two
// constants and the store-only run its number of writers, so the runs stay comparable when they
// change.
constexpr int kThreads = 4;
constexpr int kConnectionsPerThread = 48;
constexpr double kSeconds = 4.0;
const char* kApp = "bench-app";
const char* kSecret = "bench-secret";

// The JSON repeats the values of kApp and kSecret, so the three have to be changed together; the
// requests are signed with kSecret.
backend::AppsConfig Apps() {
  std::string err;
  return *backend::AppsConfig::Parse(R"({"apps": [{"app_id": "bench-app", "secret": "bench-secret"}]})", err);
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

// Used both for one thread's own counts and for the total. Only a 200 adds a latency, so latencies
// holds ok entries.
struct Run {
  uint64_t ok = 0, failed = 0;
  std::vector<double> latencies;  // microseconds
  double seconds = 0;
};

// Runs the client threads against the port until the deadline and returns their merged counts,
// with the latencies sorted as Report needs them. Each thread counts into its own Run and takes
// the mutex once at its end, so the measured loop has no lock.
Run Load(int port) {
  Run total;
  std::mutex m;
  auto t0 = std::chrono::steady_clock::now();
  auto deadline = t0 + std::chrono::duration<double>(kSeconds);
  std::vector<std::thread> threads;
  static std::atomic<int> runs{0};
  // A new number per call keeps device names apart between loads in one process, as in
  // "bench-r0-t3" and "bench-r1-t3".
  int run = runs++;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Each connection sends its next request as soon as its answer is in: no lockstep.
      Run mine;
      struct Conn {
        int fd = -1;
        std::string in;
        std::chrono::steady_clock::time_point sent;
        bool waiting = false;
      };
      std::vector<Conn> conns(kConnectionsPerThread);
      // Shared by the connections of one thread, which also share the device, so no device and
      // order pair is sent twice.
      int64_t order = 0;
      const std::string device = "bench-r" + std::to_string(run) + "-t" + std::to_string(t);
      auto sendNext = [&](Conn& c) {
        // The clock starts before the body is built and signed, so the latency includes that work
        // on the client's side.
        c.sent = std::chrono::steady_clock::now();
        c.waiting = SendAll(c.fd, Request(Body(device, ++order)));
        if (!c.waiting) ++mine.failed;
      };
      for (auto& c : conns) {
        c.fd = Connect(port);
        if (c.fd >= 0) sendNext(c);
      }
      std::vector<pollfd> pfds(conns.size());
      for (;;) {
        int open = 0;
        for (std::size_t i = 0; i < conns.size(); ++i) {
          // poll skips entries with a negative descriptor, so idle and failed connections keep
          // their index in pfds without being watched.
          pfds[i] = {conns[i].waiting ? conns[i].fd : -1, POLLIN, 0};
          open += conns[i].waiting;
        }
        // The normal end: after the deadline nothing new is sent, and the loop stops once the last
        // answers are in. A second without any event ends it too.
        if (!open) break;
        if (poll(pfds.data(), pfds.size(), 1000) <= 0) break;
        bool late = std::chrono::steady_clock::now() >= deadline;
        for (std::size_t i = 0; i < conns.size(); ++i) {
          if (!(pfds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
          Conn& c = conns[i];
          char tmp[8192];
          ssize_t n = recv(c.fd, tmp, sizeof tmp, 0);
          if (n <= 0) {
            c.waiting = false;
            ++mine.failed;
            continue;
          }
          c.in.append(tmp, static_cast<std::size_t>(n));
          auto head = c.in.find("\r\n\r\n");
          // An answer may arrive in pieces; what has come stays in c.in until the header and the
          // whole body are there.
          if (head == std::string::npos) continue;
          std::size_t len = 0;
          auto cl = c.in.find("Content-Length: ");
          // 16 is the length of "Content-Length: ". The name is matched only inside the header;
          // without it the body counts as empty.
          if (cl != std::string::npos && cl < head) len = std::stoul(c.in.substr(cl + 16));
          if (c.in.size() < head + 4 + len) continue;
          // The status starts after the 9 characters of "HTTP/1.1 ", so "HTTP/1.1 200 OK" gives
          // 200.
          int status = std::atoi(c.in.c_str() + 9);
          c.in.erase(0, head + 4 + len);
          auto now = std::chrono::steady_clock::now();
          if (status == 200) {
            ++mine.ok;
            mine.latencies.push_back(std::chrono::duration<double, std::micro>(now - c.sent).count());
          } else {
            ++mine.failed;
          }
          c.waiting = false;
          if (!late) sendNext(c);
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
  // The real elapsed time, which includes waiting for the last answers after the deadline, so
  // those answers do not inflate the rate.
  total.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::sort(total.latencies.begin(), total.latencies.end());
  return total;
}

// Expects r.latencies in ascending order. A percentile is the entry at the truncated index: of 10
// latencies p50 takes index 5 and p99 index 9, the largest. Without latencies both are 0.
void Report(benchmark::State& state, const Run& r, const backend::Store& store) {
  auto pct = [&](double p) {
    return r.latencies.empty() ? 0.0 : r.latencies[std::min(r.latencies.size() - 1, std::size_t(p * r.latencies.size()))];
  };
  // The benchmarks are registered with UseManualTime, so this value is their time, not the one the
  // library would measure.
  state.SetIterationTime(r.seconds);
  state.counters["requests_per_s"] = double(r.ok) / r.seconds;
  state.counters["p50_us"] = pct(0.50);
  state.counters["p99_us"] = pct(0.99);
  state.counters["failed"] = double(r.failed);
  state.counters["per_commit"] = store.Batches() ? double(store.Writes()) / double(store.Batches()) : 0.0;
}

void Serve(benchmark::State& state, backend::Store& store) {
  backend::BackendOptions o;
  // Port 0 leaves the choice to the system, so the load asks service.port() after Start for the
  // real one.
  o.port = 0;
  // 4 x 48 + 8 = 200. A keep-alive connection holds its thread, so with fewer than 192 some
  // connections would wait for others to end.
  o.threads = kThreads * kConnectionsPerThread + 8;  // one per keep-alive connection
  backend::Backend service(Apps(), store, o);
  if (!service.Start()) {
    state.SkipWithError("the backend did not start");
    return;
  }
  for (auto _ : state) Report(state, Load(service.port()), store);
  service.Stop();
}

struct TempFile {
  std::string dir;
  TempFile() {
    // mkdtemp replaces the X characters in place, so it needs a writable string; dir is set only
    // when it succeeds.
    std::string tmpl = (std::filesystem::temp_directory_path() / "shelfsort-bench-XXXXXX").string();
    if (char* p = ::mkdtemp(tmpl.data())) dir = p;
  }
  ~TempFile() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

void BM_SqliteBatched(benchmark::State& state) {
  backend::SetLogQuiet(true);
  TempFile t;
  // Declared after the TempFile, so the store is destroyed before its folder is deleted; the
  // service inside Serve has ended by then.
  auto store = backend::Store::OpenSqlite(t.dir + "/bench.db");
  Serve(state, *store);
}

void BM_SqliteOneCommitPerRequest(benchmark::State& state) {
  backend::SetLogQuiet(true);
  TempFile t;
  backend::StoreOptions so;
  // With at most one write in a batch, per_commit shows the cost that batching saves in the run
  // above.
  so.maxBatch = 1;
  auto store = backend::Store::OpenSqlite(t.dir + "/bench.db", so);
  Serve(state, *store);
}

void BM_PostgresBatched(benchmark::State& state) {
  backend::SetLogQuiet(true);
  // Has to be declared before the store, so that the server outlives the store connected to it.
  servertest::PostgresServer pg;
  if (!pg.ok()) {
    state.SkipWithError(("PostgreSQL could not be started: " + pg.reason()).c_str());
    return;
  }
  auto store = backend::Store::OpenPostgres(pg.Uri());
  Serve(state, *store);
}

// The store alone, without HTTP: 192 writers (as many as the HTTP run keeps in flight).
void BM_SqliteStoreOnly(benchmark::State& state) {
  TempFile t;
  auto store = backend::Store::OpenSqlite(t.dir + "/bench.db");
  for (auto _ : state) {
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> done{0};
    auto t0 = std::chrono::steady_clock::now();
    std::vector<std::thread> writers;
    for (int w = 0; w < kThreads * kConnectionsPerThread; ++w)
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
          // The first writer to see the time pass stops them all; the others still finish the
          // write they are in, and secs covers that too.
          if (std::chrono::steady_clock::now() - t0 > std::chrono::duration<double>(kSeconds)) stop = true;
        }
      });
    for (auto& w : writers) w.join();
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(secs);
    state.counters["writes_per_s"] = double(done) / secs;
    // The lower bound of 1 avoids a division by zero when nothing was committed.
    state.counters["per_commit"] = double(store->Writes()) / double(std::max<uint64_t>(1, store->Batches()));
  }
}

}  // namespace

// One iteration is already a load of about 4 seconds, so the library is kept from choosing a count
// of its own.
BENCHMARK(BM_SqliteStoreOnly)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_SqliteBatched)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_SqliteOneCommitPerRequest)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_PostgresBatched)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
