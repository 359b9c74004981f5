#pragma once
#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/physics/Bounds.h"

namespace engine {

class Rigidbody;

namespace detail {
// A collider's shape in world space at the moment it is asked for.
struct WorldShape {
  bool isBox = true;
  glm::vec3 center{0.0f};
  glm::mat3 axes{1.0f};    // box: orthonormal columns
  glm::vec3 half{0.0f};    // box: half extents along the axes
  float radius = 0.0f;     // sphere
  Bounds bounds;
};
}  // namespace detail

// Base of the colliders. A collider takes part in queries and trigger reports while it is enabled on
// an active object; it follows its transform (position, rotation and scale) at every query. Its layer
// is its object's layer.
class Collider : public Component {
 public:
  bool isTrigger = false;
  glm::vec3 center{0.0f};  // in the object's local space

  // The body on this object or its nearest ancestor, or null.
  Rigidbody* attachedRigidbody() const;
  Bounds bounds() const { return WorldShape_().bounds; }
  // The point of the collider nearest to `p` (p itself when inside).
  glm::vec3 ClosestPoint(const glm::vec3& p) const;

  virtual detail::WorldShape WorldShape_() const = 0;

  // Registration with the physics world; colliders do not override them further.
  void OnEnable() final;
  void OnDisable() final;
};

// A box of `size` around `center`, scaled and turned with its transform.
class BoxCollider : public Collider {
 public:
  glm::vec3 size{1.0f};
  detail::WorldShape WorldShape_() const override;
};

// A sphere of `radius` around `center`; the largest axis of the transform's scale scales the radius.
class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  detail::WorldShape WorldShape_() const override;
};

}  // namespace engine
