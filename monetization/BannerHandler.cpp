/*
 * Keeps a loaded flag and, on the first load, starts a routine that merely waits one frame;
 * SetBannerActive has no effect.
 */
#include "monetization/BannerHandler.h"

namespace QuarnLoft::Monetization {

void BannerHandler::OnBannerLoaded() {
  if (!_isBannerLoaded) StartBanner();
  _isBannerLoaded = true;
}

void BannerHandler::StartBanner() { StartCoroutine(BannerRoutine()); }

void BannerHandler::SetBannerActive(bool) {}

engine::Routine BannerHandler::BannerRoutine() { co_await engine::NextFrame(); }

}  // namespace QuarnLoft::Monetization
