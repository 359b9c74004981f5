#pragma once
#include <glm/vec3.hpp>

#include "engine/physics/LayerMask.h"

namespace Main::Scripts::Input {

// How a node looks for the shelf below it.
struct SphereCastData {
  engine::LayerMask layerMask;
  float sphereRadius = 0.5f;
  float maxDistance = 10.0f;
  glm::vec3 direction{0.0f, -1.0f, 0.0f};
};

}  // namespace Main::Scripts::Input
