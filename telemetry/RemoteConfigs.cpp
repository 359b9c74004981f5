#include "telemetry/RemoteConfigs.h"

#include "telemetry/OrvoBase.h"
#include "telemetry/OrvoLogger.h"
#include "telemetry/Utilities.h"
#include "telemetry/models/JsonFields.h"

namespace OrvoSDK {

void RemoteConfigs::TrySetLocalRemoteContainer(const DataModels::InitResponse& resp) {
  nlohmann::ordered_json j = resp;
  Utilities::SaveToFile(OrvoBase::ORVO_REMOTE_DATA_STR, DataModels::detail::Dump(j));
}

void RemoteConfigs::SetRemoteConfigs(const DataModels::InitResponse& resp) {
  OrvoLogger::Log("(Orvo RCDATA str) OrvoSDK.DataModels.InitResponse");
  remoteConfigData = resp.configs;
  if (OnRemoteConfigLoaded) OnRemoteConfigLoaded();
}

void RemoteConfigs::Reset_() {
  remoteConfigData.reset();
  RemoteContainer.reset();
  OnRemoteConfigLoaded = nullptr;
}

}  // namespace OrvoSDK
