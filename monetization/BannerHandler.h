#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/routine/Routine.h"

namespace QuarnLoft::Monetization {

// The banner placement. No banner exists without an ad network: the routine only marks the place.
class BannerHandler : public engine::Component {
 public:
  engine::Ref<engine::GameObject> bannerCanvas;  // authored; unused while no banner exists

  // The first load starts the banner routine; later loads only keep the flag.
  void OnBannerLoaded();
  void StartBanner();
  void SetBannerActive(bool value);
  bool IsBannerLoaded() const { return _isBannerLoaded; }

 private:
  engine::Routine BannerRoutine();

  bool _isBannerLoaded = false;
};

}  // namespace QuarnLoft::Monetization
