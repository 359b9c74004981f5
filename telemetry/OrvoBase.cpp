#include "telemetry/OrvoBase.h"

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/io/Prefs.h"
#include "engine/io/Resources.h"
#include "telemetry/Orvo.h"
#include "telemetry/OrvoLogger.h"
#include "telemetry/OrvoSettingsSO.h"
#include "telemetry/RequestQueueSystem.h"
#include "telemetry/Utilities.h"
#include "telemetry/models/JsonFields.h"
#include "telemetry/models/OrvoRequest.h"

namespace OrvoSDK {

namespace {
std::optional<OrvoSettingsSO> g_settings;
bool g_settingsRead = false;

// The asset is read once per run: a missing asset is reported once, not at every request.
const OrvoSettingsSO* Settings() {
  if (!g_settingsRead) {
    g_settingsRead = true;
    g_settings = engine::Resources::Load<OrvoSettingsSO>("OrvoSettings");
  }
  return g_settings ? &*g_settings : nullptr;
}

const std::string& Resolve(std::string& held, const char* env, std::string OrvoSettingsSO::*member) {
  if (!held.empty()) return held;
  if (const char* v = std::getenv(env); v && *v) {
    held = v;
    return held;
  }
  if (const OrvoSettingsSO* s = Settings()) held = s->*member;
  return held;
}
}  // namespace

void from_json(const nlohmann::json& j, OrvoSettingsSO& v) {
  v = {};
  if (!DataModels::detail::IsRecord(j, "OrvoSettings")) return;
  DataModels::detail::Read(j, "AppID", v.AppID);
  DataModels::detail::Read(j, "AppSecret", v.AppSecret);
  DataModels::detail::Read(j, "BaseUrl", v.BaseUrl);
}

const std::string& OrvoBase::AppID() { return Resolve(appID, "ORVO_APP_ID", &OrvoSettingsSO::AppID); }
const std::string& OrvoBase::AppSecret() { return Resolve(appSecret, "ORVO_APP_SECRET", &OrvoSettingsSO::AppSecret); }
const std::string& OrvoBase::BaseUrl() { return Resolve(baseUrl, "ORVO_BASE_URL", &OrvoSettingsSO::BaseUrl); }

std::string OrvoBase::EnvironmentName() {
  return Environment == OrvoEnvironment::Production ? "production" : "development";
}

DataModels::SessionData& OrvoBase::CurrentSession() {
  if (!currentSession) currentSession = DataModels::SessionData::CreateSessionData();
  return *currentSession;
}

int32_t OrvoBase::Order() {
  int32_t v = engine::PlayerPrefs::GetInt("ORVO_ORDER", 1);
  engine::PlayerPrefs::SetInt("ORVO_ORDER", v + 1);
  return v;
}

int32_t OrvoBase::SessionNumber() {
  int32_t v = engine::PlayerPrefs::GetInt("ORVO_SESSION_NUM", 0);
  engine::PlayerPrefs::SetInt("ORVO_SESSION_NUM", v + 1);
  return v;
}

void OrvoBase::Event(const std::string& type, const DataModels::CustomData* customData) {
  if (!Orvo::IsInit()) engine::Debug::LogWarning("Orvo SDK isn't init!");
  auto data = DataModels::EventData::CreateEventData();
  data.type = type;
  if (customData) data.custom_data = Utilities::BuildCustomJson(*customData);
  RequestQueueSystem::AddToQueue(DataModels::OrvoRequest(DataModels::OrvoRequest::RequestType::EVENT, data));
}

void OrvoBase::Event(const std::string& type, const std::string& jsonData) {
  if (!Orvo::IsInit()) engine::Debug::LogWarning("Orvo SDK isn't init!");
  auto data = DataModels::EventData::CreateEventData();
  data.type = type;
  data.custom_data = jsonData;
  RequestQueueSystem::AddToQueue(DataModels::OrvoRequest(DataModels::OrvoRequest::RequestType::EVENT, data));
}

void OrvoBase::Reset_() {
  appID.clear();
  appSecret.clear();
  baseUrl.clear();
  g_settings.reset();
  g_settingsRead = false;
  _initResponse.reset();
  _userResponse.reset();
  Environment = OrvoEnvironment::Development;
  ConsentStatus = "NotDetermined";
  currentSession.reset();
  isLogModeActive = true;
  isNetworkCheckActive = false;
}

}  // namespace OrvoSDK
