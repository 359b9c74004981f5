#pragma once
#include "board/IInteractable.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Main::Scripts::Sort {
class Node;
}

namespace Main::Scripts::Input {

class NodeStatus;
class NodeMovement;
class NodePinHandler;

// The node's side of the pointer: picked up while resting in a holder, released onto a shelf.
class NodePressDetector : public engine::Component, public IInteractable {
 public:
  void OnEnable() override;

  bool CanInteract() const override;
  void OnPressDown() override;
  void OnRelease() override;
  void OnDrag(const glm::vec3& target) override;
  void OnCancel() override;

 private:
  engine::Ref<NodeMovement> _movement;
  engine::Ref<NodeStatus> _status;
  engine::Ref<NodePinHandler> _pinHandler;
  engine::Ref<Sort::Node> _node;
};

}  // namespace Main::Scripts::Input
