/*
 * All results derive from one shared four-word state that NextUInt advances, so the same seed and
 * the same sequence of calls give the same numbers. The sphere and circle functions draw again
 * until a point fits, so they use up a varying number of steps.
 */
#include "engine/core/Random.h"

#include <cmath>

namespace engine {

void Random::InitState(std::uint32_t seed) {
  // Spread the seed over the state the way a 32-bit Mersenne-style initialiser does.
  s_[0] = seed;
  for (int i = 1; i < 4; ++i) s_[i] = 1812433253u * (s_[i - 1] ^ (s_[i - 1] >> 30)) + static_cast<std::uint32_t>(i);
  // From an all-zero state NextUInt would return zero forever.
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

std::uint32_t Random::NextUInt() {
  std::uint32_t t = s_[0] ^ (s_[0] << 11);
  s_[0] = s_[1];
  s_[1] = s_[2];
  s_[2] = s_[3];
  s_[3] = s_[3] ^ (s_[3] >> 19) ^ t ^ (t >> 8);
  return s_[3];
}

int Random::Range(int a, int b) {
  if (a == b) return a;
  if (b < a) {
    // b exclusive .. a inclusive, mirrored.
    std::uint32_t span = static_cast<std::uint32_t>(static_cast<std::int64_t>(a) - b);
    // Range(5, 2) has span 3, so it subtracts 0, 1 or 2 and gives 5, 4 or 3.
    return static_cast<int>(static_cast<std::int64_t>(a) - static_cast<std::int64_t>(NextUInt() % span));
  }
  // In 64 bits: a span above INT_MAX (Range(INT_MIN, INT_MAX)) must not overflow on the way.
  std::uint32_t span = static_cast<std::uint32_t>(static_cast<std::int64_t>(b) - a);
  return static_cast<int>(static_cast<std::int64_t>(a) + static_cast<std::int64_t>(NextUInt() % span));
}

// The divisor is the largest 32-bit value, so the top draw gives exactly 1.
float Random::value() { return static_cast<float>(static_cast<double>(NextUInt()) / 4294967295.0); }

float Random::Range(float a, float b) {
  float t = value();
  return a + (b - a) * t;
}

glm::vec3 Random::insideUnitSphere() {
  for (;;) {
    glm::vec3 v(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    // Keeps roughly half of the cube's points; scaling the others inward would make the
    // distribution uneven.
    if (v.x * v.x + v.y * v.y + v.z * v.z <= 1.0f) return v;
  }
}

glm::vec3 Random::onUnitSphere() {
  for (;;) {
    glm::vec3 v = insideUnitSphere();
    float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Dividing by a length near zero would magnify rounding errors or give NaN.
    if (len > 1e-4f) return v / len;
  }
}

glm::vec2 Random::insideUnitCircle() {
  for (;;) {
    glm::vec2 v(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (v.x * v.x + v.y * v.y <= 1.0f) return v;
  }
}

}  // namespace engine
