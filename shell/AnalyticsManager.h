#pragma once
// The splash scene's start-up: starts the telemetry client, keeps the splash up for at least 2 s
// and until the client is ready (at most 999 s of game time), applies the remote configuration and
// hands over to the current level's scene. The analytics hooks send nothing in this build.
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/routine/Routine.h"

namespace Quarn::Loft::Analytics {

class AnalyticsManager : public engine::Component {
 public:
  static constexpr float SplashSeconds = 2.0f;
  static constexpr float TimeoutSeconds = 999.0f;

  void Awake() override;
  void Start() override;

  // The game scene has been asked for.
  bool IsHandedOver() const { return handedOver_; }

  static void LogLevelStartEvent(int /*level*/) {}
  static void LogLevelCompleteEvent(int /*level*/, std::optional<int> /*score*/ = std::nullopt) {}
  static void LogLevelFailEvent(int /*level*/, std::optional<int> /*score*/ = std::nullopt) {}
  static void CustomEvent(const std::string& /*eventKey*/, int /*eventLevel*/) {}
  static void LogStoreClickedEvent() {}
  static void LogRandomSkinUnlockEvent(int /*unlockableClusterID*/, int /*unlockPrice*/) {}
  static void LogMoneyRewardedEvent() {}
  static void LogPromptOfferedEvent(const std::string& /*promptID*/) {}
  static void LogPromptDeclinedEvent(const std::string& /*promptID*/) {}
  static void LogJourneyEvent(int /*journeyLevel*/, const std::string& /*type*/, float /*duration*/) {}

 private:
  engine::Routine LoadLevelScene();
  bool handedOver_ = false;
};

}  // namespace Quarn::Loft::Analytics
