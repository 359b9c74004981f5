// What a misbehaving backend or a crash must never do to the reports: hold an exchange for ever,
// fail the open request for the whole run, retry a refused report for ever, grow the file without
// bound, turn a large open answer into a failure, post a request that has no path, or replay what
// was delivered.
#include <gtest/gtest.h>

#include <thread>

#include "TelemetryFixture.h"
#include "telemetry/OrvoController.h"
#include "engine/io/Files.h"
#include "engine/io/Json.h"
#include "telemetry/OrvoAndroidPlugin.h"
#include "telemetry/OrvoNetwork.h"
#include "telemetry/RequestQueueSystem.h"
#include "telemetry/Utilities.h"
#include "telemetry/models/BaseData.h"

using namespace OrvoSDK;
using namespace OrvoSDK::DataModels;
using Q = OrvoSDK::RequestQueueSystem;
using Type = OrvoRequest::RequestType;
using testsupport::ServerRule;
using testsupport::TelemetryServer;

namespace {

class QueueFaults : public telemetrytest::TelemetryTest {
 protected:
  void TearDown() override {
    OrvoSDK::OrvoController::requestTimeoutSeconds = 20;
    TelemetryTest::TearDown();
  }
  void Started() {
    if (!Orvo::Instance()) MakeOrvo();
    Orvo::isInit = true;
    OrvoNetwork::isOpenRequestSuccess = true;
    OrvoAndroidPlugin::Init();
  }
  static OrvoRequest Request(const std::string& type, Type requestType = Type::EVENT) {
    EventData e;
    e.type = type;
    e.user_id = "user-42";
    return OrvoRequest(requestType, e);
  }
  static std::size_t FileCount() { return Q::ReadQueueFile().size(); }
};

}  // namespace

TEST_F(QueueFaults, AnExchangeThatHangsEndsAtItsDeadlineAsAConnectionError) {
  TelemetryServer server;
  ASSERT_TRUE(server.ok());
  OrvoBase::baseUrl = server.BaseUrl();
  server.SetRule("/new/v2/user", ServerRule{200, std::nullopt, 4000});
  server.SetRule("/new/v2/data/event", ServerRule{200, std::nullopt, 4000});
  OrvoNetwork::exchangeDeadlineSeconds = 1;
  OrvoSDK::OrvoController::requestTimeoutSeconds = 1;
  Orvo* orvo = MakeOrvo();
  BaseData data;
  data.CreateBaseData(1);
  const auto start = std::chrono::steady_clock::now();
  orvo->StartCoroutine(OrvoNetwork::PostWithUserResponse(data));
  ASSERT_TRUE(PumpUntil([] { return OrvoNetwork::isUserRequestDone; }, 100000, 3.5));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3000));
  EXPECT_FALSE(OrvoNetwork::isUserRequestSuccess);
  EXPECT_TRUE(Logged("Request Result ConnectionError"));

  // A queued report whose answer hangs comes back as a failure and is kept.
  Started();
  Q::AddToQueue(Request("slow"));
  ASSERT_TRUE(PumpUntil([] { return Q::failedRequestQueue.size() == 1; }, 100000, 3.5));
  EXPECT_EQ(Q::InFlightCount(), 0u);
}

TEST_F(QueueFaults, ARefusedReportIsDroppedAfterAFewTriesAndOthersAreKept) {
  struct Case {
    long status;
    int32_t tryCount;
    bool kept;
  } cases[] = {
      {400, 1, true}, {400, 2, true}, {400, 3, false}, {403, 5, false}, {404, 3, false},
      {408, 9, true}, {429, 9, true}, {500, 9, true},  {0, 9, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " after " + std::to_string(c.tryCount));
    Q::Reset_();
    nlohmann::json notice = nlohmann::json::parse(Request("r").ToJson());
    notice["tryCount"] = c.tryCount;
    notice["statusCode"] = c.status;
    Q::HandleFailedNotice(notice.dump());
    EXPECT_EQ(Q::failedRequestQueue.size(), c.kept ? 1u : 0u);
  }
  EXPECT_TRUE(LoggedContaining("The backend refused a EVENT report 3 times (HTTP 400); it is dropped"));

  // The desktop native side names the status of a refusal.
  TelemetryServer server;
  ASSERT_TRUE(server.ok());
  OrvoBase::baseUrl = server.BaseUrl();
  server.SetRule("/new/v2/data/event", ServerRule{400, std::string("{}")});
  Q::Reset_();
  Started();
  OrvoRequest r = Request("refused");
  r.tryCount = 2;  // this send is its third try
  Q::AddToQueue(r);
  ASSERT_TRUE(PumpUntil([&] { return server.Count("/new/v2/data/event") == 1 && Q::InFlightCount() == 0; }));
  RunFrames(2);
  EXPECT_TRUE(Q::failedRequestQueue.empty());
  EXPECT_TRUE(LoggedContaining("(HTTP 400); it is dropped"));
}

TEST_F(QueueFaults, TheFileKeepsAtMostTheNewestThousand) {
  for (int i = 0; i < 1200; ++i) Q::failedRequestQueue.push_back(Request("f" + std::to_string(i)));
  Q::SaveQueues();
  EXPECT_EQ(FileCount(), Q::MaxWaitingCount);
  EXPECT_TRUE(LoggedContaining("200 of the oldest unsent reports were dropped"));
  EXPECT_EQ(Q::DroppedCount(), 200);
  Q::Reset_();
  Q::RebuildQueue();
  ASSERT_EQ(Q::failedRequestQueue.size(), Q::MaxWaitingCount);
  auto first = nlohmann::json::parse(Q::failedRequestQueue.front().data);
  EXPECT_EQ(first["type"], "f200");
  EXPECT_EQ(Q::DroppedCount(), 200);  // the count is kept with the queue
}

TEST_F(QueueFaults, ALargeOpenAnswerIsReadAndDroppedNotAFailure) {
  TelemetryServer server;
  ASSERT_TRUE(server.ok());
  OrvoBase::baseUrl = server.BaseUrl();
  server.SetRule("/new/v2/open", ServerRule{200, std::string(17u << 20, 'x')});
  Orvo* orvo = MakeOrvo();
  OpenData data;
  data.CreateOpenData(1, InitResponse{}, UserResponse{});
  orvo->StartCoroutine(OrvoNetwork::DirectPost(OrvoRequest(Type::OPEN, data)));
  ASSERT_TRUE(PumpUntil([] { return !OrvoNetwork::isOpenRequestProcessing; }));
  EXPECT_TRUE(OrvoNetwork::isOpenRequestSuccess);
}

TEST_F(QueueFaults, ARequestWithoutAPathIsNeverPosted) {
  TelemetryServer server;
  ASSERT_TRUE(server.ok());
  OrvoBase::baseUrl = server.BaseUrl();
  // Saved and read back, as after a relaunch; and a failure notice naming an unknown address.
  Q::failedRequestQueue.push_back(Request("test", Type::TEST));
  Q::SaveQueues();
  Q::RebuildQueue();
  ASSERT_EQ(Q::failedRequestQueue.size(), 1u);
  EXPECT_EQ(Q::failedRequestQueue[0].url, "");
  nlohmann::json notice = {{"url", server.BaseUrl() + "/somewhere/else"}, {"data", Request("odd").data}};
  Q::HandleFailedNotice(notice.dump());
  ASSERT_EQ(Q::failedRequestQueue.size(), 2u);
  EXPECT_EQ(Q::failedRequestQueue[1].requestType, Type::TEST);
  for (auto& r : Q::failedRequestQueue) r.ReCreateUrl();
  Started();
  RunFrames(5);
  engine::HttpClient::Poll(50);
  EXPECT_TRUE(Q::failedRequestQueue.empty());
  EXPECT_TRUE(Q::requestQueue.empty());
  EXPECT_EQ(server.Requests().size(), 0u);
  EXPECT_TRUE(LoggedContaining("A request without a path was dropped"));
}

TEST_F(QueueFaults, AFailedOpenIsTriedAgainAndThenTheQueueMoves) {
  TelemetryServer server;
  ASSERT_TRUE(server.ok());
  OrvoBase::baseUrl = server.BaseUrl();
  server.SetRule("/new/v2/open", ServerRule{500, std::string("{}")});
  Orvo* orvo = MakeOrvo();
  orvo->Init();
  ASSERT_TRUE(PumpUntil([] { return Orvo::IsInit(); }));
  EXPECT_FALSE(OrvoNetwork::isOpenRequestSuccess);
  Q::AddToQueue(Request("waiting"));
  server.ClearRules();
  // The back-off runs on the wall clock: frames go by at a real pace.
  ASSERT_TRUE(PumpUntil(
      [] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return OrvoNetwork::isOpenRequestSuccess;
      },
      100000, 6.0));
  EXPECT_EQ(server.Count("/new/v2/open"), 2u);
  ASSERT_TRUE(PumpUntil([&] { return server.Count("/new/v2/data/event") == 1; }));
  for (const auto& r : server.Requests()) EXPECT_TRUE(r.accepted) << r.path;
}

TEST_F(QueueFaults, TheFileHoldsOnlyWhatIsNotYetDelivered) {
  TelemetryServer server;
  ASSERT_TRUE(server.ok());
  OrvoBase::baseUrl = server.BaseUrl();
  server.SetRule("/new/v2/data/event", ServerRule{200, std::nullopt, 300});
  Started();
  for (int i = 0; i < 3; ++i) Q::AddToQueue(Request("e" + std::to_string(i)));
  RunFrames(1);
  EXPECT_EQ(FileCount(), 3u);  // written at the end of the frame they were made in
  // Handed over but not answered yet: still in the file, as a crash now must not lose them.
  ASSERT_TRUE(PumpUntil([] { return Q::requestQueue.empty(); }));
  EXPECT_EQ(Q::InFlightCount(), 3u);
  EXPECT_EQ(FileCount(), 3u);
  ASSERT_TRUE(PumpUntil([] { return Q::InFlightCount() == 0; }));
  RunFrames(1);
  EXPECT_EQ(FileCount(), 0u);
  EXPECT_EQ(server.Count("/new/v2/data/event"), 3u);
}
