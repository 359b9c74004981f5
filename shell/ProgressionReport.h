#pragma once
// The level's progression reports, handed to the telemetry client (Orvo.SendProgressionData). Each
// report is also written to the log and raised here, for observers of the game's own flow.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Event.h"
#include "telemetry/LevelEvent.h"
#include "telemetry/models/CustomData.h"

namespace Quarn::Loft {

using LevelEvent = OrvoSDK::LevelEvent;

const char* LevelEventName(LevelEvent eventType);

class ProgressionReport {
 public:
  // customData may be null.
  static void SendProgressionData(LevelEvent eventType, const OrvoSDK::DataModels::CustomData* customData = nullptr);

  // Every report as sent: the event and the custom data as JSON ("" for none).
  static inline engine::Event<LevelEvent, const std::string&> OnProgressionSent;
};

}  // namespace Quarn::Loft
