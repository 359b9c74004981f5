// The backend goes away in the middle of a session and comes back: every report made reaches it
// once, none is lost on the way, and the queue stays within its bound meanwhile.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "TelemetryFixture.h"
#include "engine/core/Time.h"
#include "telemetry/OrvoAndroidPlugin.h"
#include "telemetry/OrvoNetwork.h"
#include "telemetry/RequestQueueSystem.h"
#include "telemetry/Utilities.h"
#include "telemetry/models/BaseData.h"

using namespace OrvoSDK;
using namespace OrvoSDK::DataModels;
using Q = OrvoSDK::RequestQueueSystem;
using testsupport::TelemetryServer;

namespace {

class Outage : public telemetrytest::TelemetryTest {
 protected:
  static void Frame() {
    engine::HttpClient::Poll(2);
    engine::Engine::Tick();
  }
  // How often each report (by its type) reached a backend and was accepted.
  static void Count(const TelemetryServer& server, std::map<std::string, int>& arrived) {
    for (const auto& r : server.RequestsTo("/new/v2/data/event"))
      if (r.accepted && r.status == 200) ++arrived[nlohmann::json::parse(r.body).value("type", "")];
  }
};

}  // namespace

TEST_F(Outage, ABackendKilledMidSessionAndBackLaterGetsEveryReportOnce) {
  auto server = std::make_unique<TelemetryServer>();
  ASSERT_TRUE(server->ok());
  const int port = server->port();
  OrvoBase::baseUrl = server->BaseUrl();
  Utilities::SetClockAnchor_(1'700'000'000'000);  // back-offs run on the engine's clock
  MakeOrvo();
  Orvo::isInit = true;
  OrvoNetwork::isOpenRequestSuccess = true;
  OrvoAndroidPlugin::Init();

  std::map<std::string, int> arrived;
  int made = 0;
  std::size_t mostWaiting = 0, mostFailed = 0;
  auto report = [&] {
    EventData e;
    e.type = "r" + std::to_string(made++);
    e.user_id = "user-42";
    Q::AddToQueue(OrvoRequest(OrvoRequest::RequestType::EVENT, e));
  };
  // A few seconds of play with the backend up, then 300 reports while it is gone (three times what
  // the failed list once kept), then it comes back on the same address.
  for (int f = 0; f < 40; ++f) {
    if (f % 2 == 0) report();
    Frame();
  }
  ASSERT_TRUE(PumpUntil([] { return Q::WaitingCount() == 0; }));
  Count(*server, arrived);
  server.reset();
  for (int f = 0; f < 600; ++f) {
    if (f % 2 == 0) report();
    Frame();
    mostWaiting = std::max(mostWaiting, Q::WaitingCount());
    mostFailed = std::max(mostFailed, Q::failedRequestQueue.size());
  }
  EXPECT_GT(mostFailed, 100u) << "the failed reports were not all kept";
  EXPECT_LE(mostWaiting, Q::MaxWaitingCount);
  ASSERT_TRUE(PumpUntil([] { return Q::InFlightCount() == 0; }));
  EXPECT_EQ(Q::WaitingCount(), static_cast<std::size_t>(made) - arrived.size());
  EXPECT_EQ(Q::ReadQueueFile().size(), Q::WaitingCount());

  server = std::make_unique<TelemetryServer>(60.0, port);
  ASSERT_TRUE(server->ok());
  // The longest back-off is 32 s; the clock is moved on while frames run. The wall-clock bound
  // leaves room for a report caught on a connection as the backend went away: on a loaded machine
  // it can wait out the whole request timeout (20 s of real time) before it is sent again.
  ASSERT_TRUE(PumpUntil(
      [] {
        engine::Time::AdvanceRealtime(0.05);
        return Q::WaitingCount() == 0;
      },
      60000, 90.0))
      << Q::WaitingCount() << " of " << made << " reports still waiting";
  ASSERT_TRUE(PumpUntil([] { return engine::HttpClient::ActiveCount() == 0 && engine::NativeBridge::PendingMessages() == 0; }));
  Count(*server, arrived);

  // made = delivered once + waiting + counted drops, with nothing waiting and nothing dropped.
  EXPECT_EQ(Q::DroppedCount(), 0);
  EXPECT_EQ(arrived.size(), static_cast<std::size_t>(made));
  for (int i = 0; i < made; ++i) EXPECT_EQ(arrived["r" + std::to_string(i)], 1) << "r" << i;
  RunFrames(1);
  EXPECT_TRUE(Q::ReadQueueFile().empty());
}
