// The splash start-up: at least 2 s, and until the telemetry client is ready (at most 999 s).
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "shell/AnalyticsManager.h"
#include "shell/GameManager.h"
#include "telemetry/Orvo.h"
#include "telemetry/OrvoBase.h"
#include "telemetry/TelemetryReset.h"
#include "tests/shell/ShellFixture.h"

namespace {
using namespace shelltest;
using Quarn::Loft::SceneManagement::GameManager;

class SplashStartupTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    for (const char* scene : {"GameScene1", "GameScene2"}) RegisterMarkerScene(scene);
    GameManager::GetOrCreate()->SetSceneLoadSettings(Settings(0, 2));
  }
  void TearDown() override {
    engine::Application::SetAssetsPath("");
    ShellTest::TearDown();
  }

  // The splash with (or without) the client; answers the game time at which the level scene came.
  double Run(bool withClient, float readyAt, float maxSeconds) {
    if (withClient) {
      auto* go = engine::GameObject::Create("Orvo", nullptr, false);
      go->AddComponentWith<OrvoSDK::Orvo>([](OrvoSDK::Orvo& o) { o.initManually = true; });
      go->SetActive(true);
      // No settings asset and no app id: the start-up stops at once; the test says when it is ready.
      engine::Application::SetAssetsPath(dataDir);
      ::unsetenv("ORVO_APP_ID");
    }
    auto* go = engine::GameObject::Create("AnalyticsManager");
    go->AddComponent<Quarn::Loft::Analytics::AnalyticsManager>();
    const double step = 1.0 / 60.0;
    while (engine::Time::timeAsDouble() < maxSeconds) {
      if (withClient && readyAt >= 0 && engine::Time::timeAsDouble() >= readyAt) OrvoSDK::Orvo::isInit = true;
      engine::Engine::Tick(static_cast<float>(step));
      if (ActiveScene() == "GameScene1") return engine::Time::timeAsDouble();
    }
    return -1;
  }
};
}  // namespace

TEST_F(SplashStartupTest, TheLevelComesAtTwoSecondsOrRightAfterTheClientIsReady) {
  struct Case {
    const char* name;
    bool withClient;
    float readyAt;  // -1: never
    float maxSeconds;
    double from, to;
  } cases[] = {
      {"ready at 0.5 s", true, 0.5f, 10.0f, 2.0, 2.15},
      {"ready at 3 s", true, 3.0f, 10.0f, 3.0, 3.15},  // a few frames after it is ready
      {"no client", false, -1.0f, 10.0f, 2.0, 2.15},
      {"never ready", true, -1.0f, 1010.0f, 999.0, 999.4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Engine::Reset();
    OrvoSDK::ResetTelemetryStatics();
    GameManager::GetOrCreate()->SetSceneLoadSettings(Settings(0, 2));
    const double at = Run(c.withClient, c.readyAt, c.maxSeconds);
    EXPECT_GE(at, c.from);
    EXPECT_LE(at, c.to);
  }
  EXPECT_TRUE(OrvoSDK::Orvo::IsInitStarted());
}
