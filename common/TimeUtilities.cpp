/*
 * Reads the system clock as milliseconds and remaps numbers between ranges.
 */
#include "common/TimeUtilities.h"

#include <algorithm>
#include <chrono>

double TimeUtilities::Timestamp() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration<double, std::milli>(now).count();
}

float MathHelpers::Map(float value, float inMin, float inMax, float outMin, float outMax) {
  // The equality test avoids dividing by zero. Map(5, 0, 10, 100, 200) gives t = 0.5, hence 150.
  float t = inMin == inMax ? 0.0f : std::clamp((value - inMin) / (inMax - inMin), 0.0f, 1.0f);
  return outMin + (outMax - outMin) * t;
}
