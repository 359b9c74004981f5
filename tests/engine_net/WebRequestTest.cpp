// The engine's HTTP client: result kinds, header order, waiting from a routine.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/net/WebRequest.h"
#include "support/Headless.h"
#include "support/RawHttpServer.h"
#include "support/TelemetryServer.h"

using engine::HttpClient;
using engine::WebRequest;
using engine::WebRequestResult;
using testsupport::ServerRule;
using testsupport::TelemetryServer;

namespace {

// Shared helpers for driving requests. Transfers move forward only while something polls the
// client, so a test that sends a request must pump it with Wait before it looks at the result.
class WebRequests : public testsupport::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    TelemetryServer::KeepToLoopback();
  }
  // Polls the client and ticks the engine by turns on the calling thread until the request is
  // done. It gives up after 5000 rounds or 10 seconds, whichever comes first, and then returns
  // false, so callers assert on the result.
  static bool Wait(const std::shared_ptr<WebRequest>& r) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int i = 0; i < 5000 && !r->isDone() && std::chrono::steady_clock::now() < until; ++i) {
      HttpClient::Poll(5);
      engine::Engine::Tick();
    }
    return r->isDone();
  }
  // The signature is computed over the same body that is posted; changing one without the other
  // would make them disagree. The request is returned unsent, so a test can still set limits or a
  // completion.
  static std::shared_ptr<WebRequest> Signed(const std::string& url, const std::string& body) {
    auto r = WebRequest::Post(url, body);
    r->SetRequestHeader("Content-Type", "application/json");
    r->SetRequestHeader("x-authorization", TelemetryServer::Sign(body, TelemetryServer::kSecret));
    r->SetRequestHeader("x-app-id", TelemetryServer::kAppId);
    return r;
  }
};

}  // namespace

TEST_F(WebRequests, ResultKinds) {
  TelemetryServer server;
  ASSERT_TRUE(server.ok());
  const std::string path = "/new/v2/data/event";
  // The result says how the transfer went, the code what the server answered, and the two can
  // differ. A dropped connection keeps the 200 it had already received but counts as a connection
  // error, and a refused one never got a status, so its code is 0. Answers of 404 and 500 arrive
  // whole and are protocol errors.
  struct Case {
    const char* name;
    ServerRule rule;
    std::string base;
    WebRequestResult result;
    long code;
  } cases[] = {
      {"ok", ServerRule{}, server.BaseUrl(), WebRequestResult::Success, 200},
      {"no content", ServerRule{204, std::string()}, server.BaseUrl(), WebRequestResult::Success, 204},
      {"server error", ServerRule{500, std::string("{}")}, server.BaseUrl(), WebRequestResult::ProtocolError, 500},
      {"not found", ServerRule{404, std::string("{}")}, server.BaseUrl(), WebRequestResult::ProtocolError, 404},
      {"dropped", ServerRule{200, std::nullopt, 0, true}, server.BaseUrl(), WebRequestResult::ConnectionError, 200},
      {"refused", ServerRule{}, TelemetryServer::RefusedBaseUrl(), WebRequestResult::ConnectionError, 0},
  };
  for (const auto& c : cases) {
    server.SetRule(path, c.rule);
    auto r = Signed(c.base + path, R"({"k":1})");
    r->SendWebRequest();
    ASSERT_TRUE(Wait(r)) << c.name;
    EXPECT_EQ(r->result(), c.result) << c.name << ": " << r->error();
    EXPECT_EQ(r->responseCode(), c.code) << c.name;
    // The error text is empty exactly when the request succeeded.
    EXPECT_EQ(r->error().empty(), c.result == WebRequestResult::Success) << c.name;
  }
  server.SetRule(path, ServerRule{});
  // A peer that goes silent is given up after the stall limit.
  server.SetRule(path, ServerRule{200, std::nullopt, 2000});
  auto silent = Signed(server.BaseUrl() + path, "{}");
  // The server waits 2000 ms, twice the stall limit of one second, so the client gives up first.
  silent->stallSeconds = 1;
  silent->SendWebRequest();
  ASSERT_TRUE(Wait(silent));
  EXPECT_EQ(silent->result(), WebRequestResult::ConnectionError) << silent->error();
  EXPECT_NE(silent->error().find("No data moved"), std::string::npos) << silent->error();

  server.SetRule(path, ServerRule{});
  auto big = Signed(server.BaseUrl() + path, "{}");
  // The default answer is longer than four bytes, so the transfer works but its data is refused,
  // which has a result kind of its own.
  big->maxResponseBytes = 4;
  big->SendWebRequest();
  ASSERT_TRUE(Wait(big));
  EXPECT_EQ(big->result(), WebRequestResult::DataProcessingError);
  EXPECT_EQ(engine::WebRequestResultName(WebRequestResult::DataProcessingError), std::string("DataProcessingError"));
}

TEST_F(WebRequests, BodyAndAnswerTravelIntact) {
  TelemetryServer server;
  ASSERT_TRUE(server.ok());
  std::string body = R"({"text":"a)" + std::string(5000, 'x') + "\"}";  // past curl's 1 KiB Expect threshold
  // The two escaped bytes are one UTF-8 letter; the text must come back byte for byte.
  server.SetRule("/new/v2/mmp", ServerRule{200, std::string("answer-\xc3\xa7")});
  auto r = Signed(server.BaseUrl() + "/new/v2/mmp", body);
  r->SendWebRequest();
  ASSERT_TRUE(Wait(r));
  EXPECT_EQ(r->result(), WebRequestResult::Success);
  EXPECT_EQ(r->text(), "answer-\xc3\xa7");
  auto got = server.RequestsTo("/new/v2/mmp");
  // A single request must arrive; the long body may not cause a second one.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].body, body);
  EXPECT_TRUE(got[0].accepted);
}

TEST_F(WebRequests, HeadersGoOutInTheOrderTheyWereSet) {
  // Gives the request back as the raw text that was sent, which is what makes header order and
  // spelling visible.
  testsupport::RawHttpServer raw;
  auto r = WebRequest::Post(raw.BaseUrl() + "/raw", "hello");
  r->SetRequestHeader("Content-Type", "application/json");
  r->SetRequestHeader("x-authorization", "sig");
  r->SetRequestHeader("x-app-id", "app");
  r->SendWebRequest();
  ASSERT_TRUE(Wait(r));
  EXPECT_EQ(r->result(), WebRequestResult::Success);
  std::string req = raw.Request();
  auto a = req.find("Content-Type: application/json\r\n");
  auto b = req.find("x-authorization: sig\r\n");
  auto c = req.find("x-app-id: app\r\n");
  // These must stop the test: npos is the largest value of its type, so a missing last header
  // would pass the order checks below.
  ASSERT_NE(a, std::string::npos) << req;
  ASSERT_NE(b, std::string::npos) << req;
  ASSERT_NE(c, std::string::npos) << req;
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  // Searching backwards from position 0 can match only at the start, so this tests the request
  // line as a prefix.
  EXPECT_EQ(req.rfind("POST /raw HTTP/1.1\r\n", 0), 0u);
  EXPECT_EQ(req.find("Expect:"), std::string::npos);
}

TEST_F(WebRequests, OnlyHttpAndHttpsAreFetched) {
  // Other schemes still run to completion: the request ends as done with a connection error and no
  // text, so a waiting caller is not left hanging.
  for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/x", "gopher://127.0.0.1/"}) {
    auto r = WebRequest::Post(url, "{}");
    r->SendWebRequest();
    ASSERT_TRUE(Wait(r)) << url;
    EXPECT_EQ(r->result(), WebRequestResult::ConnectionError) << url;
    EXPECT_TRUE(r->text().empty());
  }
}

TEST_F(WebRequests, ARoutineWaitsOnTheRequestAndTheCompletionRunsOnce) {
  TelemetryServer server;
  ASSERT_TRUE(server.ok());
  // The 200 ms delay keeps the request open during the three frames below, so the routine can be
  // seen waiting.
  server.SetRule("/new/v2/open", ServerRule{200, std::nullopt, 200});
  struct Holder : engine::Component {};
  auto* holder = engine::GameObject::Create("holder")->AddComponent<Holder>();
  auto r = Signed(server.BaseUrl() + "/new/v2/open", "{}");
  int completions = 0;
  r->completed = [&](WebRequest&) { ++completions; };
  bool resumed = false;
  // The lambda captures nothing and takes what it needs as parameters, since a coroutine keeps
  // copies of its parameters, but captures would live in the lambda object and could be gone when
  // it resumes.
  auto routine = [](std::shared_ptr<WebRequest> req, bool* flag) -> engine::Routine {
    co_await req->SendWebRequest();
    *flag = req->isDone();
  };
  holder->StartCoroutine(routine(r, &resumed));
  engine::Engine::RunFrames(3);
  EXPECT_FALSE(resumed);
  ASSERT_TRUE(Wait(r));
  // Wait returns as soon as the request is done; the extra frames give the routine its turn to
  // resume.
  engine::Engine::RunFrames(2);
  EXPECT_TRUE(resumed);
  EXPECT_EQ(completions, 1);
  r->SendWebRequest();  // sending again does not start a second transfer
  engine::Engine::RunFrames(2);
  EXPECT_EQ(server.Count("/new/v2/open"), 1u);
}

TEST_F(WebRequests, AbortAndResetEndTransfersWithoutCompletions) {
  TelemetryServer server;
  ASSERT_TRUE(server.ok());
  // One second of delay, so neither transfer can finish by itself before it is ended.
  server.SetRule("/new/v2/open", ServerRule{200, std::nullopt, 1000});
  auto a = Signed(server.BaseUrl() + "/new/v2/open", "{}");
  a->SendWebRequest();
  a->Abort();
  // Abort takes effect at once: there is no poll between the call and this check.
  EXPECT_TRUE(a->isDone());
  EXPECT_EQ(a->result(), WebRequestResult::ConnectionError);

  auto b = Signed(server.BaseUrl() + "/new/v2/open", "{}");
  bool called = false;
  b->completed = [&](WebRequest&) { called = true; };
  b->SendWebRequest();
  // A count of 1 means that the aborted request has already left the client.
  EXPECT_EQ(HttpClient::ActiveCount(), 1u);
  // The reset marks the open request as done but skips its completion, so no callback runs into a
  // scene that is being torn down.
  engine::Engine::Reset();
  EXPECT_TRUE(b->isDone());
  EXPECT_EQ(HttpClient::ActiveCount(), 0u);
  EXPECT_FALSE(called);
}
