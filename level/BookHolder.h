#pragma once
#include "board/Node.h"
#include "board/NodeItemData.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace Main::Scripts::Sort::BookHolder {

// One of the places at the bottom of the board where a node waits to be taken.
class BookHolder : public engine::Component {
 public:
  engine::Ref<engine::Transform> placeTransform;  // authored: where the node is built and parented
  NodeItemData data;                              // what the next node is built from

  // No node, or its object is gone.
  bool IsEmpty() const { return !_node; }
  // Lets go of the node once it is placed.
  void SetNode(Node* node);
  Node* GetNode() const { return _node.Get(); }
  void SetData(const NodeItemData& nodeItemData) { data = nodeItemData; }

 private:
  void SetNodeNull();

  engine::Ref<Node> _node;
  engine::Subscriptions _placed;
};

}  // namespace Main::Scripts::Sort::BookHolder
