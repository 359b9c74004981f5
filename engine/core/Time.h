#pragma once
#include <cstdint>

namespace engine {

// The time scale: 0 stops game time, 1 is normal speed. A negative or non-number scale would run
// game time backwards or break it, so such an assignment is refused with an error.
class TimeScale {
 public:
  constexpr TimeScale(float v = 1.0f) : value_(v) {}
  TimeScale& operator=(float v);
  operator float() const { return value_; }

 private:
  float value_;
};

// The engine's clocks. Game time follows timeScale; real time does not. The engine advances them
// once per frame; headless runs feed a fixed step, so both are virtual there.
class Time {
 public:
  static inline float time = 0.0f;
  static inline float deltaTime = 0.0f;
  static inline float unscaledTime = 0.0f;
  static inline float unscaledDeltaTime = 0.0f;
  static inline float realtimeSinceStartup = 0.0f;
  static inline TimeScale timeScale = 1.0f;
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
  // A frame whose game step (before the scale) differs from the real time that passed: a window
  // clamps the game step after a stall while real time follows the wall clock.
  static void Advance(double gameDelta, double realDelta);
  // Moves only the real-time clock, as when the app is paused in the background.
  static void AdvanceRealtime(double seconds);
  static void Reset();

 private:
  static inline double time_ = 0, unscaledTime_ = 0, realtime_ = 0;
};

}  // namespace engine
