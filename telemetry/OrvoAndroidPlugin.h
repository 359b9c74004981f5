/*
 * Shares one native controller, and two strings read through it, between the SDK's callers as
 * static state.
 */
#pragma once
// The SDK's only way to the native side: the controller object and its six methods.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/bridge/NativeBridge.h"

class OrvoAndroidPlugin {
 public:
  // Filled on first use by Init and kept until Reset_.
  static inline std::shared_ptr<engine::NativeObject> currentActivity;
  static inline std::shared_ptr<engine::NativeObject> orvoController;
  // Empty means not fetched yet; IDFA() and BuildNo() fill these two strings on demand.
  static inline std::string idfa;
  static inline std::string buildNo;

  static void Init();
  static std::string IDFA();
  static std::string BuildNo();
  static std::string FetchAdId();
  static std::string getBuildNumber();
  static void ShowConsentPopUp(const std::string& title, const std::string& message, const std::string& tos,
                               const std::string& pp, const std::string& ok);
  static void OpenWebPage(const std::string& url);
  static void OrvoPost(const std::string& url, const std::string& body, const std::string& gameID,
                       const std::string& auth, int32_t tryCount, int64_t lastTryTS);
  // False before Init, after an Init that failed and after Reset_.
  static bool HasController() { return orvoController != nullptr; }

  static void Reset_();
};
