#pragma once
// The SDK's state: identity and secret, the start-up answers, the current session, consent and the
// persisted order and session counters; and the report builders that queue requests.
#include <cstdint>
#include <optional>
#include <string>

#include "telemetry/models/BaseData.h"
#include "telemetry/models/CustomData.h"
#include "telemetry/models/Responses.h"

namespace OrvoSDK {

enum class OrvoEnvironment : int32_t { Production = 0, Development = 1 };

class OrvoBase {
 public:
  static constexpr const char* orvoSdkVersion = "v0.2.0";
  static constexpr const char* orvoApiVersion = "v2";
  static constexpr const char* ORVO_REMOTE_DATA_STR = "ORVO_REMOTE_DATA";

  static inline std::string appID;
  static inline std::string appSecret;
  static inline std::string baseUrl;

  static inline std::optional<DataModels::InitResponse> _initResponse;
  static inline std::optional<DataModels::UserResponse> _userResponse;
  static inline OrvoEnvironment Environment = OrvoEnvironment::Development;
  static inline std::string ConsentStatus = "NotDetermined";
  static inline std::optional<DataModels::SessionData> currentSession;
  // Mirrors of the component's switches for when no component exists.
  static inline bool isLogModeActive = true;
  static inline bool isNetworkCheckActive = false;

  // Held value, else the environment ("ORVO_APP_ID", "ORVO_APP_SECRET", "ORVO_BASE_URL"), else the
  // settings asset "OrvoSettings". The secret is never logged.
  static const std::string& AppID();
  static const std::string& AppSecret();
  static const std::string& BaseUrl();

  static std::string EnvironmentName();
  static DataModels::SessionData& CurrentSession();
  // Next value of "ORVO_ORDER" (1 on a fresh install) and of "ORVO_SESSION_NUM" (0 on a fresh install).
  static int32_t Order();
  static int32_t SessionNumber();

  // Report builders: both warn when the SDK is not initialised, then build and queue anyway.
  static void Event(const std::string& type, const DataModels::CustomData* customData);
  static void Event(const std::string& type, const std::string& jsonData);

  static void Reset_();
};

}  // namespace OrvoSDK
