#pragma once
// An ad configuration record, with remote keys that may switch the first-level flag on and replace
// the interval and frequency.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "telemetry/models/Responses.h"

namespace OrvoSDK {

class AdConfigs {
 public:
  static inline std::optional<DataModels::AdConfigData> _adConfigData;
  static inline std::optional<DataModels::InterstitialLogic> _interstitialLogic;
  static inline std::vector<DataModels::NetworkId> _networkIds;
  static inline std::function<void()> OnAdConfigLoaded;

  static const std::optional<DataModels::AdConfigData>& ADConfigData() { return _adConfigData; }
  static const std::optional<DataModels::InterstitialLogic>& interLogic() { return _interstitialLogic; }
  static const std::vector<DataModels::NetworkId>& NetworkIds() { return _networkIds; }

  static void SetAdConfigs(const std::string& adData);
  static void Reset_();
};

}  // namespace OrvoSDK
