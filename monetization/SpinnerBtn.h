#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"
#include "monetization/RWStatus.h"

// A rewarded-video button face: the ads icon while a video is available, a spinning spinner until
// then. It follows the status of the RWManager that exists when it is enabled.
class SpinnerBtn : public engine::Component {
 public:
  engine::Ref<engine::GameObject> adsIcon;      // authored
  engine::Ref<engine::GameObject> spinnerIcon;  // authored

  bool IsAdAvailable() const { return _isAdAvailable; }
  bool IsSpinning() const { return _rotationTween.IsActive(); }

  void OnEnable() override { EnableSpinnerButton(); }
  void OnDisable() override { DisableSpinnerButton(); }
  void EnableSpinnerButton();
  void DisableSpinnerButton();
  void UpdateButton(QuarnLoft::Monetization::RWStatus status);

 private:
  void Spin();
  void StopSpin();

  bool _isAdAvailable = false;
  engine::Tween _rotationTween;
  engine::Subscriptions _subscriptions;
};
