/*
 * Holds one pending reward request: up to three callbacks and an event ID. Callbacks are accepted
 * while the status handler reports Available; ShowRewarded then stores the ID and, with debug ads
 * on, runs RwSuccess at once, which resets the journey timer, empties the request and calls the
 * success callback. Callers must register before they show, since the reward can be paid inside
 * that call.
 */
#include "monetization/RewardedVideoHandler.h"

#include "engine/core/Time.h"
#include "monetization/RWConfig.h"
#include "monetization/UserJourneyReporter.h"

namespace QuarnLoft::Monetization {

bool RewardedVideoHandler::IsAvailable() const {
  return _rwStatusHandler && _rwStatusHandler->RwStatus() == RWStatus::Available;
}

RewardedVideoHandler& RewardedVideoHandler::OnSuccess(std::function<void()> success) {
  if (IsAvailable()) _onRwSuccess = std::move(success);
  return *this;
}

RewardedVideoHandler& RewardedVideoHandler::OnFail(std::function<void()> fail) {
  if (IsAvailable()) _onRwFail = std::move(fail);
  return *this;
}

RewardedVideoHandler& RewardedVideoHandler::OnSkip(std::function<void()> skip) {
  if (IsAvailable()) _onRwSkip = std::move(skip);
  return *this;
}

void RewardedVideoHandler::ShowRewarded(const std::string& eventID) {
  if (_rwStatusHandler && _rwStatusHandler->RwStatus() == RWStatus::Watching) return;
  _eventID = eventID;
  if (RWConfig::IsDebugAdsEnable()) RwSuccess();
}

void RewardedVideoHandler::RwSuccess() {
  // ResetTimer also starts the timer again if OnRewardedVideoOpened had paused it.
  if (auto* reporter = UserJourneyReporter::Instance()) reporter->ResetTimer();
  // Taken out first: the callback may register the next reward.
  auto success = std::exchange(_onRwSuccess, nullptr);
  // Clears the fail and skip callbacks as well; run after the success callback it would wipe what
  // that one registers.
  ResetEventResults();
  if (success) success();
}

void RewardedVideoHandler::RwFail() {
  if (_onRwFail) _onRwFail();
}

void RewardedVideoHandler::OnRewardedVideoOpened() {
  if (auto* reporter = UserJourneyReporter::Instance()) reporter->Pause();
  engine::Time::timeScale = 0.0f;
}

void RewardedVideoHandler::ResetRwCheck() {
  if (_rwStatusHandler && _rwStatusHandler->RwStatus() != RWStatus::Unavailable)
    _rwStatusHandler->SetRwStatus(RWStatus::Unavailable);
  ResetEventResults();
}

void RewardedVideoHandler::ResetEventResults() {
  _eventID.clear();
  _onRwSuccess = nullptr;
  _onRwFail = nullptr;
  _onRwSkip = nullptr;
}

}  // namespace QuarnLoft::Monetization
