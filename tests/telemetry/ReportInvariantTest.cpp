// Every report made is delivered once or still waiting, over seeded random runs of reports, native
// answers (delivered, failed, never), focus changes, relaunches and crashes; and the clocks the
// reports carry follow the wall clock, however slow the frames.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <random>
#include <thread>

#include "TelemetryFixture.h"
#include "engine/core/Time.h"
#include "engine/io/Files.h"
#include "telemetry/OrvoAndroidPlugin.h"
#include "telemetry/OrvoNetwork.h"
#include "telemetry/RequestQueueSystem.h"
#include "telemetry/Utilities.h"
#include "telemetry/models/BaseData.h"

using namespace OrvoSDK;
using namespace OrvoSDK::DataModels;
using Q = OrvoSDK::RequestQueueSystem;

namespace {

// A native side that keeps what it was handed; the test answers for it.
class HeldController : public engine::NativeObject {
 public:
  struct Post {
    std::string body, auth;
    int32_t tryCount;
  };
  std::vector<Post> posts;
  HeldController() : NativeObject("com.quarn.orvosdk.OrvoController") {
    Define("OrvoPost", [this](const engine::NativeArgs& a) -> engine::NativeResult {
      posts.push_back({std::get<std::string>(a[1]), std::get<std::string>(a[3]), std::get<int32_t>(a[4])});
      return {};
    });
    Define("FetchAdId", [](const engine::NativeArgs&) -> engine::NativeResult { return {std::string("ad"), {}}; });
    Define("getBuildNumber", [](const engine::NativeArgs&) -> engine::NativeResult { return {std::string("1"), {}}; });
  }
};

class ReportInvariant : public telemetrytest::TelemetryTest {};

// The event's own name ("" for the session reports that focus changes add; they are not counted).
std::string TypeOf(const std::string& body) {
  auto j = nlohmann::json::parse(body);
  return j.contains("type") ? j["type"].get<std::string>() : "";
}

}  // namespace

TEST_F(ReportInvariant, EveryReportIsDeliveredOnceOrStillWaiting) {
  for (unsigned seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    engine::Files::Delete(engine::Files::DataPath(Q::QUEUE_DATA_FILE));
    std::map<std::string, int> delivered;  // report -> times delivered
    std::set<std::string> made;
    int next = 0;
    auto controller = std::make_shared<HeldController>();
    auto launch = [&] {
      ResetTelemetryStatics();
      OrvoBase::appID = testsupport::TelemetryServer::kAppId;
      OrvoBase::appSecret = testsupport::TelemetryServer::kSecret;
      OrvoBase::baseUrl = "http://127.0.0.1:9";
      Utilities::SetClockAnchor_(1'700'000'000'000);  // back-offs follow the engine's real time here
      if (!Orvo::Instance()) MakeOrvo();
      Orvo::isInit = true;
      OrvoNetwork::isOpenRequestSuccess = true;
      controller = std::make_shared<HeldController>();
      OrvoAndroidPlugin::orvoController = controller;
      Q::RebuildQueue();
    };
    launch();
    for (int step = 0; step < 150; ++step) {
      const int what = static_cast<int>(rng() % 100);
      if (what < 35) {
        EventData e;
        e.type = "r" + std::to_string(next++);
        e.user_id = "user-42";
        made.insert(e.type);
        Q::AddToQueue(OrvoRequest(OrvoRequest::RequestType::EVENT, e));
      } else if (what < 65 && !controller->posts.empty()) {
        // The native side answers one of the posts it holds.
        const std::size_t i = rng() % controller->posts.size();
        auto post = controller->posts[i];
        controller->posts.erase(controller->posts.begin() + static_cast<std::ptrdiff_t>(i));
        // Failures stay below the failed list's cap of 100, past which the list drops them by design.
        if (rng() % 3 || Q::failedRequestQueue.size() >= 90) {
          ++delivered[TypeOf(post.body)];
          Q::HandleDeliveredNotice(post.auth);
        } else {
          nlohmann::json n = {{"url", "http://127.0.0.1:9/new/v2/data/event"}, {"data", post.body},
                              {"tryCount", post.tryCount}, {"lastTryTS", 0}, {"statusCode", 500}};
          Q::HandleFailedNotice(n.dump());
        }
      } else if (what < 70) {
        Orvo::Instance()->OnApplicationFocus(false);
        Orvo::Instance()->OnApplicationFocus(true);
      } else if (what < 73) {
        // A crash at the end of a frame (the file is written there): memory and unanswered posts are
        // gone; the file is what is left.
        RunFrames(1);
        engine::Destroy(Orvo::Instance()->gameObject());
        RunFrames(1);
        launch();
      } else if (what < 75) {
        // Time passes: failed reports come out of their back-off.
        engine::Time::AdvanceRealtime(40.0);
      } else {
        RunFrames(1);
      }
    }
    RunFrames(1);
    // Whatever was not delivered is in the file: read it as the next launch would.
    std::set<std::string> waiting;
    for (const auto& r : Q::ReadQueueFile()) waiting.insert(TypeOf(r.data));
    for (const auto& [type, times] : delivered) EXPECT_EQ(times, 1) << type << " delivered twice";
    for (const auto& type : made) {
      const bool was = delivered.count(type) > 0;
      const bool is = waiting.count(type) > 0;
      EXPECT_TRUE(was || is) << type << " lost";
      EXPECT_FALSE(was && is) << type << " delivered and still waiting";
    }
  }
}

TEST_F(ReportInvariant, DatesFollowTheWallClockThroughSlowFramesAndTimeAway) {
  const double uptime0 = Utilities::RealTimeSinceStartup();
  const int64_t wall0 = Utilities::Timestamp();
  // Twenty 400 ms frames: the engine's game clock is capped, the reports' clocks are not.
  for (int i = 0; i < 20; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    engine::Engine::Tick(0.4f);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // away, no frames at all
  const auto wallMs = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  };
  // Bracketed by the wall clock (a little slack for the anchored clock), so a loaded machine
  // pausing the test cannot make it fail.
  const int64_t before = wallMs();
  BaseData b;
  b.CreateBaseData(1);
  const int64_t after = wallMs();
  EXPECT_GE(b.creation_date - wall0, 1000);
  EXPECT_GE(b.creation_date, before - 20);
  EXPECT_LE(b.creation_date, after + 20);
  EXPECT_GE(b.real_time_since_start_up - uptime0, 1.0);
  EXPECT_LT(engine::Time::time, 7.0f);  // the capped game clock, for contrast
}
