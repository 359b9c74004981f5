#pragma once
#include <functional>

namespace QuarnLoft::Monetization {

// The interstitial placement. With no ad network attached an interstitial opens and closes inside
// ShowInterstitial, and the closing starts the next user journey.
class InterHandler {
 public:
  std::function<void()> OnInterDisplayed;
  std::function<void()> OnInterClosed;

  // Only with ads on and debug ads off.
  void ShowInterstitial();
  void OnInterstitialAdOpenedEvent();
  void OnInterstitialAdClosedEvent();
};

}  // namespace QuarnLoft::Monetization
