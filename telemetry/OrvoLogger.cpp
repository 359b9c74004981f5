/*
 * Passes the SDK's information lines to the engine log through one switch; the Print methods
 * flatten a record into a single line and go through Log, so the same switch governs them.
 */
#include "telemetry/OrvoLogger.h"

#include "engine/core/Log.h"
#include "telemetry/Orvo.h"
#include "telemetry/OrvoBase.h"

namespace {
const char* TrueFalse(bool v) { return v ? "True" : "False"; }
}  // namespace

// The component's own switch decides whenever one exists; the static copy counts only without it.
bool OrvoLogger::Enabled() {
  OrvoSDK::Orvo* orvo = OrvoSDK::Orvo::Instance();
  return orvo ? orvo->isLogModeActive : OrvoSDK::OrvoBase::isLogModeActive;
}

void OrvoLogger::Log(std::string_view str) {
  if (Enabled()) engine::Debug::Log(str);
}

// Written at the engine's error level, whatever the log mode.
void OrvoLogger::LogWarning(std::string_view str) { engine::Debug::LogError(str); }

void OrvoLogger::PrintInitResponse(const OrvoSDK::DataModels::InitResponse& res) {
  Log("Printed Response Data :" + res.ab_test_id + " " + TrueFalse(res.update_ab) + " " + res.user_tag);
}

// The class name in this line is fixed text; the compliance content itself is not printed.
void OrvoLogger::PrintUserResponse(const OrvoSDK::DataModels::UserResponse& res) {
  Log(std::string("Printed Response Data :") + "OrvoSDK.DataModels.ComplianceContent " + res.country_code + " " +
      res.user_id + " " + TrueFalse(res.is_first_open));
}

void OrvoLogger::PrintProgressionData(const OrvoSDK::DataModels::ProgressionData& p) {
  Log("Printed Progression Data :" + p.type + " : " + p.level);
}

void OrvoLogger::PrintInitRequest(const OrvoSDK::DataModels::InitData& init) {
  Log("Printed Init Data : " + init.ab_test_id + " " + init.api + " " + init.app_version + " " + init.country_code +
      " " + std::to_string(init.session_id) + " " + std::to_string(init.session_num));
}
