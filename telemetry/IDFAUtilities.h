#pragma once
#include <cstdint>
#include <string>

namespace OrvoSDK {

enum class IDFAStatus : int32_t { Authorized = 0, Denied = 1, Restricted = 2, NotDetermined = 3 };

class IDFAUtilities {
 public:
  static IDFAStatus GetType(const std::string& status) {
    if (status == "Authorized") return IDFAStatus::Authorized;
    if (status == "Denied") return IDFAStatus::Denied;
    if (status == "Restricted") return IDFAStatus::Restricted;
    return IDFAStatus::NotDetermined;
  }
};

// Hooks of the start-up around consent; no outside SDK is attached in this build.
class OrvoMediationHandler {
 public:
  static void SendComplianceAcceptedCallbacks() {}
  static void Init() {}
};

}  // namespace OrvoSDK
