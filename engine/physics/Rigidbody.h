#pragma once
#include "engine/core/Component.h"

namespace engine {

// Marks a physics body. A collider belongs to the body on its own object or on its nearest ancestor.
// Nothing is simulated: bodies only group colliders for queries and trigger reports (the colliders of
// one body never report each other).
class Rigidbody : public Component {
 public:
  bool isKinematic = true;
  bool useGravity = false;
};

}  // namespace engine
