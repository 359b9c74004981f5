#include "shell/AnalyticsManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "shell/GameManager.h"
#include "shell/GameSettings.h"
#include "shell/RemoteManager.h"
#include "shell/SplashHooks.h"
#include "telemetry/Orvo.h"

namespace Quarn::Loft::Analytics {

void AnalyticsManager::Awake() {
  // No social-network SDK is attached in this build: there is no activation to report.
  engine::DontDestroyOnLoad(gameObject());
}

void AnalyticsManager::Start() { StartCoroutine(LoadLevelScene()); }

engine::Routine AnalyticsManager::LoadLevelScene() {
  float timer = SplashSeconds;
  float timeoutSec = TimeoutSeconds;
  OrvoSDK::Orvo* orvo = OrvoSDK::Orvo::Instance();
  if (orvo) {
    const auto settings = GameSettings::GameSettingsSo();
    const bool debug = settings && settings->isDebugBuild;
    orvo->environment = debug ? OrvoSDK::OrvoEnvironment::Development : OrvoSDK::OrvoEnvironment::Production;
    // The build's flag decides what the reports say, not only what the component was authored with.
    OrvoSDK::OrvoBase::Environment = orvo->environment;
    orvo->Init();
  } else {
    // Without the SDK there is nothing to wait for: the splash only shows its 2 s.
    engine::Debug::LogWarning("AnalyticsManager: no telemetry client; the game starts without it");
  }
  while (orvo && !OrvoSDK::Orvo::IsInit()) {
    co_await engine::NextFrame();
    timeoutSec -= engine::Time::deltaTime;
    timer -= engine::Time::deltaTime;
    if (timeoutSec < 0) {
      engine::Debug::LogWarning("AnalyticsManager: the telemetry client did not start in time");
      break;
    }
  }
  while (timer > 0) {
    co_await engine::NextFrame();
    timer -= engine::Time::deltaTime;
  }
  co_await engine::NextFrame();
  if (auto* remote = RemoteManager::Instance()) remote->SetupRemote();
  else RemoteManager::SetupLevelRemote();
  co_await engine::NextFrame();
  // The user-journey timer and any other service that starts with the first level.
  SplashHooks::BeforeFirstLevel.Raise();
  handedOver_ = true;
  SceneManagement::GameManager::GetOrCreate()->LoadCurrentLevelScene(false);
}

}  // namespace Quarn::Loft::Analytics
