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

  // One comparison for every wait and timer: a clock reading has reached a moment when it is within
  // kSlack of it, so that a fixed 1/60 s step meets whole seconds on the frame it should.
  static constexpr double kSlack = 1e-5;
  static bool Reached(double now, double until) { return now + kSlack >= until; }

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
