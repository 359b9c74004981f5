/*
 * Builds the ad handlers in Awake and owns the rewarded and interstitial ones, whose accessors
 * return null before then.
 */
#include "monetization/RWManager.h"

#include "engine/core/Log.h"
#include "monetization/MonetizationStatics.h"

namespace QuarnLoft::Monetization {

void RWManager::Awake() {
  EnsureMonetizationResetHook();
  _rwStatusHandler = GetComponent<RWStatusHandler>();
  if (!_rwStatusHandler) engine::Debug::LogWarning("RWManager: no RWStatusHandler on its object", this);
  // Created after the status look-up because it takes that pointer, which is null when the
  // component is absent.
  _rewardedVideoHandler = std::make_unique<Monetization::RewardedVideoHandler>(_rwStatusHandler.Get());
  _interHandler = std::make_unique<Monetization::InterHandler>();
}

void RWManager::Start() { StartCoroutine(StartRoutine()); }

engine::Routine RWManager::StartRoutine() { co_await engine::NextFrame(); }

}  // namespace QuarnLoft::Monetization
