#pragma once
#include <memory>

#include "common/Singleton.h"
#include "engine/core/Ref.h"
#include "engine/routine/Routine.h"
#include "monetization/BannerHandler.h"
#include "monetization/InterHandler.h"
#include "monetization/RWStatusHandler.h"
#include "monetization/RewardedVideoHandler.h"

namespace QuarnLoft::Monetization {

// The ad placements of the game: rewarded videos with their status, interstitials and the banner.
// Its object carries the RWStatusHandler.
class RWManager : public Singleton<RWManager> {
 public:
  engine::Ref<Monetization::BannerHandler> _bannerHandler;  // authored

  Monetization::BannerHandler* BannerHandler() const { return _bannerHandler.Get(); }
  Monetization::InterHandler* InterHandler() const { return _interHandler.get(); }
  RWStatusHandler* rwStatusHandler() const { return _rwStatusHandler.Get(); }
  Monetization::RewardedVideoHandler* RewardedVideoHandler() const { return _rewardedVideoHandler.get(); }

  void Awake() override;
  void Start() override;

 private:
  engine::Routine StartRoutine();

  std::unique_ptr<Monetization::InterHandler> _interHandler;
  engine::Ref<RWStatusHandler> _rwStatusHandler;
  std::unique_ptr<Monetization::RewardedVideoHandler> _rewardedVideoHandler;
};

}  // namespace QuarnLoft::Monetization
