#pragma once
// The SDK log: information lines only while the SDK's log mode is on; warnings always.
#include <string>
#include <string_view>

#include "telemetry/models/BaseData.h"
#include "telemetry/models/Responses.h"

class OrvoLogger {
 public:
  static void Log(std::string_view str);
  // Whether Log writes anything (so that a long line need not be built for nothing).
  static bool Enabled();
  static void LogWarning(std::string_view str);
  static void PrintInitResponse(const OrvoSDK::DataModels::InitResponse& res);
  static void PrintUserResponse(const OrvoSDK::DataModels::UserResponse& res);
  static void PrintProgressionData(const OrvoSDK::DataModels::ProgressionData& progressionData);
  static void PrintInitRequest(const OrvoSDK::DataModels::InitData& init);
};
