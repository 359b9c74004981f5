/*
 * Parses an ad configuration, lays three remote keys over its interstitial settings and then calls
 * the loaded callback. The results stay in static fields until Reset_ clears them.
 */
#include "telemetry/AdConfigs.h"

#include "engine/core/Log.h"
#include "engine/io/Json.h"
#include "telemetry/RemoteConfigs.h"

namespace OrvoSDK {

// Empty or unparsable text keeps the earlier record, and the remote keys are still applied to its
// interstitial settings if there are some.
void AdConfigs::SetAdConfigs(const std::string& adData) {
  if (!adData.empty()) {
    auto r = engine::FromJson<DataModels::AdConfigData>(adData);
    if (r.ok()) {
      _adConfigData = *r.value;
      _interstitialLogic = r.value->interstitial_logic;
      _networkIds = r.value->network_ids;
    } else {
      engine::Debug::LogWarning("(Orvo) The ad configuration does not parse: " + r.error);
    }
  }
  const bool firstLevelOn = RemoteConfigs::Get<bool>("is_first_level_on");
  const double timeInterval = RemoteConfigs::Get<double>("time_interval");
  const int32_t levelFrequency = RemoteConfigs::Get<int32_t>("level_frequency");
  if (_interstitialLogic) {
    // A remote key can switch the flag on, never off; a remote 0 never clears a value.
    if (firstLevelOn) _interstitialLogic->is_first_level_on = true;
    if (timeInterval != 0) _interstitialLogic->time_interval = timeInterval;
    if (levelFrequency != 0) _interstitialLogic->level_frequency = levelFrequency;
    // The full record holds its own copy of these settings, so the changes are written back to
    // keep the two equal.
    if (_adConfigData) _adConfigData->interstitial_logic = *_interstitialLogic;
  }
  // This also runs after a failed parse, so the call does not prove that a record exists.
  if (OnAdConfigLoaded) OnAdConfigLoaded();
}

void AdConfigs::Reset_() {
  _adConfigData.reset();
  _interstitialLogic.reset();
  _networkIds.clear();
  OnAdConfigLoaded = nullptr;
}

}  // namespace OrvoSDK
