#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Main::Scripts::Sort {
class Node;
namespace Shelf {
class Shelf;
}
}  // namespace Main::Scripts::Sort

namespace Main::Scripts::Input {

class NodeRaycaster;
class NodeStatus;

// Lights the shelf under a dragged node: hover when it would take the node, cannot-place otherwise.
class NodeShelfHover : public engine::Component {
 public:
  void OnEnable() override;
  void Update() override { Hover(); }

  void Hover();
  void SetShelfNormal();
  void SetLastShelf(Sort::Shelf::Shelf* shelf);
  // Its node goes back to the pool: no shelf lit, as for a new one.
  void Recycled_() { _lastHitShelf = nullptr; }
  Sort::Shelf::Shelf* LastShelf() const { return _lastHitShelf.Get(); }

 private:
  engine::Ref<NodeRaycaster> _raycaster;
  engine::Ref<NodeStatus> _status;
  engine::Ref<Sort::Node> _node;
  engine::Ref<Sort::Shelf::Shelf> _lastHitShelf;
};

}  // namespace Main::Scripts::Input
