// Progression reports: the repeat filter, try counts, the player level and its 2 s guard, durations
// with pauses; the frame-rate samples and their low-average report; one error report per message
// and level.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TelemetryFixture.h"
#include "engine/core/Time.h"
#include "engine/io/Files.h"
#include "engine/io/Json.h"
#include "engine/io/Prefs.h"
#include "telemetry/MonitoringSystem.h"
#include "telemetry/ProgressionTracker.h"
#include "telemetry/RequestQueueSystem.h"

using namespace OrvoSDK;
using namespace OrvoSDK::DataModels;
using Q = OrvoSDK::RequestQueueSystem;
using Type = OrvoRequest::RequestType;

namespace {

class Progression : public telemetrytest::TelemetryTest {
 protected:
  void SetUp() override {
    TelemetryTest::SetUp();
    MakeOrvo();
  }

  // A new launch with nothing waiting.
  static void ClearQueue() {
    Q::Reset_();
    engine::Files::Delete(engine::Files::DataPath(Q::QUEUE_DATA_FILE));
  }
  // The reports of one type not yet delivered, as JSON bodies.
  static std::vector<nlohmann::json> Queued(Type type) {
    std::vector<nlohmann::json> out;
    for (const auto& r : Q::Unsent())
      if (r.requestType == type) out.push_back(nlohmann::json::parse(r.data));
    return out;
  }
  static std::string Types() {
    std::string s;
    for (const auto& j : Queued(Type::PROGRESSION)) s += (s.empty() ? "" : ",") + j["type"].get<std::string>();
    return s;
  }
};

}  // namespace

TEST_F(Progression, TheRepeatFilterTable) {
  using E = LevelEvent;
  struct Case {
    const char* name;
    std::vector<E> events;
    std::string reports;  // progression types queued, in order
    std::string levelAfter;
  } cases[] = {
      {"start twice", {E::Start, E::Start}, "start", "1"},
      {"complete without start", {E::Complete, E::Fail, E::Start}, "start", "1"},
      {"start complete complete", {E::Start, E::Complete, E::Complete}, "start,complete", "2"},
      {"start fail start complete", {E::Start, E::Fail, E::Start, E::Complete}, "start,fail,start,complete", "2"},
      {"fail then fail", {E::Start, E::Fail, E::Fail}, "start,fail", "1"},
      {"pause before start", {E::Pause, E::Start}, "start", "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearQueue();
    ProgressionTracker::Reset_();
    engine::PlayerPrefs::DeleteAll();
    for (E e : c.events) {
      Orvo::SendProgressionData(e, nullptr);
      RunFor(2.5f);  // past the level guard
    }
    EXPECT_EQ(Types(), c.reports);
    EXPECT_EQ(ProgressionTracker::GetPlayerLevel(), c.levelAfter);
  }
}

TEST_F(Progression, TryCountsPerLevelAcrossAttempts) {
  ProgressionTracker::SetPlayerLevel("3");
  Orvo::SendProgressionData(LevelEvent::Start, nullptr);
  Orvo::SendProgressionData(LevelEvent::Fail, nullptr);
  Orvo::SendProgressionData(LevelEvent::Start, nullptr);
  auto p = Queued(Type::PROGRESSION);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0]["level"], "3");
  EXPECT_EQ(p[0]["level_try_count"], 1);
  EXPECT_EQ(p[1]["level_try_count"], 1);  // the fail belongs to the first attempt
  EXPECT_EQ(p[2]["level_try_count"], 2);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Orvo_Player_Game_Level_3_Try_Count"), 2);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Orvo_Player_Game_Level_4_Try_Count", -1), -1);
}

TEST_F(Progression, TwoCompletesWithinTwoSecondsAdvanceTheLevelOnce) {
  for (int i = 0; i < 2; ++i) {
    Orvo::SendProgressionData(LevelEvent::Start, nullptr);
    RunFor(0.5f);
    Orvo::SendProgressionData(LevelEvent::Complete, nullptr);
  }
  EXPECT_EQ(Types(), "start,complete,start,complete");
  EXPECT_EQ(ProgressionTracker::GetPlayerLevel(), "2");
  // A level text that is not a number stays as it is, and so does the guard.
  ProgressionTracker::SetPlayerLevel(" 1,204 ");
  RunFor(2.5f);
  ProgressionTracker::IncrementPlayerLevel();
  EXPECT_EQ(ProgressionTracker::GetPlayerLevel(), "1205");
  ProgressionTracker::SetPlayerLevel("bonus");
  RunFor(2.5f);
  ProgressionTracker::IncrementPlayerLevel();
  EXPECT_EQ(ProgressionTracker::GetPlayerLevel(), "bonus");
}

TEST_F(Progression, DurationsCountGameTimeAndLeaveOutAReportedPause) {
  auto* orvo = Orvo::Instance();
  Orvo::SendProgressionData(LevelEvent::Start, nullptr);
  RunFor(3.0f);
  // The app goes away for 5 s of game time after a Pause: the pause is left out on return.
  Orvo::SendProgressionData(LevelEvent::Pause, nullptr);  // refused while the level plays
  ProgressionTracker::LastPostedProgressionEvent = LevelEvent::Pause;
  orvo->OnApplicationFocus(false);
  RunFor(5.0f);
  orvo->OnApplicationFocus(true);
  EXPECT_TRUE(ProgressionTracker::IsLevelPlaying);
  RunFor(2.0f);
  Orvo::SendProgressionData(LevelEvent::Fail, nullptr);
  auto p = Queued(Type::PROGRESSION);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[1]["type"], "fail");
  EXPECT_NEAR(p[1]["level_duration"].get<double>(), 5.0, 0.11);

  // Without the Pause the time away counts.
  ClearQueue();
  Orvo::SendProgressionData(LevelEvent::Start, nullptr);
  RunFor(1.0f);
  orvo->OnApplicationFocus(false);
  RunFor(4.0f);
  orvo->OnApplicationFocus(true);
  Orvo::SendProgressionData(LevelEvent::Fail, nullptr);
  p = Queued(Type::PROGRESSION);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_NEAR(p[1]["level_duration"].get<double>(), 5.0, 0.11);
  EXPECT_EQ(ProgressionTracker::CurrentLevelDuration, 0.0);
}

TEST_F(Progression, ALowAverageFrameRateIsReportedOncePerLevel) {
  // Samples 25, 28.4 and 31.2 (frames of 40, 35.2 and 32.05 ms) average 28.2.
  const float frames[] = {1.0f / 25.0f, 1.0f / 28.4f, 1.0f / 31.2f};
  auto playLevel = [&] {
    RunFrames(1);
    engine::Engine::Tick(frames[0]);
    Orvo::SendProgressionData(LevelEvent::Start, nullptr);
    for (int i = 1; i < 3; ++i) {
      // Up to the next sample time on ordinary frames, then one slow frame past it.
      while (engine::Time::time + frames[i] <= MonitoringSystem::nextFpsRecordTime) engine::Engine::Tick(1.0f / 60.0f);
      engine::Engine::Tick(frames[i]);
    }
    ASSERT_TRUE(MonitoringSystem::fpsRecords);
    EXPECT_EQ(*MonitoringSystem::fpsRecords, (std::vector<double>{25.0, 28.4, 31.2}));
    Orvo::SendProgressionData(LevelEvent::Fail, nullptr);
  };
  playLevel();
  auto m = Queued(Type::MONITORING);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0]["type"], "low_avg_fps");
  EXPECT_EQ(m[0]["log_data"], R"({"fps":28.2})");
  EXPECT_EQ(m[0]["level"], "1");
  EXPECT_EQ(engine::PlayerPrefs::GetInt("low_avg_fps_1_reported"), 1);
  EXPECT_FALSE(MonitoringSystem::isRecordFPSOn);

  ClearQueue();
  playLevel();
  EXPECT_TRUE(Queued(Type::MONITORING).empty());

  // 60 frames a second is no report.
  ClearQueue();
  ProgressionTracker::SetPlayerLevel("2");
  Orvo::SendProgressionData(LevelEvent::Start, nullptr);
  RunFor(5.0f);
  Orvo::SendProgressionData(LevelEvent::Fail, nullptr);
  EXPECT_TRUE(Queued(Type::MONITORING).empty());
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("low_avg_fps_2_reported"));
}

TEST_F(Progression, AnErrorIsReportedOncePerMessageAndLevel) {
  engine::Debug::LogError("texture missing");
  engine::Debug::LogError("texture missing");
  engine::Debug::LogException("null reference");
  engine::Debug::LogWarning("only a warning");
  engine::Debug::Log("only a line");
  ProgressionTracker::SetPlayerLevel("2");
  engine::Debug::LogError("texture missing");
  auto m = Queued(Type::MONITORING);
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0]["type"], "error");
  EXPECT_EQ(m[0]["level"], "1");
  auto log = nlohmann::json::parse(m[0]["log_data"].get<std::string>());
  EXPECT_EQ(log["log_string"], "texture missing");
  EXPECT_TRUE(log.contains("stack_trace"));
  EXPECT_EQ(m[1]["type"], "exception");
  EXPECT_EQ(m[2]["level"], "2");
  EXPECT_EQ(engine::PlayerPrefs::GetInt("error_texture missing_1_reported"), 1);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("exception_null reference_1_reported"), 1);
  // Without the component nothing listens.
  engine::Destroy(Orvo::Instance()->gameObject());
  ClearQueue();
  engine::Debug::LogError("after the SDK is gone");
  EXPECT_TRUE(Q::requestQueue.empty());
}
