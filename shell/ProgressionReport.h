#pragma once
// The level's progression reports. They take the shape of the telemetry client's
// Orvo.SendProgressionData(eventType, customData); until its SDK lifecycle is in place they are
// written to the log and raised here, and this is the one place to hand them over later.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Event.h"
#include "telemetry/models/CustomData.h"

namespace Quarn::Loft {

enum class LevelEvent : int32_t { None = 0, Start = 1, Fail = 2, Complete = 3, Pause = 4 };

const char* LevelEventName(LevelEvent eventType);

class ProgressionReport {
 public:
  // customData may be null.
  static void SendProgressionData(LevelEvent eventType, const OrvoSDK::DataModels::CustomData* customData = nullptr);

  // Every report as sent: the event and the custom data as JSON ("" for none).
  static inline engine::Event<LevelEvent, const std::string&> OnProgressionSent;
};

}  // namespace Quarn::Loft
