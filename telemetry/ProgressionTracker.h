#pragma once
// The player's level and try counts (prefs store), the repeat filter's last event, and how long the
// current level has been played on the game clock, pauses taken out.
#include <cstdint>
#include <string>

#include "telemetry/LevelEvent.h"

namespace OrvoSDK {

class ProgressionTracker {
 public:
  static constexpr const char* PlayerLevelKey = "Orvo_Player_Game_Level";

  static inline double CurrentLevelDuration = 0;
  static inline double PausedLevelDuration = 0;
  static inline double PausedTime = 0;
  static inline LevelEvent LastPostedProgressionEvent = LevelEvent::None;
  static inline float LastLevelIncrementTime = -100.0f;
  static inline double LevelStartTime = 0;
  static inline bool IsLevelPlaying = false;

  static std::string GetPlayerLevel();
  static void SetPlayerLevel(const std::string& value);
  static int32_t CurrentLevelTryCount();
  static void IncrementLevelTryCount();
  static void StartLevelDurationRecord();
  static void StopLevelDurationRecord();
  static void CalculateLevelDuration();
  static void HandlePausedTime();
  static void RecordPausedTime();
  static void AddPausedDuration();
  static void IncrementPlayerLevel();

  static std::string TryCountKey(const std::string& level);
  static void Reset_();
};

}  // namespace OrvoSDK
