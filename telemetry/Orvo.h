#pragma once
// The SDK's scene component: authored switches, the per-frame queue drain, and the entry points the
// native side calls by name.
#include <functional>
#include <string>

#include "engine/bridge/NativeBridge.h"
#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/core/GameObject.h"
#include "telemetry/OrvoBase.h"
#include "telemetry/models/CustomData.h"

namespace OrvoSDK {

class Orvo : public engine::Component, public engine::NativeMessageReceiver {
 public:
  bool initManually = false;
  bool isEnableCompliancePrompt = false;
  bool isLogModeActive = true;
  bool isNetworkCheckActive = false;
  OrvoEnvironment environment = OrvoEnvironment::Development;

  static Orvo* Instance();
  static bool IsInitStarted() { return isInitStarted; }
  static bool IsInit() { return isInit; }
  // Warns when not initialised; false (nothing is sent) when no component exists.
  static bool CheckInit();

  static void SendCustomEvent(const std::string& type, const DataModels::CustomData* customData);
  static void SendCustomEvent(const std::string& type, const std::string& jsonData);
  static void UserCallbackAction(const std::string& userAction);
  static engine::GameObject* OrvoInstantiate(const engine::Prefab& objectTemplate, engine::Transform* parent);

  // Native entry points.
  void SuccessResponse(const std::string& jsonResponse);
  void FailedRequest(const std::string& jsonResponse);
  bool OnNativeMessage(std::string_view method, const std::string& text) override;

  void Awake() override;
  void LateUpdate() override;

  static inline bool isInitStarted = false;
  static inline bool isInit = false;
  static void Reset_();

 private:
  static inline engine::Ref<Orvo> _instance;
};

}  // namespace OrvoSDK
