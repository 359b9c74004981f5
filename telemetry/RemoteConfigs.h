#pragma once
// The live remote configuration and its cache file.
#include <functional>
#include <optional>
#include <vector>

#include "telemetry/models/Responses.h"

namespace OrvoSDK {

class RemoteConfigs {
 public:
  static inline std::optional<std::vector<DataModels::RemoteConfigData>> remoteConfigData;
  static inline std::optional<DataModels::InitResponse> RemoteContainer;
  static inline std::function<void()> OnRemoteConfigLoaded;

  static void TrySetLocalRemoteContainer(const DataModels::InitResponse& resp);
  static void SetRemoteConfigs(const DataModels::InitResponse& resp);

  static void Reset_();
};

}  // namespace OrvoSDK
