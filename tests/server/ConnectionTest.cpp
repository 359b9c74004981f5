// What hostile or careless clients cannot do to the backend: make it read a body past the limit
// (declared or chunked), make it read an unknown app's body at all, or keep others waiting by
// holding connections open, idle or trickling.
#include <gtest/gtest.h>

#include <thread>

#include "RawClient.h"
#include "ServerFixture.h"

using namespace servertest;

namespace {

using Clock = std::chrono::steady_clock;

int64_t Ms(Clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

// A signed report padded with an unknown member to exactly `size` bytes.
std::string PaddedBody(int64_t order, std::size_t size) {
  auto j = nlohmann::ordered_json::parse(RecordBody(RequestType::EVENT, "limit-device", order, "u-1"));
  j["pad"] = "";
  std::size_t base = j.dump().size();
  j["pad"] = std::string(size - base, 'p');
  return j.dump();
}

TEST_F(BackendTest, BodyLimitsHoldAsTheBytesArrive) {
  const std::string path = PathOf(RequestType::EVENT);
  const std::size_t cap = 1024 * 1024;

  // Refused from the head alone: nothing of the body is sent, and the answer comes at once.
  struct HeadCase {
    const char* name;
    std::string app, length;
    int status;
  };
  for (const auto& c : std::vector<HeadCase>{
           {"declared length over the limit", kGameApp, std::to_string(300u * 1024 * 1024), 413},
           {"declared length one byte over", kGameApp, std::to_string(cap + 1), 413},
           {"unknown app, 300 MiB declared", "no-such-app", std::to_string(300u * 1024 * 1024), 413},
           {"unknown app, 1 MiB declared", "no-such-app", std::to_string(cap), 401},
           {"unknown app, chunked", "no-such-app", "chunked", 401},
           {"no app id, chunked", "", "chunked", 401},
       }) {
    SCOPED_TRACE(c.name);
    RawConnection conn(service->port());
    ASSERT_TRUE(conn.ok());
    auto t0 = Clock::now();
    ASSERT_TRUE(conn.Send(Head(path, c.app, std::string(64, 'a'), c.length)));
    EXPECT_EQ(conn.ReadAnswer(5000), c.status);
    EXPECT_LT(Ms(t0), 5000);
    EXPECT_TRUE(conn.ClosedWithin(5000)) << "the unread body cannot be followed by another request";
  }

  // A chunked body that never ends, under a valid app: 413 once the limit is passed, while the
  // client is still sending; the rest is never read.
  {
    RawConnection conn(service->port());
    ASSERT_TRUE(conn.ok());
    ASSERT_TRUE(conn.Send(Head(path, kGameApp, std::string(64, 'a'), "chunked")));
    const std::string chunk = Chunk(std::string(64 * 1024, 'x'));
    std::size_t sent = 0;
    int status = 0;
    std::string in;
    for (int i = 0; i < 3200 && status == 0; ++i) {  // 200 MiB at most
      if (!conn.Send(chunk, 2000)) break;             // the server stopped reading
      sent += chunk.size();
      in += conn.Receive(0);
      if (in.size() >= 12) status = std::atoi(in.c_str() + 9);
    }
    if (status == 0) status = conn.ReadAnswer(5000);
    EXPECT_EQ(status, 413);
    // What sits in the two sockets' buffers is all that can pass the limit unread.
    EXPECT_LT(sent, 64u * 1024 * 1024) << "sent " << sent << " bytes before the refusal";
  }

  // Chunked bodies are read like any other: at the limit accepted, one byte past it refused.
  for (const auto& [size, status] : {std::pair<std::size_t, int>{cap, 200}, {cap + 1, 413}}) {
    SCOPED_TRACE("chunked body of " + std::to_string(size));
    std::string body = PaddedBody(static_cast<int64_t>(size), size);
    RawConnection conn(service->port());
    ASSERT_TRUE(conn.Send(Head(path, kGameApp, backend::HmacSha256Hex(kGameSecret, body), "chunked")));
    for (std::size_t at = 0; at < body.size(); at += 300000) ASSERT_TRUE(conn.Send(Chunk(body.substr(at, 300000))));
    conn.Send("0\r\n\r\n");
    EXPECT_EQ(conn.ReadAnswer(10000), status);
  }
  EXPECT_EQ(Count(), 1);
}

TEST_F(BackendTest, KeepAlivePipeliningAndContinue) {
  std::string a = RecordBody(RequestType::EVENT, "pipe-device", 1, "u-1"), b = RecordBody(RequestType::EVENT, "pipe-device", 2, "u-1");
  RawConnection conn(service->port());
  ASSERT_TRUE(conn.Send(Head(PathOf(RequestType::EVENT), kGameApp, backend::HmacSha256Hex(kGameSecret, a),
                             std::to_string(a.size())) +
                        a + Head(PathOf(RequestType::EVENT), kGameApp, backend::HmacSha256Hex(kGameSecret, b),
                                 std::to_string(b.size())) +
                        b));
  EXPECT_EQ(conn.ReadAnswer(5000), 200);
  EXPECT_EQ(conn.ReadAnswer(5000), 200);
  // A client that waits for "100 Continue" before its body gets it.
  std::string c = RecordBody(RequestType::EVENT, "pipe-device", 3, "u-1");
  std::string head = Head(PathOf(RequestType::EVENT), kGameApp, backend::HmacSha256Hex(kGameSecret, c), std::to_string(c.size()));
  head.insert(head.size() - 2, "Expect: 100-continue\r\n");
  ASSERT_TRUE(conn.Send(head));
  EXPECT_EQ(conn.ReadAnswer(5000), 100);
  ASSERT_TRUE(conn.Send(c));
  EXPECT_EQ(conn.ReadAnswer(5000), 200);
  EXPECT_EQ(Count(), 3);
}

// 1000 idle and 100 trickling connections do not keep a new client waiting; the head deadline
// closes the trickling ones although they never stop sending, the idle deadline the idle ones.
TEST_F(BackendTest, SlowAndIdleConnectionsDoNotBlockOthers) {
  if (!RaiseFileLimit(4096)) GTEST_SKIP() << "cannot open 4096 files here";
  Close();
  // Deadlines long enough for a slow machine to open all 1100 before the first one ends.
  Open("admin-token-1", [](backend::BackendOptions& o) {
    o.headTimeout = std::chrono::seconds(5);
    o.idleTimeout = std::chrono::seconds(5);
  });
  auto t0 = Clock::now();
  std::vector<std::unique_ptr<RawConnection>> idle, slow;
  for (int i = 0; i < 1000; ++i) idle.push_back(std::make_unique<RawConnection>(service->port()));
  for (int i = 0; i < 100; ++i) {
    slow.push_back(std::make_unique<RawConnection>(service->port()));
    slow.back()->Send("POST " + PathOf(RequestType::USER) + " HTTP/1.1\r\n");
  }
  for (const auto& c : idle) ASSERT_TRUE(c->ok());
  for (const auto& c : slow) ASSERT_TRUE(c->ok());
  // Every one of them is open on the server's side.
  for (int i = 0; i < 200 && service->OpenConnections() < 1100; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_GE(service->OpenConnections(), 1100u) << "after " << Ms(t0) << " ms";

  // A normal client, on fresh connections each time, while all of them stay open. The goal is
  // 100 ms; the bound here leaves room for a loaded machine and the sanitizers.
  std::vector<int64_t> took;
  for (int i = 0; i < 20; ++i) {
    auto t = Clock::now();
    httplib::Client c("127.0.0.1", service->port());
    c.set_read_timeout(5, 0);
    std::string body = RecordBody(RequestType::EVENT, "normal-device", i + 1, "u-1");
    auto r = c.Post(PathOf(RequestType::EVENT).c_str(),
                    {{"x-app-id", kGameApp}, {"x-authorization", backend::HmacSha256Hex(kGameSecret, body)}}, body,
                    "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    took.push_back(Ms(t));
    for (auto& s : slow) s->Send("x-pad: " + std::to_string(i) + "\r\n");  // a header line now and then
  }
  std::sort(took.begin(), took.end());
  EXPECT_LT(took.back(), 1000) << "median " << took[took.size() / 2] << " ms";
  EXPECT_GE(service->OpenConnections(), 1100u) << "the slow ones must still be open for this to mean anything";
  std::printf("a new client among 1100 slow or idle connections: median %lld ms, slowest %lld ms\n",
              static_cast<long long>(took[took.size() / 2]), static_cast<long long>(took.back()));

  // The trickle goes on, and yet the head deadline ends those connections; the idle ones end too.
  int slowClosed = 0;
  for (int round = 0; round < 60 && slowClosed < 100; ++round) {
    slowClosed = 0;
    for (auto& s : slow) {
      s->Send("x-more: 1\r\n", 0);
      slowClosed += s->ClosedWithin(0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  EXPECT_EQ(slowClosed, 100);
  int idleClosed = 0;
  for (auto& c : idle) idleClosed += c->ClosedWithin(idleClosed == 0 ? 10000 : 1000);
  EXPECT_EQ(idleClosed, 1000);
  EXPECT_LT(Ms(t0), 30000);
  EXPECT_EQ(Count(), 20);
}

TEST_F(BackendTest, ConnectionLimitAndKeepAliveIdleTimeout) {
  Close();
  Open("admin-token-1", [](backend::BackendOptions& o) {
    o.maxConnections = 20;
    o.idleTimeout = std::chrono::milliseconds(500);
    o.bodyTimeout = std::chrono::milliseconds(500);
  });
  std::vector<std::unique_ptr<RawConnection>> held;
  for (int i = 0; i < 20; ++i) held.push_back(std::make_unique<RawConnection>(service->port()));
  for (int i = 0; i < 200 && service->OpenConnections() < 20; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(service->OpenConnections(), 20u);
  RawConnection over(service->port());
  EXPECT_TRUE(over.ClosedWithin(2000)) << "the 21st connection is closed at once";
  held.clear();
  for (int i = 0; i < 200 && service->OpenConnections() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));

  // Served again once there is room; a kept-alive connection that waits too long is closed.
  std::string body = RecordBody(RequestType::EVENT, "limit-device", 1, "u-1");
  RawConnection conn(service->port());
  ASSERT_TRUE(conn.Send(Head(PathOf(RequestType::EVENT), kGameApp, backend::HmacSha256Hex(kGameSecret, body),
                             std::to_string(body.size())) +
                        body));
  EXPECT_EQ(conn.ReadAnswer(5000), 200);
  auto t0 = Clock::now();
  EXPECT_TRUE(conn.ClosedWithin(5000));
  EXPECT_GE(Ms(t0), 300);

  // A body that stops arriving: closed after the body deadline, and nothing stored.
  RawConnection stalled(service->port());
  ASSERT_TRUE(stalled.Send(Head(PathOf(RequestType::EVENT), kGameApp, std::string(64, 'a'), "100") + "{\"idfv\""));
  t0 = Clock::now();
  EXPECT_TRUE(stalled.ClosedWithin(5000));
  EXPECT_GE(Ms(t0), 300);
  EXPECT_EQ(Count(), 1);
}

}  // namespace
