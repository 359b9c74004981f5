#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

Rigidbody* Collider::attachedRigidbody() const {
  for (const Transform* t = transform(); t; t = t->parent())
    if (auto* body = t->gameObject()->GetComponent<Rigidbody>()) return body;
  return nullptr;
}

glm::vec3 Collider::ClosestPoint(const glm::vec3& p) const {
  detail::WorldShape s = WorldShape_();
  if (s.isBox) {
    glm::vec3 local = glm::transpose(s.axes) * (p - s.center);
    return s.center + s.axes * glm::clamp(local, -s.half, s.half);
  }
  glm::vec3 d = p - s.center;
  float len = glm::length(d);
  if (len <= s.radius) return p;
  return s.center + d * (s.radius / len);
}

void Collider::OnEnable() { Physics::Register_(this); }
void Collider::OnDisable() { Physics::Unregister_(this); }

detail::WorldShape BoxCollider::WorldShape_() const {
  const Transform* t = transform();
  detail::WorldShape s;
  s.isBox = true;
  s.center = t->TransformPoint(center);
  s.axes = glm::mat3_cast(t->rotation());
  s.half = glm::abs(size * t->lossyScale()) * 0.5f;
  glm::mat3 absAxes = s.axes;
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) absAxes[c][r] = std::abs(absAxes[c][r]);
  s.bounds.center = s.center;
  s.bounds.extents = absAxes * s.half;
  return s;
}

detail::WorldShape SphereCollider::WorldShape_() const {
  const Transform* t = transform();
  detail::WorldShape s;
  s.isBox = false;
  s.center = t->TransformPoint(center);
  glm::vec3 scale = glm::abs(t->lossyScale());
  s.radius = std::abs(radius) * std::max({scale.x, scale.y, scale.z});
  s.bounds.center = s.center;
  s.bounds.extents = glm::vec3(s.radius);
  return s;
}

}  // namespace engine
