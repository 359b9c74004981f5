#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace Main::Scripts::Sort {
class Node;
namespace Shelf {
class Shelf;
}
}  // namespace Main::Scripts::Sort

namespace Main::Scripts::Input {

class NodeStatus;
class NodeRaycaster;
class NodeMovement;

// Puts a released node on the shelf below it, or back into its holder.
class NodePinHandler : public engine::Component {
 public:
  void OnEnable() override;
  void OnDisable() override;

  void TryToPin();
  void Pin(Sort::Shelf::Shelf* shelf);
  void Reset();

 private:
  void FindSiblings();

  engine::Ref<NodeStatus> _status;
  engine::Ref<NodeRaycaster> _nodeRaycaster;
  engine::Ref<NodeMovement> _movement;
  engine::Ref<Sort::Node> _node;
  engine::Subscriptions _subscriptions;
};

}  // namespace Main::Scripts::Input
