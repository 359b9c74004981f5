#pragma once
#include <cstdint>

namespace engine {

// The engine's clocks. Game time follows timeScale; real time does not. The engine advances them
// once per frame; headless runs feed a fixed step, so both are virtual there.
class Time {
 public:
  static inline float time = 0.0f;
  static inline float deltaTime = 0.0f;
  static inline float unscaledTime = 0.0f;
  static inline float unscaledDeltaTime = 0.0f;
  static inline float realtimeSinceStartup = 0.0f;
  static inline float timeScale = 1.0f;
  static inline float maximumDeltaTime = 1.0f / 3.0f;
  static inline int frameCount = 0;

  static double timeAsDouble() { return time_; }
  static double unscaledTimeAsDouble() { return unscaledTime_; }
  static double realtimeAsDouble() { return realtime_; }

  // Advances every clock by one frame of realDelta seconds (capped by maximumDeltaTime for game time).
  static void Advance(double realDelta);
  // Moves only the real-time clock, as when the app is paused in the background.
  static void AdvanceRealtime(double seconds);
  static void Reset();

 private:
  static inline double time_ = 0, unscaledTime_ = 0, realtime_ = 0;
};

}  // namespace engine
