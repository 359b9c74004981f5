/*
 * Turns the game's calls into typed records and hands them to the request queue, and holds the
 * state those records draw on: the credentials, the order counter and the current session. A
 * progression event goes through HandleProgressionData first and HandleMonitoringData after it.
 * The user, init and open requests of the start-up bypass the queue and run as OrvoNetwork
 * routines. Counters and the marks for reports already made live in PlayerPrefs and so outlast a
 * run, while the rest is static memory that Reset_ clears.
 */
#include "telemetry/OrvoBase.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/io/Prefs.h"
#include "engine/io/Resources.h"
#include "telemetry/MonitoringSystem.h"
#include "telemetry/Orvo.h"
#include "telemetry/OrvoAndroidPlugin.h"
#include "telemetry/OrvoNetwork.h"
#include "telemetry/ProgressionTracker.h"
#include "telemetry/RemoteConfigs.h"
#include "telemetry/OrvoLogger.h"
#include "telemetry/OrvoSettingsSO.h"
#include "telemetry/RequestQueueSystem.h"
#include "telemetry/Utilities.h"
#include "telemetry/models/JsonFields.h"
#include "telemetry/models/OrvoRequest.h"

namespace OrvoSDK {

namespace {
std::optional<OrvoSettingsSO> g_settings;
// Kept apart from g_settings, which is empty both before the first read and after a failed one.
bool g_settingsRead = false;

// The asset is read once per run: a missing asset is reported once, not at every request.
const OrvoSettingsSO* Settings() {
  if (!g_settingsRead) {
    g_settingsRead = true;
    g_settings = engine::Resources::Load<OrvoSettingsSO>("OrvoSettings");
  }
  return g_settings ? &*g_settings : nullptr;
}

// The first non-empty source wins: the value already held, then the environment variable, then the
// settings asset. A variable set to an empty string counts as absent. The winner is stored in
// held, so a later change of the environment has no effect until Reset_; if all sources are empty,
// the next call looks again.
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
  // Cleared first, so a value that is not a record leaves the fields at their defaults and not at
  // what v held before.
  v = {};
  if (!DataModels::detail::IsRecord(j, "OrvoSettings")) return;
  DataModels::detail::Read(j, "AppID", v.AppID);
  DataModels::detail::Read(j, "AppSecret", v.AppSecret);
  DataModels::detail::Read(j, "BaseUrl", v.BaseUrl);
}

const std::string& OrvoBase::AppID() { return Resolve(appID, "ORVO_APP_ID", &OrvoSettingsSO::AppID); }
const std::string& OrvoBase::AppSecret() { return Resolve(appSecret, "ORVO_APP_SECRET", &OrvoSettingsSO::AppSecret); }
const std::string& OrvoBase::BaseUrl() {
  const std::string& url = Resolve(baseUrl, "ORVO_BASE_URL", &OrvoSettingsSO::BaseUrl);
  // url refers to baseUrl itself, so the default becomes the held value and later calls return it
  // without another search.
  if (url.empty()) baseUrl = DefaultBaseUrl;
  return baseUrl;
}

std::string OrvoBase::EnvironmentName() {
  return Environment == OrvoEnvironment::Production ? "production" : "development";
}

DataModels::SessionData& OrvoBase::CurrentSession() {
  if (!currentSession) currentSession = DataModels::SessionData::CreateSessionData();
  return *currentSession;
}

namespace {
constexpr const char* kOrderKey = "ORVO_ORDER";
// Orders [g_nextOrder, g_orderEnd) are reserved and not yet handed out; the store holds g_orderEnd.
int64_t g_nextOrder = 0;
int64_t g_orderEnd = 0;
}  // namespace

// Hands out increasing numbers from blocks reserved in the store, so that most calls need no
// write. With orderBlock 10 and an empty store, the first call reserves 1 to 10, stores 11 and
// returns 1; the eleventh call finds the block used up, stores 21 and returns 11. If the app dies
// after handing out 3, the next run starts at 11: numbers 4 to 10 are skipped, but none is used
// twice.
int32_t OrvoBase::Order() {
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  const int64_t stored = engine::PlayerPrefs::GetInt(kOrderKey, 1);
  // A store that no longer holds this block's end (cleared, another data directory) is followed.
  if (stored != g_orderEnd || g_nextOrder >= g_orderEnd) {
    // On the first call of a run g_orderEnd is 0, so counting starts from the stored value. When
    // the two agree the block is merely used up, and g_nextOrder already stands at the start of
    // the next one.
    if (stored != g_orderEnd) g_nextOrder = stored;
    if (g_nextOrder >= kMax) {
      engine::Debug::LogError("(Orvo) The order counter is exhausted");
      return static_cast<int32_t>(kMax);
    }
    // A block size below 1 is taken as 1, so that at least one number is reserved. The upper bound
    // keeps the end within int32_t, which makes the casts here lossless.
    g_orderEnd = std::min(g_nextOrder + std::max<int32_t>(orderBlock, 1), kMax);
    // Stored before a number of the block is returned; storing it later would let a crash repeat
    // numbers.
    engine::PlayerPrefs::SetInt(kOrderKey, static_cast<int32_t>(g_orderEnd));
  }
  return static_cast<int32_t>(g_nextOrder++);
}

// Gives the unused rest of the block back: with 4 next and 11 stored, the store returns to 4. If
// the store no longer holds this block's end, it is left alone. Zeroing both bounds makes the next
// Order call read the store and reserve afresh.
void OrvoBase::ReleaseOrders() {
  if (g_nextOrder >= g_orderEnd) return;
  if (engine::PlayerPrefs::GetInt(kOrderKey, 1) == g_orderEnd)
    engine::PlayerPrefs::SetInt(kOrderKey, static_cast<int32_t>(g_nextOrder));
  g_nextOrder = g_orderEnd = 0;
}

// Returns the number from before the increment, so the first call on a device gives 0. Each call
// uses up a number, so call it once per session and keep the result.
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
  // The text goes in as given, while the other overload builds its JSON from a CustomData.
  data.custom_data = jsonData;
  RequestQueueSystem::AddToQueue(DataModels::OrvoRequest(DataModels::OrvoRequest::RequestType::EVENT, data));
}

namespace {
using Type = DataModels::OrvoRequest::RequestType;

void WarnIfNotInit() {
  if (!Orvo::IsInit()) engine::Debug::LogWarning("Orvo SDK isn't init!");
}

void Queue(Type type, const DataModels::BaseData& data) { RequestQueueSystem::AddToQueue(DataModels::OrvoRequest(type, data)); }

// Routines of the SDK run on its component; without one (tests of a builder alone) they run free.
void StartRoutine(engine::Routine routine) {
  if (Orvo* orvo = Orvo::Instance()) orvo->StartCoroutine(std::move(routine));
  else engine::Routines::Start(std::move(routine), nullptr);
}

bool g_handlingLog = false;
}  // namespace

void OrvoBase::Transaction(const std::string& type, int64_t amount, int64_t final_amount, const std::string& source) {
  Queue(Type::TRANSACTION, DataModels::TransactionData::CreateTransactionData(type, amount, final_amount, source));
}

void OrvoBase::MmpEvent(const std::string& mmpUserId) {
  WarnIfNotInit();
  DataModels::MmpData data;
  data.FillFromCurrentSession();
  data.mmp_user_id = mmpUserId;
  Queue(Type::MMP, data);
}

void OrvoBase::RevenueEvent(const std::string& type, const DataModels::CustomData* revData,
                            const DataModels::CustomData* customData) {
  WarnIfNotInit();
  auto data = DataModels::RevenueData::CreateRevenueData();
  data.type = type;
  // A null pointer leaves the field as CreateRevenueData made it; the same holds for custom_data.
  if (revData) data.rev_data = Utilities::BuildCustomJson(*revData);
  if (customData) data.custom_data = Utilities::BuildCustomJson(*customData);
  Queue(Type::REVENUE, data);
}

void OrvoBase::RevenueEvent(const std::string& type, const DataModels::CustomData* revData, const std::string& customData) {
  WarnIfNotInit();
  auto data = DataModels::RevenueData::CreateRevenueData();
  data.type = type;
  if (revData) data.rev_data = Utilities::BuildCustomJson(*revData);
  data.custom_data = customData;
  Queue(Type::REVENUE, data);
}

void OrvoBase::AdImpressionEvent(const DataModels::CustomData* revData, const DataModels::CustomData* customData) {
  RevenueEvent("ad_impression", revData, customData);
}

void OrvoBase::AdImpressionEvent(const DataModels::CustomData* revData, const std::string& customData) {
  RevenueEvent("ad_impression", revData, customData);
}

void OrvoBase::MonitoringData(const std::string& type, const std::string& jsonData) {
  WarnIfNotInit();
  auto data = DataModels::MonitoringData<std::string>::CreateMonitoringData();
  data.type = type;
  data.log_data = jsonData;
  Queue(Type::MONITORING, data);
}

void OrvoBase::MonitoringData(const std::string& type, const DataModels::CustomData* customData) {
  WarnIfNotInit();
  auto data = DataModels::MonitoringData<std::string>::CreateMonitoringData();
  data.type = type;
  if (customData) data.log_data = Utilities::BuildCustomJson(*customData);
  Queue(Type::MONITORING, data);
}

// Filters events by the one before, then builds and queues a report for a start, fail or complete.
// In the sequence Start, Start, Fail, Complete, the second Start and the Complete are dropped.
// Dropped events return true, so the caller still runs the frame-rate step; false is kept for a
// Pause or None while a level is playing.
bool OrvoBase::HandleProgressionData(LevelEvent eventType, const DataModels::CustomData* customData) {
  using PT = ProgressionTracker;
  const LevelEvent last = PT::LastPostedProgressionEvent;
  if (eventType == LevelEvent::Start && last == LevelEvent::Start) return true;
  if ((last == LevelEvent::Fail || last == LevelEvent::Complete) && eventType != LevelEvent::Start) return true;
  PT::LastPostedProgressionEvent = eventType;

  // The counters one report moves (the level's tries or the player's level, the order block it
  // takes) are stored together, with one wait for the disk; they are lasting when this returns,
  // before the report reaches the queue's file at the end of the frame.
  engine::PlayerPrefs::Batch stored;
  // Filled in the branches that make a report; the others return before it is dereferenced at the
  // end.
  std::optional<DataModels::ProgressionData> data;
  if (eventType == LevelEvent::Start) {
    // Raised before the count is read below, so the start report already includes this try.
    PT::IncrementLevelTryCount();
    PT::StartLevelDurationRecord();
    data = DataModels::ProgressionData::CreateProgressionData();
    data->level_try_count = PT::CurrentLevelTryCount();
    data->type = "start";
    data->level_duration = 0;
  } else if (eventType == LevelEvent::Fail || eventType == LevelEvent::Complete) {
    if (!PT::IsLevelPlaying) return true;
    data = DataModels::ProgressionData::CreateProgressionData();
    // Read before IncrementPlayerLevel, so the count belongs to the level just finished and not to
    // the next one.
    data->level_try_count = PT::CurrentLevelTryCount();
    if (eventType == LevelEvent::Complete) {
      data->type = "complete";
      PT::StopLevelDurationRecord();
      PT::IncrementPlayerLevel();
    } else {
      data->type = "fail";
      PT::StopLevelDurationRecord();
    }
    // Read after the recording has been stopped, then cleared so that this level's time does not
    // carry over into the next.
    data->level_duration = PT::CurrentLevelDuration;
    PT::CurrentLevelDuration = 0;
  } else {
    // Pause (and None) make no report; a playing level cannot be paused through this call.
    if (PT::IsLevelPlaying) {
      engine::Debug::LogError(std::string("(Orvo) ") + LevelEventName(eventType) +
                              " is not a progression report of a level being played");
      return false;
    }
    return true;
  }
  if (customData) data->custom_data = Utilities::BuildCustomJson(*customData);
  OrvoLogger::PrintProgressionData(*data);
  Queue(Type::PROGRESSION, *data);
  return true;
}

void OrvoBase::HandleMonitoringData(LevelEvent eventType) {
  switch (eventType) {
    case LevelEvent::Start:
      // StartFPSCheckSystem appends to the list, so without this reset the samples of an earlier
      // level would enter the new average.
      MonitoringSystem::ResetSystem();
      MonitoringSystem::StartFPSCheckSystem();
      return;
    case LevelEvent::Fail:
    case LevelEvent::Complete:
    // A pause closes the measurement as an end of level does: sampling stops here and begins again
    // with the next Start event.
    case LevelEvent::Pause: MonitoringSystem::ReportLowAverageFPSIfNeeded(); return;
    case LevelEvent::None: break;
  }
  engine::Debug::LogError(std::string("(Orvo) No frame-rate step for the event ") + LevelEventName(eventType));
}

void OrvoBase::SendSessionData() {
  // Works on the live session through a reference, so the id, build number and end time set here
  // stay in it after the report is queued.
  DataModels::SessionData& session = CurrentSession();
  session.TrySetIdfaAndBuildNo();
  session.AssignEndTimeAndDuration(Utilities::Timestamp());
  Queue(Type::SESSION, session);
}

void OrvoBase::UserRequest() {
  DataModels::BaseData data;
  data.FillFromCurrentSession();
  // The answer does not come back through this call; InitAsync waits for isUserRequestDone and
  // then reads _userResponse.
  StartRoutine(OrvoNetwork::PostWithUserResponse(data));
}

void OrvoBase::InitRequest(const DataModels::UserResponse& userResponse) {
  DataModels::InitData init;
  init.is_first_open = userResponse.is_first_open;
  init.country_code = userResponse.country_code;
  // The backend needs to know whose launch this is even on a first launch with no cached answer.
  init.SetUserData(userResponse);
  // Without a stored remote container this step is skipped, and the request goes out with the user
  // data alone.
  if (RemoteConfigs::RemoteContainer) init.SetResponseData(*RemoteConfigs::RemoteContainer, userResponse);
  init.CreateInitData(CurrentSession().start_time);
  OrvoLogger::PrintInitRequest(init);
  StartRoutine(OrvoNetwork::PostWithInitResponse(init));
}

void OrvoBase::OpenRequest(const DataModels::InitResponse& initResponse, const DataModels::UserResponse& userResponse) {
  // Raised before the routine starts, because InitAsync waits while it is true and would otherwise
  // go on before the request had begun.
  OrvoNetwork::isOpenRequestProcessing = true;
  DataModels::OpenData open;
  open.CreateOpenData(CurrentSession().start_time, initResponse, userResponse);
  // Held in OrvoNetwork and not in a local, so that the request outlives this call while the
  // DirectPost routine runs.
  OrvoNetwork::_openRequest = DataModels::OrvoRequest(Type::OPEN, open);
  StartRoutine(OrvoNetwork::DirectPost(*OrvoNetwork::_openRequest));
}

bool OrvoBase::IsComplianceRequired(const std::optional<DataModels::UserResponse>& userResponse) {
  if (!userResponse) return false;
  const std::string& header = userResponse->compliance_content.header;
  // An absent header can arrive as the text "null" as well as empty; both mean that there is no
  // dialog to show.
  return !header.empty() && header != "null";
}

void OrvoBase::ShowConsentDialog(const DataModels::ComplianceContent& c) {
  OrvoAndroidPlugin::ShowConsentPopUp(c.header, c.content, c.tos_text, c.pp_text, c.ok_text);
}

void OrvoBase::HandleLog(const std::string& logString, const engine::StackTrace& stackTrace, engine::LogType type) {
  if (type != engine::LogType::Error && type != engine::LogType::Exception) return;
  // An error raised while reporting an error is not reported again.
  if (g_handlingLog) return;
  g_handlingLog = true;
  const std::string typeName = type == engine::LogType::Error ? "error" : "exception";
  // One report is made per kind, message and player level on a device: the error "Disk full" at
  // level 7 gives error_Disk full_7_reported. A message with changing text, such as a counter,
  // makes a new key each time.
  const std::string key = typeName + "_" + logString + "_" + ProgressionTracker::GetPlayerLevel() + "_reported";
  if (!engine::PlayerPrefs::HasKey(key)) {
    DataModels::LogData log;
    log.log_string = logString;
    log.stack_trace = stackTrace.str();  // symbolised only for a report that is made
    MonitoringData(typeName, log.ToJson());
    // Marked after the report has been queued, so an interruption between the two may repeat a
    // report but does not lose it.
    engine::PlayerPrefs::SetInt(key, 1);
  }
  g_handlingLog = false;
}

// Clears memory and leaves PlayerPrefs alone, so session numbers and report marks carry on. Orders
// still unused in the current block are skipped, because the store keeps the block's end; call
// ReleaseOrders first to keep them.
void OrvoBase::Reset_() {
  g_handlingLog = false;
  g_nextOrder = g_orderEnd = 0;
  orderBlock = DefaultOrderBlock;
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
