#pragma once
// The ad switches kept in the prefs store.

namespace QuarnLoft::Monetization {

class RWConfig {
 public:
  // The mediation application key an ad network would be started with; nothing here reads it.
  static constexpr const char* AppKey = "7e2c40fa6";
  static constexpr const char* IsAdsEnableKey = "IsAdsEnable";
  static constexpr const char* IsDebugAdsEnableKey = "IsDebugAdsEnable";

  // Ads shown at all: 1 when never set.
  static bool IsAdsEnable();
  static void SetIsAdsEnable(bool value);
  // Rewarded videos granted at once, interstitials skipped: 0 when never set.
  static bool IsDebugAdsEnable();
  static void SetIsDebugAdsEnable(bool value);
};

}  // namespace QuarnLoft::Monetization
