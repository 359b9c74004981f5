#pragma once
// The SDK's scene component: authored switches, the start-up routine, sessions on focus changes, the
// per-frame sampling and queue drain, the error report, and the entry points the native side calls
// by name.
#include <functional>
#include <string>

#include "engine/bridge/NativeBridge.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "telemetry/IDFAUtilities.h"
#include "telemetry/LevelEvent.h"
#include "telemetry/OrvoBase.h"
#include "telemetry/models/CustomData.h"

namespace OrvoSDK {

class Orvo : public engine::Component, public engine::NativeMessageReceiver {
 public:
  // The scene object's name, through which the native side reaches the component.
  static constexpr const char* ObjectName = "Orvo";

  bool initManually = false;
  bool isEnableCompliancePrompt = false;
  bool isLogModeActive = true;
  bool isNetworkCheckActive = false;
  OrvoEnvironment environment = OrvoEnvironment::Development;

  std::function<void()> OnInitialized;
  std::function<void(IDFAStatus)> OnSetConsentStatus;
  std::function<void()> OnShowAlertCallBack;

  static Orvo* Instance();
  static bool IsInitStarted() { return isInitStarted; }
  static bool IsInit() { return isInit; }
  // Warns when not initialised; false (nothing is sent) when no component exists.
  static bool CheckInit();
  // A game run without telemetry on purpose: every call is a quiet no-op, not a missing component.
  static void SetSwitchedOff(bool off) { switchedOff = off; }

  static void SendProgressionData(LevelEvent eventType, const DataModels::CustomData* customData);
  static void SendProgressionData(LevelEvent eventType, const std::string& customProgressionLevel,
                                  const DataModels::CustomData* customData);
  static void SendCustomEvent(const std::string& type, const DataModels::CustomData* customData);
  static void SendCustomEvent(const std::string& type, const std::string& jsonData);
  static void SendTransactionEvent(const std::string& type, int64_t amount, int64_t final_amount,
                                   const std::string& source);
  static void SendMmpEvent(const std::string& mmpUserId);
  static void UserCallbackAction(const std::string& userAction);
  static engine::GameObject* OrvoInstantiate(const engine::Prefab& objectTemplate, engine::Transform* parent);

  // Starts the SDK once; an empty app id stops it for good.
  void Init();

  // Native entry points.
  void SuccessResponse(const std::string& jsonResponse);
  void FailedRequest(const std::string& jsonResponse);
  void RequestDelivered(const std::string& signature);
  void OnConsentPopUpCallBack(const std::string& callbackNumber);
  void SetConsentStatus(const std::string& status);
  void ShowAlertCallBack();
  bool OnNativeMessage(std::string_view method, const std::string& text) override;

  bool IsComplianceAccepted() const { return isComplianceAccepted; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnApplicationFocus(bool hasFocus) override;

  static inline bool isInitStarted = false;
  static inline bool isInit = false;
  static inline bool switchedOff = false;
  static void Reset_();

 private:
  engine::Routine InitAsync();
  bool isComplianceAccepted = false;
  engine::EventToken logToken_ = 0;
  bool logHooked_ = false;
  static inline engine::Ref<Orvo> _instance;
};

}  // namespace OrvoSDK
