#pragma once
// The SDK's state: identity and secret, the start-up answers, the current session, consent and the
// persisted order and session counters; and the report builders that queue requests.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "telemetry/LevelEvent.h"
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
  // The project's own local backend, when neither the environment nor the settings name one.
  static constexpr const char* DefaultBaseUrl = "http://127.0.0.1:8787";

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
  // Orders are reserved durably in blocks: the store holds the end of the block handed out from
  // memory, so a run that ends without ReleaseOrders (a crash) skips the rest of its block, and an
  // order is never handed out twice.
  static int32_t Order();
  static int32_t SessionNumber();
  // Gives the unused rest of the block back to the store (when the app loses focus).
  static void ReleaseOrders();
  static constexpr int32_t DefaultOrderBlock = 1000;
  static inline int32_t orderBlock = DefaultOrderBlock;  // tests make it small

  // Report builders. Those that warn when the SDK is not initialised still build and queue.
  static void Event(const std::string& type, const DataModels::CustomData* customData);
  static void Event(const std::string& type, const std::string& jsonData);
  static void Transaction(const std::string& type, int64_t amount, int64_t final_amount, const std::string& source);
  static void MmpEvent(const std::string& mmpUserId);
  static void RevenueEvent(const std::string& type, const DataModels::CustomData* revData,
                           const DataModels::CustomData* customData);
  static void RevenueEvent(const std::string& type, const DataModels::CustomData* revData, const std::string& customData);
  static void AdImpressionEvent(const DataModels::CustomData* revData, const DataModels::CustomData* customData);
  static void AdImpressionEvent(const DataModels::CustomData* revData, const std::string& customData);
  static void MonitoringData(const std::string& type, const std::string& jsonData);
  static void MonitoringData(const std::string& type, const DataModels::CustomData* customData);

  // The progression report with its repeat filter. False for an event that is no report of the
  // level being played (a Pause while it plays): the frame-rate step is then skipped.
  static bool HandleProgressionData(LevelEvent eventType, const DataModels::CustomData* customData);
  static void HandleMonitoringData(LevelEvent eventType);

  // The current session, closed now, queued as SESSION.
  static void SendSessionData();
  // The start-up exchanges, started as routines on the SDK component.
  static void UserRequest();
  static void InitRequest(const DataModels::UserResponse& userResponse);
  static void OpenRequest(const DataModels::InitResponse& initResponse, const DataModels::UserResponse& userResponse);
  static bool IsComplianceRequired(const std::optional<DataModels::UserResponse>& userResponse);
  static void ShowConsentDialog(const DataModels::ComplianceContent& complianceContent);
  // Errors and exceptions of the engine log, once per message and player level.
  static void HandleLog(const std::string& logString, const engine::StackTrace& stackTrace, engine::LogType type);

  static void Reset_();
};

}  // namespace OrvoSDK
