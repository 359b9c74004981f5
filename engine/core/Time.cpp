/*
 * Moves the game, unscaled and real-time clocks forward. The totals are summed as doubles and
 * copied to the public floats, so float rounding does not build up over a long run.
 */
#include "engine/core/Time.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"

namespace engine {

TimeScale& TimeScale::operator=(float v) {
  // Written as a negated >= because NaN fails that comparison and is refused too.
  if (!(v >= 0.0f)) {
    Debug::LogError("Time.timeScale must not be negative (or not a number); keeping " + std::to_string(value_));
    return *this;
  }
  value_ = v;
  return *this;
}

void Time::Advance(double realDelta) { Advance(realDelta, realDelta); }

void Time::Advance(double gameDelta, double realDelta) {
  if (!(realDelta >= 0)) realDelta = 0;
  if (!(gameDelta >= 0)) gameDelta = 0;
  unscaledTime_ += realDelta;
  realtime_ += realDelta;
  // The cap comes before the scale: a 1 s step with a cap of 1/3 and a scale of 2 moves game time
  // by 2/3 s.
  double scaled = std::min(gameDelta, static_cast<double>(maximumDeltaTime)) * static_cast<double>(timeScale);
  time_ += scaled;
  unscaledDeltaTime = static_cast<float>(realDelta);
  deltaTime = static_cast<float>(scaled);
  time = static_cast<float>(time_);
  unscaledTime = static_cast<float>(unscaledTime_);
  realtimeSinceStartup = static_cast<float>(realtime_);
  ++frameCount;
}

void Time::AdvanceRealtime(double seconds) {
  if (seconds < 0) seconds = 0;
  realtime_ += seconds;
  realtimeSinceStartup = static_cast<float>(realtime_);
}

void Time::Reset() {
  time_ = unscaledTime_ = realtime_ = 0;
  time = deltaTime = unscaledTime = unscaledDeltaTime = realtimeSinceStartup = 0.0f;
  timeScale = 1.0f;
  maximumDeltaTime = 1.0f / 3.0f;
  frameCount = 0;
}

}  // namespace engine
