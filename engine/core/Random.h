#pragma once
#include <cstdint>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {

// One global generator (xorshift128), seedable so that tests and simulations repeat.
class Random {
 public:
  static void InitState(std::uint32_t seed);
  // Integer range: a inclusive to b exclusive; a when a == b (and when b < a, b exclusive to a inclusive).
  static int Range(int a, int b);
  // Float range: both ends included.
  static float Range(float a, float b);
  static float value();  // [0, 1]
  static glm::vec3 insideUnitSphere();
  static glm::vec3 onUnitSphere();
  static glm::vec2 insideUnitCircle();
  static std::uint32_t NextUInt();

 private:
  static inline std::uint32_t s_[4] = {123456789u, 362436069u, 521288629u, 88675123u};
};

}  // namespace engine
