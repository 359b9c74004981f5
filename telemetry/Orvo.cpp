#include "telemetry/Orvo.h"

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneQuery.h"
#include "telemetry/OrvoNetwork.h"
#include "telemetry/RequestQueueSystem.h"
#include "telemetry/Utilities.h"

namespace OrvoSDK {

Orvo* Orvo::Instance() {
  if (Orvo* o = _instance.Get()) return o;
  _instance = engine::FindObjectOfType<Orvo>();
  return _instance.Get();
}

bool Orvo::CheckInit() {
  if (!IsInit()) engine::Debug::LogWarning("Orvo SDK isn't init!");
  if (!Instance()) {
    engine::Debug::LogError("Orvo Prefab Missing!");
    return false;
  }
  return true;
}

void Orvo::SendCustomEvent(const std::string& type, const DataModels::CustomData* customData) {
  if (!CheckInit()) return;
  OrvoBase::Event(type, customData);
}

void Orvo::SendCustomEvent(const std::string& type, const std::string& jsonData) {
  if (!CheckInit()) return;
  OrvoBase::Event(type, jsonData);
}

void Orvo::UserCallbackAction(const std::string& userAction) {
  if (userAction != "RETRY_CONNECTION") return;
  if (Utilities::IsConnected()) Utilities::ResumeGame();
  else OrvoNetwork::ShowNetworkOfflineDialog();
}

engine::GameObject* Orvo::OrvoInstantiate(const engine::Prefab& objectTemplate, engine::Transform* parent) {
  return objectTemplate.Instantiate(parent);
}

void Orvo::SuccessResponse(const std::string& jsonResponse) { RequestQueueSystem::HandleSuccessNotice(jsonResponse); }

void Orvo::FailedRequest(const std::string& jsonResponse) { RequestQueueSystem::HandleFailedNotice(jsonResponse); }

bool Orvo::OnNativeMessage(std::string_view method, const std::string& text) {
  if (method == "SuccessResponse") SuccessResponse(text);
  else if (method == "FailedRequest") FailedRequest(text);
  else return false;
  return true;
}

void Orvo::Awake() {
  engine::DontDestroyOnLoad(gameObject());
  OrvoBase::Environment = environment;
  OrvoBase::isLogModeActive = isLogModeActive;
  OrvoBase::isNetworkCheckActive = isNetworkCheckActive;
}

void Orvo::LateUpdate() { RequestQueueSystem::ProcessQueues(false); }

void Orvo::Reset_() {
  isInitStarted = false;
  isInit = false;
  _instance = nullptr;
}

}  // namespace OrvoSDK
