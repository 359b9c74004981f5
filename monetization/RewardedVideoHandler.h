#pragma once
#include <functional>
#include <string>

#include "engine/core/Ref.h"
#include "monetization/RWStatusHandler.h"

namespace QuarnLoft::Monetization {

// Rewarded-video requests: the caller registers what a reward does, then asks for a video. With no
// ad network attached a video is "watched" at once when debug ads are on, and never otherwise.
class RewardedVideoHandler {
 public:
  explicit RewardedVideoHandler(RWStatusHandler* rwStatusHandler) : _rwStatusHandler(rwStatusHandler) {}

  // Kept only while a video is available; otherwise dropped without a word.
  RewardedVideoHandler& OnSuccess(std::function<void()> success);
  RewardedVideoHandler& OnFail(std::function<void()> fail);
  RewardedVideoHandler& OnSkip(std::function<void()> skip);

  // Ignored while a video is being watched. Debug ads grant the reward inside this call.
  void ShowRewarded(const std::string& eventID);
  // A granted reward: the next interstitial moves away, then the success callback. The callbacks
  // are spent with it, so one video never pays twice.
  void RwSuccess();
  void RwFail();
  void OnRewardedVideoOpened();
  void ResetRwCheck();
  void ResetEventResults();

  const std::string& EventID() const { return _eventID; }

 private:
  bool IsAvailable() const;

  std::string _eventID;
  std::function<void()> _onRwSuccess;
  std::function<void()> _onRwFail;
  std::function<void()> _onRwSkip;
  engine::Ref<RWStatusHandler> _rwStatusHandler;
};

}  // namespace QuarnLoft::Monetization
