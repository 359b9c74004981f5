/*
 * Switches a button between its ads icon and a spinning icon as the rewarded-video status changes.
 * Enabling applies the current status and then subscribes to changes; disabling unsubscribes,
 * stops the tween and hides both icons.
 */
#include "monetization/SpinnerBtn.h"

#include "engine/tween/TweenShortcuts.h"
#include "monetization/RWManager.h"

namespace ads = QuarnLoft::Monetization;

void SpinnerBtn::EnableSpinnerButton() {
  transform()->SetLocalEulerAngles(glm::vec3(0.0f));
  auto* manager = ads::RWManager::Instance();
  if (!manager || !manager->rwStatusHandler()) return;
  // The event reports only changes, so the status that already holds has to be applied by hand.
  UpdateButton(manager->rwStatusHandler()->RwStatus());
  _subscriptions.Add(manager->rwStatusHandler()->OnRwStatusChange, [this](ads::RWStatus s) { UpdateButton(s); });
}

void SpinnerBtn::DisableSpinnerButton() {
  // The subscription set notices by itself a status handler that is already gone.
  _subscriptions.Clear();
  StopSpin();
  if (adsIcon) adsIcon->SetActive(false);
  if (spinnerIcon) spinnerIcon->SetActive(false);
}

void SpinnerBtn::UpdateButton(ads::RWStatus status) {
  if (status == ads::RWStatus::Available) {
    _isAdAvailable = true;
    StopSpin();
    if (adsIcon) adsIcon->SetActive(true);
    if (spinnerIcon) spinnerIcon->SetActive(false);
    return;
  }
  if (adsIcon) adsIcon->SetActive(false);
  if (spinnerIcon) spinnerIcon->SetActive(true);
  _isAdAvailable = false;
  Spin();
}

void SpinnerBtn::Spin() {
  // A change from Unavailable to Watching calls Spin() again; without this, two tweens would turn
  // one icon.
  StopSpin();
  if (!spinnerIcon) return;
  _rotationTween = engine::LocalRotateTo(spinnerIcon->transform(), glm::vec3(0.0f, 360.0f, 0.0f), 3.0f,
                                         engine::RotateMode::FastBeyond360)
                       .SetLoops(-1, engine::LoopType::Restart);
}

void SpinnerBtn::StopSpin() { _rotationTween.Kill(); }
