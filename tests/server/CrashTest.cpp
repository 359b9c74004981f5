// A kill -9 of the backend under load loses no request it had answered 200.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <mutex>
#include <thread>

#include "BackendProcess.h"
#include "ServerFixture.h"

using namespace servertest;

namespace {

// Runs the backend as a process of its own and checks what it leaves behind: the database after a
// SIGKILL, the output after a normal stop. In the first test four threads post signed reports and
// note the answered ones, while the main thread waits for enough of them, kills the process, joins
// the threads and looks up each noted report in the file. The second sends good and refused
// requests with secrets planted in them, then searches the output. In both, the process must have
// ended before its file is read.
TEST(Crash, KillNineUnderLoadLosesNoAnsweredRequest) {
  backend::SetLogQuiet(true);
  testsupport::TempDir dir;
  const std::string apps = dir.path() + "/apps.json", db = dir.path() + "/crash.db";
  std::ofstream(apps) << AppsJsonText();
  // Both rounds use the same database file, so the second also shows that the backend starts on
  // what a killed one left.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    BackendProcess proc({"--apps", apps, "--db", db, "--threads", "8"});
    ASSERT_TRUE(proc.ok()) << proc.firstLine();

    std::mutex m;
    // Guarded by m while the clients run; total is atomic so that the main thread can poll it
    // without the lock.
    std::vector<std::pair<std::string, int64_t>> answered;
    std::atomic<int> total{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> clients;
    for (int t = 0; t < 4; ++t) {
      // t is captured by value because the loop goes on changing it; the rest is captured by
      // reference and outlives the threads, which are joined within the round.
      clients.emplace_back([&, t] {
        httplib::Client c("127.0.0.1", proc.port());
        c.set_connection_timeout(2, 0);
        c.set_read_timeout(5, 0);
        std::string idfv = "crash-r" + std::to_string(round) + "-t" + std::to_string(t);
        // The number rises after a failed request too, so this loop does not post a report again
        // and a stored one should be there exactly once.
        for (int64_t order = 1; !stop && order < 100000; ++order) {
          std::string body = RecordBody(RequestType::PROGRESSION, idfv, order, "u-" + idfv);
          auto r = c.Post(PathOf(RequestType::PROGRESSION).c_str(),
                          {{"x-app-id", kGameApp}, {"x-authorization", backend::HmacSha256Hex(kGameSecret, body)}},
                          body, "application/json");
          // A request without an answer is not noted: it may or may not have been stored, and
          // nothing was promised for it.
          if (!r) {
            if (stop) break;
            continue;  // the server is gone or the connection broke; keep trying until told to stop
          }
          if (r->status == 200) {
            std::lock_guard<std::mutex> lock(m);
            answered.emplace_back(idfv, order);
            ++total;
          }
        }
      });
    }
    // Kill it in the middle of the load, at a moment that varies between rounds.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Round 0 waits for 150 answers, round 1 for 250; the 20 seconds keep a stuck backend from
    // hanging the test.
    while (total < 150 + 100 * round && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The kill comes before stop is set, so that the clients are still posting when it strikes.
    int status = proc.Kill(SIGKILL);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    stop = true;
    // After the joins nothing writes to answered any more, so it is read below without the lock.
    for (auto& c : clients) c.join();
    ASSERT_GE(total.load(), 150);

    auto store = backend::Store::OpenSqlite(db);
    std::size_t missing = 0;
    for (const auto& [idfv, order] : answered) {
      auto rows = store->Read("SELECT COUNT(*) FROM reports WHERE device_key = $1 AND order_no = $2", {idfv, order});
      // Counts arrive as text. Anything but "1" is counted, so a report stored twice fails the
      // test as well as a lost one.
      missing += rows[0][0] != "1";
    }
    EXPECT_EQ(missing, 0u) << "of " << answered.size() << " answered";
  }
  backend::SetLogQuiet(false);
}

}  // namespace

namespace {

// Secrets, the admin token and request bodies never reach the backend's output, whatever it is
// sent; what was refused is logged.
TEST(Log, NothingSecretReachesTheLog) {
  testsupport::TempDir dir;
  const std::string apps = dir.path() + "/apps.json", log = dir.path() + "/backend.log";
  std::ofstream(apps) << AppsJsonText();
  const std::string token = "admin-token-9d1c77";
  std::string firstLine;
  {
    // The inner block ends the process before the log file is opened for reading.
    BackendProcess proc({"--apps", apps, "--db", dir.path() + "/log.db", "--admin-token", token}, log);
    ASSERT_TRUE(proc.ok()) << proc.firstLine();
    // Kept beyond the block, because the first line is searched together with the log file.
    firstLine = proc.firstLine();
    httplib::Client c("127.0.0.1", proc.port());
    const std::string body = RecordBody(RequestType::EVENT, "device-private-77", 1, "user-private-88");
    // Signature and app are given separately so that they can be mismatched over the same body.
    auto post = [&](const std::string& sig, const std::string& app) {
      return c.Post(PathOf(RequestType::EVENT).c_str(), {{"x-app-id", app}, {"x-authorization", sig}}, body,
                    "application/json");
    };
    EXPECT_EQ(post(backend::HmacSha256Hex(kGameSecret, body), kGameApp)->status, 200);
    EXPECT_EQ(post(backend::HmacSha256Hex(kOtherSecret, body), kGameApp)->status, 401);
    EXPECT_EQ(post("", kOtherApp)->status, 401);
    // The secret is planted in the app id, so a log line that repeats an unknown id would be
    // caught.
    EXPECT_EQ(post(backend::HmacSha256Hex(kGameSecret, body), "app-" + std::string(kGameSecret))->status, 401);
    // Rightly signed but no report, so it gets as far as the 400; an error text that quotes the
    // body would give the secret away.
    std::string bad = "{\"secret\": \"" + std::string(kGameSecret) + "\"}";
    EXPECT_EQ(c.Post(PathOf(RequestType::EVENT).c_str(),
                     {{"x-app-id", kGameApp}, {"x-authorization", backend::HmacSha256Hex(kGameSecret, bad)}}, bad,
                     "application/json")
                  ->status,
              400);
    EXPECT_EQ(c.Get("/dashboard", {{"Authorization", "Bearer " + token}})->status, 200);
    // The wrong token contains the right one, so logging the address with its query would be
    // caught by the search below.
    EXPECT_EQ(c.Get(("/dashboard?token=" + token + "x").c_str())->status, 401);
    // The router's and the body reader's own refusals are logged too.
    EXPECT_EQ(c.Get(PathOf(RequestType::EVENT).c_str())->status, 405);
    EXPECT_EQ(c.Post("/new/v2/nothing-here?token=query-secret-5", body, "application/json")->status, 404);
    // One byte over 1 MiB and unsigned: the answer is 413 and not 401, so the size is judged
    // before the signature.
    EXPECT_EQ(c.Post(PathOf(RequestType::EVENT).c_str(), {{"x-app-id", kGameApp}}, std::string(1024 * 1024 + 1, 'x'),
                     "application/json")
                  ->status,
              413);
    EXPECT_EQ(proc.Kill(SIGTERM), 0);  // a clean stop
  }
  std::ifstream in(log);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = firstLine + ss.str();
  EXPECT_NE(text.find("refused /new/v2/data/event: 401 bad signature from app shelfsort-game"), std::string::npos)
      << text;
  EXPECT_NE(text.find("refused /new/v2/data/event: 400"), std::string::npos) << text;
  // The paths appear without their queries, although two of these requests had a token in theirs.
  for (const char* line : {"refused GET /new/v2/data/event: 405 method not allowed",
                           "refused /new/v2/nothing-here: 404 unknown path", "refused /new/v2/data/event: 413",
                           "refused GET /dashboard: 401 admin token required"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " in:\n" << text;
  for (const std::string& secret : {std::string(kGameSecret), std::string(kOtherSecret), token, std::string("query-secret-5"),
                                    std::string("device-private-77"), std::string("user-private-88")})
    EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in:\n" << text;
}

}  // namespace
