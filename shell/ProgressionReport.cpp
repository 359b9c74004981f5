/*
 * Turns a level event into its lower-case name and passes a progression report on in a fixed
 * order: first the log, then the in-game observers, then the telemetry client.
 */
#include "shell/ProgressionReport.h"

#include "engine/core/Log.h"
#include "telemetry/Orvo.h"
#include "telemetry/Utilities.h"

namespace Quarn::Loft {

const char* LevelEventName(LevelEvent eventType) {
  switch (eventType) {
    case LevelEvent::None: return "none";
    case LevelEvent::Start: return "start";
    case LevelEvent::Fail: return "fail";
    case LevelEvent::Complete: return "complete";
    case LevelEvent::Pause: return "pause";
  }
  return "unknown";
}

void ProgressionReport::SendProgressionData(LevelEvent eventType, const OrvoSDK::DataModels::CustomData* customData) {
  // Null custom data becomes an empty string, so the log line ends after the event name; the
  // client is still handed the null pointer.
  const std::string json = customData ? OrvoSDK::Utilities::BuildCustomJson(*customData) : std::string();
  engine::Debug::Log(std::string("Progression ") + Quarn::Loft::LevelEventName(eventType) + (json.empty() ? "" : " " + json));
  OnProgressionSent.Raise(eventType, json);
  OrvoSDK::Orvo::SendProgressionData(eventType, customData);
}

}  // namespace Quarn::Loft
