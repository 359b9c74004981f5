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
#include "telemetry/QueueJournal.h"
#include "telemetry/RequestQueueSystem.h"
#include "telemetry/Utilities.h"
#include "telemetry/models/BaseData.h"

using namespace OrvoSDK;
using namespace OrvoSDK::DataModels;
using Q = OrvoSDK::RequestQueueSystem;

namespace {

using telemetrytest::HeldController;

class ReportInvariant : public telemetrytest::TelemetryTest {};

// The event's own name ("" for the session reports that focus changes add; they are not counted).
std::string TypeOf(const std::string& body) {
  auto j = nlohmann::json::parse(body);
  return j.contains("type") ? j["type"].get<std::string>() : "";
}

// A report's name: the event's own, or the session report's order number (found in the text, as
// these bodies hold no other member of those names).
std::string KeyOf(const std::string& body) {
  auto member = [&](const std::string& name) -> std::string {
    const std::size_t at = body.find("\"" + name + "\":");
    if (at == std::string::npos) return "";
    const std::size_t from = at + name.size() + 3;
    return body.substr(from, body.find_first_of(",}", from) - from);
  };
  const std::string type = member("type");
  return type.empty() ? "session:" + member("order") : type.substr(1, type.size() - 2);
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
        if (rng() % 3) {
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

// Long sessions through outages of the backend (every post fails while it lasts, some long enough
// to fill the queue's bound), focus changes, and kills at the end of a frame or in its middle (what
// was made since the last write was never queued; what was written must survive). At the end:
// made = delivered once + waiting + counted drops.
TEST_F(ReportInvariant, MadeIsDeliveredOncePlusWaitingPlusCountedDrops) {
  int64_t droppedInAll = 0;
  for (unsigned seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed * 7919u);
    engine::Files::Delete(engine::Files::DataPath(Q::QUEUE_DATA_FILE));
    std::set<std::string> made;
    std::vector<std::string> unwritten;  // made since the journal last reached the file
    std::map<std::string, int> delivered;
    int next = 0;
    std::shared_ptr<HeldController> controller;
    auto launch = [&] {
      ResetTelemetryStatics();
      OrvoBase::appID = testsupport::TelemetryServer::kAppId;
      OrvoBase::appSecret = testsupport::TelemetryServer::kSecret;
      OrvoBase::baseUrl = "http://127.0.0.1:9";
      Utilities::SetClockAnchor_(1'700'000'000'000);
      if (!Orvo::Instance()) MakeOrvo()->isLogModeActive = false;  // no whole queue in the log at each save
      Orvo::isInit = true;
      OrvoNetwork::isOpenRequestSuccess = true;
      controller = std::make_shared<HeldController>();
      OrvoAndroidPlugin::orvoController = controller;
      Q::RebuildQueue();
    };
    auto frames = [&](int n) {
      RunFrames(n);
      unwritten.clear();
    };
    launch();
    // Phases of the backend: up, or down for a while; one seed in three has an outage that outlasts
    // the bound.
    const int longOutageAt = seed % 3 == 0 ? 300 : -1;
    bool up = true;
    int phaseLeft = 200;
    for (int step = 0; step < 2400; ++step) {
      if (step == longOutageAt) {
        up = false;
        phaseLeft = 1900;
      } else if (--phaseLeft <= 0) {
        up = !up;
        phaseLeft = up ? 100 + static_cast<int>(rng() % 300) : 20 + static_cast<int>(rng() % 250);
      }
      const int what = static_cast<int>(rng() % 1000);
      if (what < 250) {
        for (int k = 1 + static_cast<int>(rng() % 4); k > 0; --k) {
          EventData e;
          e.type = "r" + std::to_string(next++);
          e.user_id = "user-42";
          made.insert(e.type);
          unwritten.push_back(e.type);
          Q::AddToQueue(OrvoRequest(OrvoRequest::RequestType::EVENT, e));
        }
      } else if (what < 600) {
        // The native side answers some of what it holds: delivered while the backend is up.
        for (int k = 1 + static_cast<int>(rng() % 6); k > 0 && !controller->posts.empty(); --k) {
          const std::size_t i = rng() % controller->posts.size();
          auto post = controller->posts[i];
          controller->posts.erase(controller->posts.begin() + static_cast<std::ptrdiff_t>(i));
          if (up) {
            ++delivered[KeyOf(post.body)];
            Q::HandleDeliveredNotice(post.auth);  // written at once, with all before it
            unwritten.clear();
          } else {
            nlohmann::json n = {{"url", "http://127.0.0.1:9/new/v2/data/event"}, {"data", post.body},
                                {"tryCount", post.tryCount}, {"lastTryTS", 0}, {"statusCode", 0}};
            Q::HandleFailedNotice(n.dump());
          }
        }
      } else if (what < 610) {
        // The session report it makes counts as made too.
        made.insert("session:" + std::to_string(OrvoBase::CurrentSession().order));
        Orvo::Instance()->OnApplicationFocus(false);
        Orvo::Instance()->OnApplicationFocus(true);
        unwritten.clear();
      } else if (what < 612) {
        // Killed at the end of a frame.
        frames(1);
        engine::Destroy(Orvo::Instance()->gameObject());
        RunFrames(1);
        launch();
      } else if (what < 614) {
        // Killed in the middle of a frame: its reports never reached the queue's file.
        for (const auto& t : unwritten) made.erase(t);
        unwritten.clear();
        engine::Destroy(Orvo::Instance()->gameObject());
        RunFrames(1);
        launch();
      } else if (what < 630) {
        engine::Time::AdvanceRealtime(40.0);  // failed reports come out of their back-off
      } else {
        frames(1 + static_cast<int>(rng() % 3));
      }
      ASSERT_LE(Q::WaitingCount(), Q::MaxWaitingCount);
    }
    frames(1);
    const auto file = QueueJournal::Parse(engine::Files::ReadText(engine::Files::DataPath(Q::QUEUE_DATA_FILE)).value_or(""));
    ASSERT_TRUE(file);
    std::map<std::string, int> waiting;
    for (const auto& e : file->waiting) ++waiting[KeyOf(e.request.data)];
    for (const auto& [type, times] : delivered) {
      EXPECT_EQ(times, 1) << type << " delivered twice";
      EXPECT_EQ(waiting.count(type), 0u) << type << " delivered and still waiting";
      EXPECT_EQ(made.count(type), 1u) << type << " delivered but never queued";
    }
    for (const auto& [type, times] : waiting) {
      EXPECT_EQ(times, 1) << type << " waiting twice";
      EXPECT_EQ(made.count(type), 1u) << type << " waiting but never queued";
    }
    EXPECT_EQ(made.size(), delivered.size() + waiting.size() + static_cast<std::size_t>(file->dropped));
    EXPECT_LE(file->waiting.size(), Q::MaxWaitingCount);
    if (longOutageAt >= 0) {
      EXPECT_GT(file->dropped, 0) << "the long outage did not reach the bound";
    }
    droppedInAll += file->dropped;
  }
  EXPECT_GT(droppedInAll, 0);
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
