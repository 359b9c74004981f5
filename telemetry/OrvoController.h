#pragma once
// The telemetry's native controller "com.quarn.orvosdk.OrvoController", played in C++ on platforms
// without that native side (the engine's bridge only carries named classes).
// It answers as the native side would: posts requests itself and reports each one back, exactly
// once, as "SuccessResponse" or "FailedRequest" on the callback object. A delivered request is
// also named, before its "SuccessResponse", by a "RequestDelivered" message carrying its
// authorization value, so the SDK knows which of the requests in flight arrived. A failure notice
// carries the answer's HTTP status ("statusCode", 0 when none came).
#include <array>
#include <string>

#include "engine/bridge/NativeBridge.h"
#include "engine/core/Event.h"

namespace OrvoSDK {

class OrvoController : public engine::NativeObject {
 public:
  static constexpr const char* kClassName = "com.quarn.orvosdk.OrvoController";
  // Makes the class known to the bridge (its static "create"); the plugin does so as it starts.
  static void Register();

  // Scene object that carries the SDK component; the native answers are sent to it.
  static inline std::string callbackObjectName = "Orvo";
  // Whole-exchange limit of a post, in seconds: a peer that trickles its answer cannot hold it.
  static inline long requestTimeoutSeconds = 20;
  // The app's build number ("getBuildNumber").
  static std::string buildNumber();
  // Shown by the UI once it exists: (title, message, tos, pp, ok) and web pages to open.
  static inline engine::Event<const std::array<std::string, 5>&> consentPopUpRequested;
  static inline engine::Event<const std::string&> webPageRequested;

  OrvoController();

  // The advertising id kept in the data directory ("advertising_id"), made on first use.
  static std::string AdvertisingId();
  // A major.minor.patch version as one increasing number: 1.2.3 -> 10203.
  static std::string BuildNumberFromVersion(const std::string& version);

 private:
  void Post(std::string url, std::string body, std::string gameID, std::string auth, int32_t tryCount,
            int64_t lastTryTS);
};

}  // namespace OrvoSDK
