#pragma once

class TimeUtilities {
 public:
  // Milliseconds since 1 January 1970 00:00 UTC, fractions kept.
  static double Timestamp();
};

class MathHelpers {
 public:
  // Clamped linear remap; 0 of the way when the input range is empty.
  static float Map(float value, float inMin, float inMax, float outMin, float outMax);
};
