#pragma once
#include <glm/vec3.hpp>

namespace Main::Scripts::Input {

// What the pointer can pick up and drag.
class IInteractable {
 public:
  virtual ~IInteractable() = default;
  virtual bool CanInteract() const = 0;
  virtual void OnPressDown() = 0;
  virtual void OnRelease() = 0;
  virtual void OnDrag(const glm::vec3& target) = 0;
};

}  // namespace Main::Scripts::Input
