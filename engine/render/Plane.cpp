/*
 * Builds planes from a normal and a point, an offset or three points, and measures rays and points
 * against them. Each constructor passes its normal through UnitNormal, so the dot products read as
 * lengths.
 */
#include "engine/render/Plane.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/Log.h"

namespace engine {

namespace {
glm::vec3 UnitNormal(const glm::vec3& n) {
  float len = glm::length(n);
  if (len > 0.0f && std::isfinite(len)) return n / len;
  Debug::LogError("Plane: the normal is zero or not finite; using world up");
  return {0.0f, 1.0f, 0.0f};
}
}  // namespace

// The normal is declared before distance, so the unit one is used: normal (0,2,0) through (1,3,5)
// stores (0,1,0) and -3.
Plane::Plane(const glm::vec3& inNormal, const glm::vec3& inPoint)
    : normal(UnitNormal(inNormal)), distance(-glm::dot(normal, inPoint)) {}

Plane::Plane(const glm::vec3& inNormal, float d) : normal(UnitNormal(inNormal)), distance(d) {}

Plane::Plane(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c)
    : normal(UnitNormal(glm::cross(b - a, c - a))), distance(-glm::dot(normal, a)) {}

std::optional<float> Plane::Raycast(const Ray& ray) const {
  float along = glm::dot(ray.direction, normal);
  if (std::abs(along) < 1e-7f) return std::nullopt;
  float t = -(glm::dot(ray.origin, normal) + distance) / along;
  // Written as a negated test so that NaN is rejected too.
  if (!(t >= 0.0f)) return std::nullopt;
  return t;
}

float Plane::GetDistanceToPoint(const glm::vec3& p) const { return glm::dot(normal, p) + distance; }

}  // namespace engine
