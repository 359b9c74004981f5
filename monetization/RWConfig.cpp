/*
 * Keeps both switches as integers, written as 0 or 1, with any non-zero value read as on. Each
 * getter asks the store again, so a change reaches the next caller.
 */
#include "monetization/RWConfig.h"

#include "engine/io/Prefs.h"

namespace QuarnLoft::Monetization {

bool RWConfig::IsAdsEnable() { return engine::PlayerPrefs::GetInt(IsAdsEnableKey, 1) != 0; }
void RWConfig::SetIsAdsEnable(bool value) { engine::PlayerPrefs::SetInt(IsAdsEnableKey, value ? 1 : 0); }
bool RWConfig::IsDebugAdsEnable() { return engine::PlayerPrefs::GetInt(IsDebugAdsEnableKey, 0) != 0; }
void RWConfig::SetIsDebugAdsEnable(bool value) { engine::PlayerPrefs::SetInt(IsDebugAdsEnableKey, value ? 1 : 0); }

}  // namespace QuarnLoft::Monetization
