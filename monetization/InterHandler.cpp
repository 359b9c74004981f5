/*
 * Plays an interstitial as an opening followed at once by a closing, with game time stopped in
 * between and a callback on either side.
 */
#include "monetization/InterHandler.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "monetization/RWConfig.h"
#include "monetization/UserJourneyReporter.h"

namespace QuarnLoft::Monetization {

void InterHandler::ShowInterstitial() {
  if (!RWConfig::IsAdsEnable() || RWConfig::IsDebugAdsEnable()) return;
  engine::Debug::Log("-----> Trying Show Inter");
  OnInterstitialAdOpenedEvent();
  OnInterstitialAdClosedEvent();
}

void InterHandler::OnInterstitialAdOpenedEvent() {
  engine::Debug::Log("-----> Show Inter");
  if (OnInterDisplayed) OnInterDisplayed();
  // Set after the callback, so OnInterDisplayed still runs at the previous time scale.
  engine::Time::timeScale = 0.0f;
}

void InterHandler::OnInterstitialAdClosedEvent() {
  engine::Time::timeScale = 1.0f;
  auto* reporter = UserJourneyReporter::Instance();
  if (reporter) reporter->Continue();
  if (OnInterClosed) OnInterClosed();
  // Comes last, so whatever OnInterClosed does happens before the next journey's start is logged.
  if (reporter) reporter->LogUserJourneyStartEvent(true);
}

}  // namespace QuarnLoft::Monetization
