/*
 * Runs the SDK from one scene object that outlives scene loads: it forwards the game's calls to
 * OrvoBase, routes native messages by name and drives the request queue every frame. Start-up is a
 * coroutine that makes the user, init and open requests in that order, since each needs the answer
 * before it, and waits on flags held in OrvoNetwork. Losing focus reports the session once
 * start-up is over and saves the queues; gaining it begins a new session and turns queue
 * processing back on.
 */
#include "telemetry/Orvo.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneQuery.h"
#include "telemetry/MonitoringSystem.h"
#include "telemetry/OrvoAndroidPlugin.h"
#include "telemetry/OrvoLogger.h"
#include "telemetry/OrvoNetwork.h"
#include "telemetry/ProgressionTracker.h"
#include "telemetry/RemoteConfigs.h"
#include "telemetry/RequestQueueSystem.h"
#include "telemetry/Utilities.h"

namespace OrvoSDK {

Orvo* Orvo::Instance() {
  if (Orvo* o = _instance.Get()) return o;
  // Reached while no live instance is held, for example before Awake has run. The result of the
  // search is kept for later calls, and null is returned if the scene has no such component.
  _instance = engine::FindObjectOfType<Orvo>();
  return _instance.Get();
}

bool Orvo::CheckInit() {
  if (switchedOff) return false;
  // Being uninitialised is a warning and does not stop the call, so events sent during start-up
  // still reach the queue.
  if (!IsInit()) engine::Debug::LogWarning("Orvo SDK isn't init!");
  if (!Instance()) {
    engine::Debug::LogError("Orvo Prefab Missing!");
    return false;
  }
  return true;
}

void Orvo::SendProgressionData(LevelEvent eventType, const DataModels::CustomData* customData) {
  if (!CheckInit()) return;
  OrvoLogger::Log(std::string(LevelEventName(eventType)) + " Type Progression Data");
  // False comes back for a Pause or None while a level is playing, and the frame-rate step is then
  // skipped. Dropped reports return true: a second Start in a row sends nothing but does restart
  // the sampling.
  if (!OrvoBase::HandleProgressionData(eventType, customData)) return;
  OrvoBase::HandleMonitoringData(eventType);
}

void Orvo::SendProgressionData(LevelEvent eventType, const std::string& customProgressionLevel,
                               const DataModels::CustomData* customData) {
  if (!CheckInit()) return;
  OrvoLogger::Log(std::string(LevelEventName(eventType)) + " Type Progression Data");
  OrvoLogger::Log(customProgressionLevel + " Name Progression Data");
  ProgressionTracker::SetPlayerLevel(customProgressionLevel);
  if (!OrvoBase::HandleProgressionData(eventType, customData)) return;
  OrvoBase::HandleMonitoringData(eventType);
}

void Orvo::SendCustomEvent(const std::string& type, const DataModels::CustomData* customData) {
  if (!CheckInit()) return;
  OrvoBase::Event(type, customData);
}

void Orvo::SendCustomEvent(const std::string& type, const std::string& jsonData) {
  if (!CheckInit()) return;
  OrvoBase::Event(type, jsonData);
}

void Orvo::SendTransactionEvent(const std::string& type, int64_t amount, int64_t final_amount, const std::string& source) {
  if (!CheckInit()) return;
  OrvoBase::Transaction(type, amount, final_amount, source);
}

void Orvo::SendMmpEvent(const std::string& mmpUserId) { OrvoBase::MmpEvent(mmpUserId); }

void Orvo::UserCallbackAction(const std::string& userAction) {
  if (userAction != "RETRY_CONNECTION") return;
  // If the device is still offline the dialog is shown again, so the player can retry until the
  // connection is back.
  if (Utilities::IsConnected()) Utilities::ResumeGame();
  else OrvoNetwork::ShowNetworkOfflineDialog();
}

engine::GameObject* Orvo::OrvoInstantiate(const engine::Prefab& objectTemplate, engine::Transform* parent) {
  return objectTemplate.Instantiate(parent);
}

void Orvo::Init() {
  if (isInitStarted) return;
  isInitStarted = true;
  if (OrvoBase::AppID().empty()) {
    engine::Debug::LogError("(Orvo) APP ID empty");
    return;
  }
  StartCoroutine(InitAsync());
}

// A failed user or init request does not end the routine: it takes the remote values from the
// local copy and goes on to the last steps. The branches nest because the init request needs the
// user answer, and the open request needs both.
engine::Routine Orvo::InitAsync() {
  RemoteConfigs::TryGetLocalRemoteContainer();
  // The dialog is shown once, then the connection is polled each frame; with the check switched
  // off, start-up goes ahead offline.
  if (isNetworkCheckActive && !Utilities::IsConnected()) {
    OrvoNetwork::ShowNetworkOfflineDialog();
    while (!Utilities::IsConnected()) co_await engine::NextFrame();
  }
  OrvoBase::UserRequest();
  co_await engine::WaitUntil([] { return OrvoNetwork::isUserRequestDone; });
  // Has to come before the consent dialog: without the controller ShowConsentPopUp does nothing,
  // and no answer would arrive to end the wait for acceptance below.
  OrvoAndroidPlugin::Init();
  // The stored answer is tested along with the flag because the other branch dereferences it.
  if (!OrvoNetwork::isUserRequestSuccess || !OrvoBase::_userResponse) {
    RemoteConfigs::SetRemoteConfigsFromLocal();
    co_await engine::NextFrame();
  } else {
    if (isEnableCompliancePrompt && OrvoBase::IsComplianceRequired(OrvoBase::_userResponse)) {
      OrvoLogger::Log("Show Consent Dialog");
      OrvoBase::ShowConsentDialog(OrvoBase::_userResponse->compliance_content);
      co_await engine::WaitUntil([this] { return isComplianceAccepted; });
    }
    OrvoMediationHandler::SendComplianceAcceptedCallbacks();
    OrvoBase::InitRequest(*OrvoBase::_userResponse);
    co_await engine::WaitUntil([] { return OrvoNetwork::isInitRequestDone; });
    if (!OrvoNetwork::isInitRequestSuccess || !OrvoBase::_initResponse) {
      RemoteConfigs::SetRemoteConfigsFromLocal();
      co_await engine::NextFrame();
    } else {
      co_await engine::NextFrame();
      OrvoNetwork::SetupOpenResponse(*OrvoBase::_initResponse, *OrvoBase::_userResponse);
      OrvoBase::OpenRequest(*OrvoBase::_initResponse, *OrvoBase::_userResponse);
      co_await engine::WaitWhile([] { return OrvoNetwork::isOpenRequestProcessing; });
      co_await engine::NextFrame();
      co_await engine::NextFrame();
    }
  }
  // Reached after failed requests too, so IsInit means that start-up is over, not that the server
  // answered.
  isInit = true;
  OrvoMediationHandler::Init();
  if (OnInitialized) OnInitialized();
}

void Orvo::SuccessResponse(const std::string& jsonResponse) { RequestQueueSystem::HandleSuccessNotice(jsonResponse); }

void Orvo::FailedRequest(const std::string& jsonResponse) { RequestQueueSystem::HandleFailedNotice(jsonResponse); }

void Orvo::RequestDelivered(const std::string& signature) { RequestQueueSystem::HandleDeliveredNotice(signature); }

void Orvo::OnConsentPopUpCallBack(const std::string& callbackNumber) {
  const auto& response = OrvoBase::_userResponse;
  // The two link buttons open their page and show the dialog again, since following a link is not
  // consent. Any other callback value counts as acceptance and releases the wait in InitAsync.
  if (callbackNumber == "tos" || callbackNumber == "pp") {
    if (response) {
      const auto& c = response->compliance_content;
      OrvoAndroidPlugin::OpenWebPage(callbackNumber == "tos" ? c.tos_url : c.pp_url);
      OrvoBase::ShowConsentDialog(c);
    }
    return;
  }
  isComplianceAccepted = true;
}

void Orvo::SetConsentStatus(const std::string& status) {
  // Text that GetType does not know reaches the listener as NotDetermined, while ConsentStatus
  // keeps the text as it came.
  const IDFAStatus mapped = IDFAUtilities::GetType(status);
  OrvoBase::ConsentStatus = status;
  if (OnSetConsentStatus) OnSetConsentStatus(mapped);
}

void Orvo::ShowAlertCallBack() {
  if (OnShowAlertCallBack) OnShowAlertCallBack();
}

// Returns false when no entry point has the given name, so the caller can tell an unknown message
// from a handled one.
bool Orvo::OnNativeMessage(std::string_view method, const std::string& text) {
  if (method == "SuccessResponse") SuccessResponse(text);
  else if (method == "FailedRequest") FailedRequest(text);
  else if (method == "RequestDelivered") RequestDelivered(text);
  else if (method == "OnConsentPopUpCallBack") OnConsentPopUpCallBack(text);
  else if (method == "SetConsentStatus") SetConsentStatus(text);
  else if (method == "ShowAlertCallBack") ShowAlertCallBack();
  else return false;
  return true;
}

void Orvo::Awake() {
  for (Orvo* other : engine::FindObjectsOfType<Orvo>(true))
    if (other != this) {
      // One SDK object per app: a second one (a scene loaded again) removes itself.
      engine::Destroy(gameObject());
      return;
    }
  // A duplicate has returned by now, so it cannot replace the instance or overwrite the switches
  // that the first object copied into OrvoBase.
  _instance = this;
  engine::DontDestroyOnLoad(gameObject());
  OrvoBase::Environment = environment;
  OrvoBase::isLogModeActive = isLogModeActive;
  OrvoBase::isNetworkCheckActive = isNetworkCheckActive;
}

void Orvo::OnEnable() {
  // The flag keeps adding and removing paired: a second subscription would lose the first token,
  // and that handler could not be removed any more.
  if (logHooked_) return;
  logHooked_ = true;
  logToken_ = engine::Application::logMessageReceived.Add(
      [](const std::string& text, const engine::StackTrace& stack, engine::LogType type) { OrvoBase::HandleLog(text, stack, type); });
}

void Orvo::OnDisable() {
  if (!logHooked_) return;
  logHooked_ = false;
  engine::Application::logMessageReceived.Remove(logToken_);
}

void Orvo::Start() {
  if (!initManually) Init();
}

void Orvo::Update() { MonitoringSystem::RecordFPS(); }

void Orvo::LateUpdate() {
  RequestQueueSystem::ProcessQueues(false);
  OrvoNetwork::RetryOpenIfDue();
  // Written last, so that the file covers what this frame queued and what the two steps above
  // changed.
  RequestQueueSystem::WriteFileIfChanged();
}

void Orvo::OnApplicationFocus(bool hasFocus) {
  if (!hasFocus) {
    RequestQueueSystem::processQueues = false;
    ProgressionTracker::HandlePausedTime();
    if (IsInit()) {
      OrvoBase::SendSessionData();
      RequestQueueSystem::ForceProcessQueue();
    }
    // Saved after the session report has been queued, so that the report is kept as well if the
    // app is ended in the background.
    RequestQueueSystem::SaveQueues();
    // The app may be ended while away; a later crash then skips no orders.
    OrvoBase::ReleaseOrders();
    return;
  }
  OrvoLogger::Log("Focus Gained");
  OrvoBase::currentSession = DataModels::SessionData::CreateSessionData();
  // The level counts as playing again only if the last progression event was a Pause; after a fail
  // or a complete the flag is left as it is.
  if (ProgressionTracker::LastPostedProgressionEvent == LevelEvent::Pause) {
    ProgressionTracker::AddPausedDuration();
    ProgressionTracker::IsLevelPlaying = true;
  }
  RequestQueueSystem::RebuildQueue();
  RequestQueueSystem::processQueues = true;
}

void Orvo::Reset_() {
  isInitStarted = false;
  isInit = false;
  switchedOff = false;
  _instance = nullptr;
}

}  // namespace OrvoSDK
