#pragma once
#include <optional>

#include <glm/vec3.hpp>

#include "engine/physics/Ray.h"

namespace engine {

// An infinite plane: the points p with dot(normal, p) + distance = 0; the normal's side is positive.
struct Plane {
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  float distance = 0.0f;

  Plane() = default;
  // A zero normal is logged and replaced by world up.
  Plane(const glm::vec3& inNormal, const glm::vec3& inPoint);
  Plane(const glm::vec3& inNormal, float d);
  // Through three points; the normal is cross(b - a, c - a), normalised.
  Plane(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c);

  // The distance along the ray to the plane; nothing when the ray runs parallel to it or the plane
  // lies behind the origin.
  std::optional<float> Raycast(const Ray& ray) const;
  float GetDistanceToPoint(const glm::vec3& p) const;  // signed: positive on the normal's side
  bool GetSide(const glm::vec3& p) const { return GetDistanceToPoint(p) > 0.0f; }
  bool SameSide(const glm::vec3& a, const glm::vec3& b) const { return GetSide(a) == GetSide(b); }
  glm::vec3 ClosestPointOnPlane(const glm::vec3& p) const { return p - normal * GetDistanceToPoint(p); }
  void Flip() {
    normal = -normal;
    distance = -distance;
  }
};

}  // namespace engine
