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
  // The pointer let go while play was held (a panel or the paused screen over the board): what was
  // carried goes back where it came from, whatever lies under it.
  virtual void OnCancel() { OnRelease(); }
};

}  // namespace Main::Scripts::Input
