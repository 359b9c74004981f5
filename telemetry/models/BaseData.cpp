/*
 * Fills telemetry records from the SDK's current state and turns them into JSON. CreateBaseData
 * stamps the shared fields but leaves session_num alone; FillFromCurrentSession and
 * FillWithSession wrap it and add that number, and the record builders other than SessionData's go
 * through one of them before setting their own fields. The shared JSON methods use the detail
 * helpers, whereas LogData and FPSData write small objects of their own.
 */
#include "telemetry/models/BaseData.h"

#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/io/Prefs.h"
#include "engine/net/SystemInfo.h"
#include "telemetry/OrvoAndroidPlugin.h"
#include "telemetry/OrvoBase.h"
#include "telemetry/OrvoLogger.h"
#include "telemetry/Utilities.h"
#include "telemetry/models/JsonFields.h"

namespace OrvoSDK::DataModels {

using detail::Read;

int32_t BatteryLevelPercent_() {
  // The cast cuts the fraction off: 0.555 gives 55, not 56.
  return static_cast<int32_t>(engine::SystemInfo::batteryLevel() * 100.0f);
}

std::string BatteryStatusName_() { return engine::BatteryStatusName(engine::SystemInfo::batteryStatus()); }

std::string PlayerLevel_() { return engine::PlayerPrefs::GetString("Orvo_Player_Game_Level", "1"); }

// The environment is taken at construction; CreateBaseData does not refresh it.
BaseData::BaseData() : environment(OrvoBase::EnvironmentName()) {}

void BaseData::CreateBaseData(int64_t sessionID) {
  creation_date = Utilities::Timestamp();
  session_id = sessionID;
  // Both responses are needed; without them these fields keep the values they had, and the rest of
  // the record is still filled.
  if (OrvoBase::_initResponse && OrvoBase::_userResponse)
    SetResponseData(*OrvoBase::_initResponse, *OrvoBase::_userResponse);
  idfa = OrvoAndroidPlugin::IDFA();
  build_no = OrvoAndroidPlugin::BuildNo();
  idfv = engine::SystemInfo::deviceUniqueIdentifier();
  os_version = engine::SystemInfo::operatingSystem();
  bundle_id = engine::Application::identifier;
  app_version = engine::Application::version;
  engine_version = engine::Application::engineVersion();
  device_model = engine::SystemInfo::deviceModel();
  sdk_version = OrvoBase::orvoSdkVersion;
  lang = Utilities::GetISOCODE(engine::SystemInfo::systemLanguage());
  real_time_since_start_up = Utilities::RealTimeSinceStartup();
  connection_type = Utilities::ConnectionType();
  api = OrvoBase::orvoApiVersion;
  std::string error;
  // A failed lookup leaves timezone_offset as it was and logs the reason.
  if (auto offset = engine::SystemInfo::utcOffsetSeconds(&error)) timezone_offset = Utilities::FormatUtcOffset(*offset);
  else OrvoLogger::Log(error);
  order = OrvoBase::Order();
  consent_status = OrvoBase::ConsentStatus;
}

void BaseData::SetResponseData(const InitResponse& initResponse, const UserResponse& userResponse) {
  ab_test_id = initResponse.ab_test_id;
  user_tag = initResponse.user_tag;
  is_debug = initResponse.is_debug;
  country_code = userResponse.country_code;
  user_id = userResponse.user_id;
}

void BaseData::SetUserData(const UserResponse& userResponse) { user_id = userResponse.user_id; }

// Refreshes these two values alone, so creation_date, order and the rest stay as first stamped.
void BaseData::TrySetIdfaAndBuildNo() {
  idfa = OrvoAndroidPlugin::IDFA();
  build_no = OrvoAndroidPlugin::BuildNo();
}

void BaseData::FillFromCurrentSession() {
  const SessionData& session = OrvoBase::CurrentSession();
  // Both values are read before CreateBaseData runs, so that id and number come from the same
  // state of the session.
  int64_t id = session.start_time;
  int64_t num = session.session_num;
  CreateBaseData(id);
  session_num = num;
}

void BaseData::FillWithSession(int64_t sessionID) {
  // The number is the current session's, whichever session sessionID names.
  int64_t num = OrvoBase::CurrentSession().session_num;
  CreateBaseData(sessionID);
  session_num = num;
}

nlohmann::ordered_json BaseData::ToOrderedJson() const { return detail::OrderedJsonOf(*this); }

void BaseData::WriteJson(std::string& out) const { detail::WriteJsonOf(*this, out); }

std::string BaseData::ToJson() const {
  std::string out;
  out.reserve(1024);
  WriteJson(out);
  return out;
}

// ---- records built on BaseData ----

void InitData::CreateInitData(int64_t sessionID) { FillWithSession(sessionID); }

// The two flags come from the arguments, while the base fields come from the responses held in
// OrvoBase.
void OpenData::CreateOpenData(int64_t sessionID, const InitResponse& initResponse, const UserResponse& userResponse) {
  FillWithSession(sessionID);
  is_first_open = userResponse.is_first_open;
  update_ab = initResponse.update_ab;
}

SessionData SessionData::CreateSessionData() {
  SessionData d;
  d.start_time = Utilities::Timestamp();
  // start_time doubles as the session id, and the number below comes from SessionNumber() rather
  // than from CurrentSession().
  d.CreateBaseData(d.start_time);
  d.session_num = OrvoBase::SessionNumber();
  return d;
}

void SessionData::AssignEndTimeAndDuration(int64_t endTime) {
  end_time = endTime;
  // Single precision, as the backend has always received it: 1234 ms -> 1.2, 1250 ms -> 1.2.
  float seconds = static_cast<float>(endTime - start_time) * 0.001f;
  // The difference is taken in integers before the cast, since a float cannot hold a present-day
  // millisecond timestamp exactly. 1999 ms gives 2.0, and an end before the start gives a negative
  // duration.
  duration = Utilities::RoundHalfEven(static_cast<double>(seconds), 1);
}

EventData EventData::CreateEventData() {
  EventData d;
  d.FillFromCurrentSession();
  // Read at creation, so the record keeps this level if the stored one changes before it is sent.
  d.level = PlayerLevel_();
  return d;
}

ProgressionData ProgressionData::CreateProgressionData() {
  ProgressionData d;
  d.FillFromCurrentSession();
  d.level = PlayerLevel_();
  return d;
}

RevenueData RevenueData::CreateRevenueData() {
  RevenueData d;
  d.FillFromCurrentSession();
  d.level = PlayerLevel_();
  return d;
}

TransactionData TransactionData::CreateTransactionData(std::string type, int64_t amount, int64_t final_amount,
                                                       std::string source) {
  TransactionData d;
  d.FillFromCurrentSession();
  d.type = std::move(type);
  d.amount = amount;
  d.final_amount = final_amount;
  d.source = std::move(source);
  d.level = PlayerLevel_();
  return d;
}

void GpVerificationData::CreateGpVerificationData(OrvoIAPType iapType, int64_t sessionID) {
  FillWithSession(sessionID);
  type = iapType == OrvoIAPType::Subscription ? "subscription" : "purchase";
}

std::string LogData::ToJson() const {
  // ordered_json keeps insertion order, so log_string precedes stack_trace in the text.
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["log_string"] = log_string;
  j["stack_trace"] = stack_trace;
  return detail::Dump(j);
}

std::string FPSData::ToJson() const {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["fps"] = fps;
  return detail::Dump(j);
}

}  // namespace OrvoSDK::DataModels
