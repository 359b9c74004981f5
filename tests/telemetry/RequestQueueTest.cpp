// The queue of reports: back-off, cap, persistence across focus changes, and the trip through the
// native side to the loopback backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "TelemetryFixture.h"
#include "engine/core/Time.h"
#include "engine/io/Files.h"
#include "engine/io/Json.h"
#include "telemetry/NetworkOfflinePrompt.h"
#include "telemetry/OrvoAndroidPlugin.h"
#include "telemetry/OrvoNetwork.h"
#include "telemetry/RequestQueueSystem.h"
#include "telemetry/Utilities.h"
#include "telemetry/WaitUntilWithTimeout.h"
#include "telemetry/models/BaseData.h"

using namespace OrvoSDK;
using namespace OrvoSDK::DataModels;
using Q = OrvoSDK::RequestQueueSystem;
using Type = OrvoRequest::RequestType;
using testsupport::ServerRule;
using testsupport::TelemetryServer;

namespace {

// Milliseconds, like Utilities::Timestamp(). SetUp anchors the clock here, so a test can write a
// lastTryTS relative to it and look for the same number after a save and a rebuild.
constexpr int64_t kAnchor = 1'700'000'000'000;

// A native side that takes every post and never answers.
class SilentController : public engine::NativeObject {
 public:
  // Since no delivered or failed notice comes back, whatever is posted to this controller stays in
  // flight. The bound test uses it to fill the queue with reports that cannot be dropped for room.
  SilentController() : NativeObject("com.quarn.orvosdk.OrvoController") {
    Define("OrvoPost", [](const engine::NativeArgs&) -> engine::NativeResult { return {}; });
  }
};

class RequestQueue : public telemetrytest::TelemetryTest {
 protected:
  void SetUp() override {
    TelemetryTest::SetUp();
    Utilities::SetClockAnchor_(kAnchor);
  }

  // The state after a successful start-up: initialised, OPEN accepted, native controller made.
  void Started() {
    // A test that needs its own settings on Orvo makes it first and then calls Started(), which
    // keeps the existing instance. The offline test sets isNetworkCheckActive this way.
    if (!Orvo::Instance()) MakeOrvo();
    Orvo::isInit = true;
    OrvoNetwork::isOpenRequestSuccess = true;
    OrvoAndroidPlugin::Init();
    // A failing ASSERT_TRUE returns from this helper, not from the test that called it, and it
    // compiles here because the helper returns void.
    ASSERT_TRUE(OrvoAndroidPlugin::HasController());
  }

  // The default user id matters: a report with an empty one is not posted while no user is known,
  // but goes to the failed list with one more try.
  static OrvoRequest Request(const std::string& type, const std::string& userId = "user-42") {
    EventData e;
    e.type = type;
    e.user_id = userId;
    return OrvoRequest(Type::EVENT, e);
  }

  // The age is taken from the clock at the time of the call. Failed(7, 2500) is a report with
  // seven tries whose last one was 2.5 seconds ago.
  static OrvoRequest Failed(int32_t tryCount, int64_t agoMs, const std::string& tag = "") {
    OrvoRequest r = Request(tag);
    r.tryCount = tryCount;
    r.lastTryTS = Utilities::Timestamp() - agoMs;
    return r;
  }

  // Gives "" when the body does not parse, so a damaged body shows up as a wrong name in the
  // comparison instead of an exception.
  static std::string TypeOf(const OrvoRequest& r) {
    auto j = engine::ParseJson(r.data);
    return j.ok() ? (*j.value)["type"].get<std::string>() : "";
  }
};

}  // namespace

// The wait is 1000 ms times two to the power of (tries mod 6). Try 5 gives 32000, try 6 is back at
// 1000, and try 11 gives 32000 again.
TEST_F(RequestQueue, BackOffDoublesUpTo32SecondsAndStartsAgain) {
  const int32_t expected[] = {1000, 2000, 4000, 8000, 16000, 32000, 1000, 2000, 4000, 8000, 16000, 32000, 1000};
  for (int32_t t = 0; t < 13; ++t) EXPECT_EQ(Q::BackOffMillis(t), expected[t]) << t;
  EXPECT_GT(Q::BackOffMillis(-1), 0);  // a bad notice never makes a request wait forever or crash
}

TEST_F(RequestQueue, RetryScanReleasesOnlyRequestsPastTheirBackOff) {
  Started();
  // The age must be greater than the wait for the try count. Five tries wait 32000 ms, so 31999 is
  // too early; six tries wrap round to 1000 ms, so 1001 is enough.
  struct Case {
    int32_t tryCount;
    int64_t agoMs;
    bool released;
  } cases[] = {
      {7, 1500, false},  // 7 mod 6 = 1: two seconds
      {7, 2500, true},
      {7, 2000, false},  // equal is not past
      {0, 1001, true},
      {5, 31999, false},
      {6, 1001, true},
  };
  for (const auto& c : cases) {
    Q::Reset_();
    Q::failedRequestQueue.push_back(Failed(c.tryCount, c.agoMs));
    Q::ProcessQueues(false);
    // A released report is still in requestQueue after the pass, because a pass sends from the
    // queue first and scans the failed list afterwards. It is posted by a later pass.
    EXPECT_EQ(Q::requestQueue.size(), c.released ? 1u : 0u) << c.tryCount << " / " << c.agoMs;
    EXPECT_EQ(Q::failedRequestQueue.size(), c.released ? 0u : 1u);
  }
  // One millisecond later the request that was exactly due goes.
  Q::Reset_();
  // Seven tries wait 2000 ms and the age is exactly 2000. This relies on the clock standing still
  // between this line and the scan; the advance below makes the age 2001, which is past the wait.
  Q::failedRequestQueue.push_back(Failed(7, 2000));
  Q::ProcessQueues(false);
  EXPECT_TRUE(Q::requestQueue.empty());
  engine::Time::AdvanceRealtime(0.001);
  Q::ProcessQueues(false);
  EXPECT_EQ(Q::requestQueue.size(), 1u);
}

TEST_F(RequestQueue, TheScanWalksTheListFromTheBackAndLeavesTheRestInOrder) {
  Started();
  // "a" and "b" have waited 5000 ms of the 1000 they need. "keep1" needs 8000 and "keep2" 16000,
  // and both have waited 100. Walking from the back, the scan meets "b" before "a", so they enter
  // the queue in that order.
  Q::failedRequestQueue = {Failed(0, 5000, "a"), Failed(3, 100, "keep1"), Failed(0, 5000, "b"), Failed(4, 100, "keep2")};
  Q::ProcessQueues(false);
  ASSERT_EQ(Q::requestQueue.size(), 2u);
  EXPECT_EQ(TypeOf(Q::requestQueue[0]), "b");
  EXPECT_EQ(TypeOf(Q::requestQueue[1]), "a");
  ASSERT_EQ(Q::failedRequestQueue.size(), 2u);
  EXPECT_EQ(TypeOf(Q::failedRequestQueue[0]), "keep1");
  EXPECT_EQ(TypeOf(Q::failedRequestQueue[1]), "keep2");
}

TEST_F(RequestQueue, NothingMovesUntilInitialisedOpenedAndAllowed) {
  struct Case {
    bool init, open, allowed, force;
    // Forcing a pass overrides processQueues, as the fifth row shows, but not a missing
    // initialisation, as the last row shows.
    bool sends;
  } cases[] = {
      {true, true, true, false, true},   {false, true, true, false, false}, {true, false, true, false, false},
      {true, true, false, false, false}, {true, true, false, true, true},   {false, true, false, true, false},
  };
  Started();
  for (const auto& c : cases) {
    Q::Reset_();
    Orvo::isInit = c.init;
    OrvoNetwork::isOpenRequestSuccess = c.open;
    Q::processQueues = c.allowed;
    Q::AddToQueue(Request("e1"));
    Q::AddToQueue(Request("e2"));
    Q::failedRequestQueue.push_back(Failed(0, 9000));
    Q::ProcessQueues(c.force);
    // An unforced pass posts one of the two reports and takes in the retry: 2 - 1 + 1 = 2. A
    // forced pass posts both: 2 - 2 + 1 = 1. A blocked pass also leaves 2, so the check of the
    // failed list below is what tells it from an unforced pass that went through.
    std::size_t expectedLeft = c.sends ? (c.force ? 1u : 2u) : 2u;  // the released retry joins the queue
    EXPECT_EQ(Q::requestQueue.size(), expectedLeft) << c.init << c.open << c.allowed << c.force;
    EXPECT_EQ(Q::failedRequestQueue.empty(), c.sends);
  }
}

TEST_F(RequestQueue, FailedReportsStayUpToTheQueuesOneBoundThenTheOldestGoesCounted) {
  // Far past the 100 failures that were once all a list kept: every one stays.
  for (std::size_t i = 0; i < Q::MaxWaitingCount - 1; ++i) ASSERT_TRUE(Q::TryAddFailedRequest(Request("f" + std::to_string(i))));
  // The loop added one report fewer than the bound, so this notice fills it exactly and nothing
  // has to be dropped yet.
  Q::HandleFailedNotice(Request("notice").ToJson());
  EXPECT_EQ(Q::failedRequestQueue.size(), Q::MaxWaitingCount);
  EXPECT_EQ(Q::DroppedCount(), 0);
  // The bound counts every state: a queued report makes room by dropping the oldest failed one.
  Q::AddToQueue(Request("queued"));
  // One report came in and "f0" went out, so the total stays at the bound, "f1" is now the front
  // of the failed list and the notice is still at its back.
  EXPECT_EQ(Q::WaitingCount(), Q::MaxWaitingCount);
  EXPECT_EQ(Q::DroppedCount(), 1);
  EXPECT_TRUE(LoggedContaining("the oldest unsent report was dropped (1 dropped in all)"));
  EXPECT_EQ(TypeOf(Q::failedRequestQueue.front()), "f1");
  EXPECT_EQ(TypeOf(Q::failedRequestQueue.back()), "notice");
  Q::WriteFileIfChanged();
  EXPECT_EQ(Q::ReadQueueFile().size(), Q::MaxWaitingCount);

  // Reports in flight are never dropped for room: when they fill the bound, the new one goes.
  Started();
  Q::Reset_();
  Q::processQueues = false;
  for (std::size_t i = 0; i < Q::MaxWaitingCount; ++i) Q::AddToQueue(Request("held" + std::to_string(i)));
  // This has to come after Started(), whose Init() makes the real controller. With the silent one
  // in place, the forced flush moves the whole queue into flight and leaves it there.
  OrvoAndroidPlugin::orvoController = std::make_shared<SilentController>();
  Q::ForceProcessQueue();
  ASSERT_EQ(Q::InFlightCount(), Q::MaxWaitingCount);
  // The drops are compared with this starting count. The two refused reports below, one through
  // each way into the queue, must add exactly 2.
  const int64_t before = Q::DroppedCount();
  EXPECT_FALSE(Q::TryAddFailedRequest(Request("no-room")));
  Q::AddToQueue(Request("no-room"));
  EXPECT_EQ(Q::WaitingCount(), Q::MaxWaitingCount);
  EXPECT_EQ(Q::DroppedCount(), before + 2);
  EXPECT_TRUE(LoggedContaining("reports in flight, its bound: a new EVENT report was dropped"));
}

TEST_F(RequestQueue, A130RequestQueueSurvivesSaveAndRebuild) {
  OrvoBase::baseUrl = "https://old.example.test";
  for (int i = 0; i < 100; ++i) {
    OrvoRequest r = Request("failed" + std::to_string(i));
    r.tryCount = 3;
    // A different time for each report, so that the check after the rebuild can tell that times
    // were kept per report and not set to one common value.
    r.lastTryTS = kAnchor - 60000 + i;
    Q::failedRequestQueue.push_back(r);
  }
  for (int i = 0; i < 30; ++i) Q::AddToQueue(Request("queued" + std::to_string(i)));

  // Saving moves both lists into the file, the failed reports first and the queued ones after
  // them, and empties the lists in memory once the write has succeeded.
  Q::SaveQueues();
  EXPECT_TRUE(Q::requestQueue.empty());
  EXPECT_TRUE(Q::failedRequestQueue.empty());
  EXPECT_TRUE(LoggedContaining("QUEUE -> {\"queue\":["));
  EXPECT_EQ(Q::ReadQueueFile().size(), 130u);
  // Written whole, through a temporary that is gone.
  for (const auto& entry : std::filesystem::directory_iterator(dataDir))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();

  OrvoBase::baseUrl = "https://new.example.test";
  // The rebuild puts everything into the failed list, including reports that were only queued
  // before. Addresses are made anew from the current baseUrl, so reports saved under the old one
  // go to the new backend.
  Q::RebuildQueue();
  ASSERT_EQ(Q::failedRequestQueue.size(), 130u);
  EXPECT_EQ(TypeOf(Q::failedRequestQueue[0]), "failed0");
  EXPECT_EQ(TypeOf(Q::failedRequestQueue[99]), "failed99");
  EXPECT_EQ(TypeOf(Q::failedRequestQueue[100]), "queued0");
  EXPECT_EQ(TypeOf(Q::failedRequestQueue[129]), "queued29");
  for (const auto& r : Q::failedRequestQueue) {
    EXPECT_EQ(r.tryCount, 0);
    EXPECT_EQ(r.url, "https://new.example.test/new/v2/data/event");
    EXPECT_EQ(r.userId, "user-42");
  }
  // The tries go back to 0 but the time of the last try is kept. With no tries the wait is 1000
  // ms, and this report's last try was almost 60 seconds ago, so it is due at the next scan.
  EXPECT_EQ(Q::failedRequestQueue[5].lastTryTS, kAnchor - 60000 + 5);
  EXPECT_TRUE(engine::Files::Exists(engine::Files::DataPath("ORVO_REQUEST_QUEUE")));

  // A second focus gain without a save in between does not add the same requests again.
  Q::RebuildQueue();
  EXPECT_EQ(Q::failedRequestQueue.size(), 130u);
}

TEST_F(RequestQueue, AnUnreadableQueueFileLeavesTheFailedListAndReportsIt) {
  MakeOrvo();
  // A text that is cut off, has the wrong shape or holds a member of the wrong type is reported.
  // An empty object, an empty text and null count as an empty queue and are not.
  struct Case {
    const char* text;
    bool reported;
  } cases[] = {
      {R"({"queue": [{"url": "https://x)", true},
      {R"({"queue": 5})", true},
      {R"([])", true},
      {R"({"queue": [{"tryCount": "many"}]})", true},
      {R"({})", false},
      {"", false},
      {"null", false},
  };
  for (const auto& c : cases) {
    Q::Reset_();
    Q::failedRequestQueue = {Request("kept1"), Request("kept2")};
    ASSERT_TRUE(engine::Files::WriteTextAtomic(engine::Files::DataPath("ORVO_REQUEST_QUEUE"), c.text));
    Q::RebuildQueue();
    ASSERT_EQ(Q::failedRequestQueue.size(), 2u) << c.text;
    EXPECT_EQ(TypeOf(Q::failedRequestQueue[0]), "kept1");
    // The report of the bad file is itself an event in requestQueue. The assertion also guards the
    // access to element 0 below.
    ASSERT_EQ(Q::requestQueue.size(), c.reported ? 1u : 0u) << c.text;
    if (c.reported) {
      auto event = engine::ParseJson(Q::requestQueue[0].data);
      ASSERT_TRUE(event.ok());
      EXPECT_EQ((*event.value)["type"], "json_convert_error");
      // custom_data is a string that holds JSON, so it needs a second parse. That parse also shows
      // that the error text was escaped properly inside it.
      auto custom = engine::ParseJson((*event.value)["custom_data"].get<std::string>());
      ASSERT_TRUE(custom.ok()) << (*event.value)["custom_data"];
      EXPECT_FALSE((*custom.value)["error"].get<std::string>().empty());
    }
  }
}

TEST_F(RequestQueue, NoFileMeansNoChange) {
  Q::failedRequestQueue = {Request("kept")};
  Q::RebuildQueue();
  EXPECT_EQ(Q::failedRequestQueue.size(), 1u);
  EXPECT_TRUE(Q::requestQueue.empty());
}

TEST_F(RequestQueue, AFailedSaveKeepsTheListInMemory) {
  std::filesystem::create_directories(engine::Files::DataPath("ORVO_REQUEST_QUEUE"));  // cannot be replaced
  Q::failedRequestQueue = {Request("f1")};
  Q::AddToQueue(Request("q1"));
  Q::SaveQueues();
  // When the write fails, the queued report still moves behind the failed one, so both lists end
  // up as one in memory, in the order the file would have had.
  ASSERT_EQ(Q::failedRequestQueue.size(), 2u);
  EXPECT_TRUE(Q::requestQueue.empty());
  // A value other than 0, so that the reset done by the rebuild can be seen even though there is
  // no file to read.
  Q::failedRequestQueue[0].tryCount = 4;
  Q::RebuildQueue();
  ASSERT_EQ(Q::failedRequestQueue.size(), 2u);
  EXPECT_EQ(Q::failedRequestQueue[0].tryCount, 0);
  EXPECT_EQ(TypeOf(Q::failedRequestQueue[1]), "q1");
}

TEST_F(RequestQueue, FailuresThatArriveWhileAwayAreKeptByTheRebuild) {
  Q::failedRequestQueue = {Request("saved")};
  Q::SaveQueues();
  // The save has just emptied the lists, so this notice lands in an empty failed list. The rebuild
  // must put the saved reports in front of it, not replace it.
  Q::HandleFailedNotice(Request("late").ToJson());
  Q::RebuildQueue();
  ASSERT_EQ(Q::failedRequestQueue.size(), 2u);
  EXPECT_EQ(TypeOf(Q::failedRequestQueue[0]), "saved");
  EXPECT_EQ(TypeOf(Q::failedRequestQueue[1]), "late");
}

TEST_F(RequestQueue, FailureNoticesAreReadLeniently) {
  OrvoBase::baseUrl = "https://t.example.test";
  Q::processQueues = false;
  // As the native side writes it: no request type, no user id.
  EventData e;
  e.user_id = "user-7";
  nlohmann::json notice = {{"url", "https://t.example.test/new/v2/data/progression"},
                           {"data", e.ToJson()},
                           {"tryCount", 2},
                           {"lastTryTS", 123}};
  Q::HandleFailedNotice(notice.dump());
  EXPECT_TRUE(Q::processQueues);
  ASSERT_EQ(Q::failedRequestQueue.size(), 1u);
  // The type comes from the end of the url, "progression", and the user id from the user_id inside
  // the body, since the notice itself has neither.
  EXPECT_EQ(Q::failedRequestQueue[0].requestType, Type::PROGRESSION);
  EXPECT_EQ(Q::failedRequestQueue[0].userId, "user-7");
  EXPECT_EQ(Q::failedRequestQueue[0].tryCount, 2);
  EXPECT_EQ(Q::failedRequestQueue[0].lastTryTS, 123);

  Q::processQueues = false;
  // A notice that cannot be read adds no report but must still set processQueues again. Otherwise
  // one bad answer would hold up the unforced passes that follow.
  Q::HandleFailedNotice("not json at all");
  EXPECT_TRUE(Q::processQueues);
  EXPECT_EQ(Q::failedRequestQueue.size(), 1u);

  Q::processQueues = false;
  Q::HandleSuccessNotice(R"({"status":"ok"})");
  EXPECT_TRUE(Q::processQueues);
  EXPECT_TRUE(Logged(R"({"status":"ok"})"));
}

TEST_F(RequestQueue, QueuedRequestsReachTheBackendOnePerFrameInOrder) {
  TelemetryServer server;
  ASSERT_TRUE(server.ok());
  OrvoBase::baseUrl = server.BaseUrl();
  Started();
  for (int i = 0; i < 5; ++i) Q::AddToQueue(Request("e" + std::to_string(i)));
  EXPECT_TRUE(Logged("EVENT"));
  RunFrames(1);
  // One frame posts one report, so after the first frame 4 are left and "e1" is in front (5 - 4 =
  // 1). The break at 0 comes before front() is called on an empty queue and before the unsigned
  // counter would wrap.
  for (std::size_t left = 4;; --left) {
    ASSERT_EQ(Q::requestQueue.size(), left);
    if (left == 0) break;
    EXPECT_EQ(TypeOf(Q::requestQueue.front()), "e" + std::to_string(5 - left));  // first in, first out
    RunFrames(1);
  }
  ASSERT_TRUE(PumpUntil([&] { return server.Count("/new/v2/data/event") == 5; }));
  // The server having seen the posts is not enough: the answers travel back through the HTTP
  // client and the native messages. Both must be drained before an empty failed list means
  // anything.
  ASSERT_TRUE(PumpUntil([] { return engine::HttpClient::ActiveCount() == 0 && engine::NativeBridge::PendingMessages() == 0; }));
  RunFrames(1);
  // Each request has its own connection, so arrival order is the server's business; all arrive once.
  auto got = server.RequestsTo("/new/v2/data/event");
  ASSERT_EQ(got.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    const std::string marker = "\"type\":\"e" + std::to_string(i) + "\"";
    EXPECT_EQ(std::count_if(got.begin(), got.end(), [&](const auto& r) { return r.body.find(marker) != std::string::npos; }), 1);
    EXPECT_TRUE(got[i].accepted);
  }
  EXPECT_TRUE(Q::failedRequestQueue.empty());
  EXPECT_TRUE(Logged(R"({"status":"ok"})"));  // the success notices came back through SendMessage
}

TEST_F(RequestQueue, AFailedRequestComesBackAfterItsBackOff) {
  TelemetryServer server;
  ASSERT_TRUE(server.ok());
  OrvoBase::baseUrl = server.BaseUrl();
  server.SetRule("/new/v2/data/event", ServerRule{500, std::string("{}")});
  Started();
  Q::AddToQueue(Request("retry-me"));
  ASSERT_TRUE(PumpUntil([] { return Q::failedRequestQueue.size() == 1; }));
  // A copy, because the entry leaves the failed list when it is sent again, while its lastTryTS is
  // still needed to measure the wait.
  const OrvoRequest failed = Q::failedRequestQueue[0];
  EXPECT_EQ(failed.tryCount, 1);  // two seconds of back-off
  EXPECT_EQ(TypeOf(failed), "retry-me");
  server.ClearRules();

  // Still waiting a little before the back-off ends.
  while (Utilities::Timestamp() < failed.lastTryTS + 1900) RunFrames(1);
  EXPECT_EQ(Q::failedRequestQueue.size(), 1u);
  EXPECT_EQ(server.Count("/new/v2/data/event"), 1u);

  ASSERT_TRUE(PumpUntil([&] { return server.Count("/new/v2/data/event") == 2; }));
  const int64_t waited = Utilities::Timestamp() - failed.lastTryTS;
  EXPECT_GT(waited, 2000);
  EXPECT_LT(waited, 5000);
  ASSERT_TRUE(PumpUntil([] { return engine::HttpClient::ActiveCount() == 0 && engine::NativeBridge::PendingMessages() == 0; }));
  RunFrames(1);
  EXPECT_TRUE(Q::failedRequestQueue.empty());
  for (const auto& r : server.Requests()) EXPECT_TRUE(r.accepted);
}

TEST_F(RequestQueue, AReportMadeBeforeTheUserWasKnownIsKeptAndSentWithTheUser) {
  TelemetryServer server;
  ASSERT_TRUE(server.ok());
  OrvoBase::baseUrl = server.BaseUrl();
  Started();
  OrvoRequest anonymous = Request("anonymous", "");
  anonymous.tryCount = 3;
  anonymous.lastTryTS = Utilities::Timestamp() - 1500;

  // No user yet: the try counts, the report waits in the failed list.
  Q::AddToQueue(anonymous);
  // The report is tried at once although three tries would mean 8000 ms of waiting and only 1500
  // have passed: the back-off applies to the failed list, not to requestQueue. The log line shows
  // the tries, the milliseconds since the last one and the address.
  Q::ProcessQueues(false);
  EXPECT_TRUE(Logged("3 - 1500 -> " + anonymous.url));
  RunFrames(3);
  ASSERT_EQ(Q::failedRequestQueue.size(), 1u);
  // The attempt without a user raised the tries from 3 to 4, which now means a wait of 16000 ms,
  // so the frames above did not try it again.
  EXPECT_EQ(Q::failedRequestQueue[0].tryCount, 4);
  EXPECT_EQ(server.Requests().size(), 0u);

  // Once the user is known the body carries it, and its signature covers the new text.
  UserResponse user;
  user.user_id = "user-42";
  OrvoBase::_userResponse = user;
  // 60 seconds is past the 16000 ms wait, so the next scan releases the report without the test
  // having to wait for it.
  Q::failedRequestQueue[0].lastTryTS = Utilities::Timestamp() - 60000;
  ASSERT_TRUE(PumpUntil([&] { return server.Count("/new/v2/data/event") == 1; }));
  auto got = server.RequestsTo("/new/v2/data/event");
  EXPECT_TRUE(got[0].accepted);
  auto body = engine::ParseJson(got[0].body);
  ASSERT_TRUE(body.ok());
  EXPECT_EQ((*body.value)["user_id"], "user-42");
  EXPECT_EQ((*body.value)["type"], "anonymous");
  ASSERT_TRUE(PumpUntil([] { return Q::InFlightCount() == 0; }));
  EXPECT_TRUE(Q::failedRequestQueue.empty());
}

TEST_F(RequestQueue, AForcedFlushHandsEveryQueuedRequestOver) {
  TelemetryServer server;
  ASSERT_TRUE(server.ok());
  OrvoBase::baseUrl = server.BaseUrl();
  Started();
  Q::processQueues = false;
  for (int i = 0; i < 4; ++i) Q::AddToQueue(Request("f" + std::to_string(i)));
  Q::ForceProcessQueue();
  EXPECT_TRUE(Q::requestQueue.empty());
  // Checked before any frame runs, so the four requests were handed over within the one call, even
  // though processQueues was false.
  EXPECT_EQ(engine::HttpClient::ActiveCount(), 4u);
  EXPECT_TRUE(PumpUntil([&] { return server.Count("/new/v2/data/event") == 4; }));
}

TEST_F(RequestQueue, WithoutANativeControllerTheRequestIsKept) {
  MakeOrvo();
  // The flags are set by hand because Started() would also make a native controller, and this test
  // needs it to be absent.
  Orvo::isInit = true;
  OrvoNetwork::isOpenRequestSuccess = true;
  // With nobody to post to, the attempt counts as a failed try: the report moves to the failed
  // list with tryCount 1 and waits there for its back-off.
  Q::AddToQueue(Request("no-bridge"));
  RunFrames(2);
  ASSERT_EQ(Q::failedRequestQueue.size(), 1u);
  EXPECT_EQ(Q::failedRequestQueue[0].tryCount, 1);
}

TEST_F(RequestQueue, OfflineWithTheNetworkCheckShowsTheDialogAndWaits) {
  TelemetryServer server;
  ASSERT_TRUE(server.ok());
  OrvoBase::baseUrl = server.BaseUrl();
  Orvo* orvo = MakeOrvo();
  orvo->isNetworkCheckActive = true;
  Started();
  engine::SystemInfo::reachabilityOverride = engine::NetworkReachability::NotReachable;
  Q::AddToQueue(Request("offline"));
  RunFrames(10);
  auto* dialog = OrvoNetwork::_networkOfflinePrompt.Get();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->gameObject()->activeInHierarchy());
  EXPECT_EQ(dialog->transform()->parent(), orvo->transform());
  EXPECT_EQ(engine::HttpClient::ActiveCount(), 0u);

  ASSERT_TRUE(dialog->targetButton);
  dialog->targetButton->onClick.Raise();  // still offline: the dialog comes back
  EXPECT_TRUE(dialog->gameObject()->activeSelf());

  engine::SystemInfo::reachabilityOverride = engine::NetworkReachability::ReachableViaCarrierDataNetwork;
  dialog->targetButton->onClick.Raise();
  EXPECT_FALSE(dialog->gameObject()->activeSelf());
  // The report was not added again. It stayed with the queue while offline and goes out once the
  // dialog is closed with a connection present.
  ASSERT_TRUE(PumpUntil([&] { return server.Count("/new/v2/data/event") == 1; }));
}

TEST_F(RequestQueue, WaitUntilWithTimeoutEndsOnThePredicateOrTheGameTimeLimit) {
  Orvo* orvo = MakeOrvo();
  bool flag = false;
  bool ended = false;
  // The pointers are parameters, not captures: a coroutine copies its parameters into its own
  // frame, while captures stay in the lambda object. The flags they point to must outlive the
  // routine.
  auto waiter = [](bool* f, bool* done, float timeout) -> engine::Routine {
    co_await WaitUntilWithTimeout([f] { return *f; }, timeout);
    *done = true;
  };
  orvo->StartCoroutine(waiter(&flag, &ended, 0.5f));
  // 0.45 seconds is short of the 0.5 limit; the further 0.1 below makes 0.55 and passes it.
  RunFor(0.45f);
  EXPECT_FALSE(ended);
  RunFor(0.1f);
  EXPECT_TRUE(ended);

  ended = false;
  // The limit is far beyond the few frames run here, so only the predicate can end this wait.
  orvo->StartCoroutine(waiter(&flag, &ended, 100.0f));
  RunFrames(3);
  EXPECT_FALSE(ended);
  flag = true;
  RunFrames(1);
  EXPECT_TRUE(ended);

  // Game time: a paused clock never times out.
  ended = false;
  flag = false;
  engine::Time::timeScale = 0.0f;
  orvo->StartCoroutine(waiter(&flag, &ended, 0.2f));
  // At a time scale of 0 a full second of frames adds no game time, so the 0.2 limit is not used
  // up. After the scale is back at 1, 0.3 seconds are enough to pass it.
  RunFor(1.0f);
  EXPECT_FALSE(ended);
  engine::Time::timeScale = 1.0f;
  RunFor(0.3f);
  EXPECT_TRUE(ended);
}
