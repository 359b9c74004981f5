#pragma once
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

namespace engine {

// A half-line: an origin and a unit direction (normalised on construction; a zero direction stays zero).
struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};

  Ray() = default;
  Ray(const glm::vec3& o, const glm::vec3& d) : origin(o) {
    float len = glm::length(d);
    direction = (len > 0.0f && std::isfinite(len)) ? d / len : glm::vec3(0.0f);
  }
  glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
