#pragma once
#include <cstdint>

namespace OrvoSDK {

// What a progression report says happened to the level.
enum class LevelEvent : int32_t { None = 0, Start = 1, Fail = 2, Complete = 3, Pause = 4 };

inline const char* LevelEventName(LevelEvent e) {
  switch (e) {
    case LevelEvent::None: return "None";
    case LevelEvent::Start: return "Start";
    case LevelEvent::Fail: return "Fail";
    case LevelEvent::Complete: return "Complete";
    case LevelEvent::Pause: return "Pause";
  }
  return "Unknown";
}

}  // namespace OrvoSDK
