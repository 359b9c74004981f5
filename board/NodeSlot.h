#pragma once
#include "board/NodeItem.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Main::Scripts::Sort {

class Node;

// A slot refers to its item without owning it. The reference is the truth for the game logic; an
// item whose object was destroyed reads as absent, so the slot counts as empty.
class NodeSlot : public engine::Component {
 public:
  void Initialize(Node* node);
  // Leaves its node's list of slots, so the node never holds a destroyed slot.
  void OnDestroy() override;
  void AddItem(NodeItem* item) { nodeItem = item; }
  void ChangeItem(NodeItem* item) { nodeItem = item; }
  // The item object stays where it is.
  void RemoveItem() { nodeItem = nullptr; }
  NodeItem* GetItem() const { return nodeItem.Get(); }
  Node* GetParentNode() const;
  // Shrinks the item away and lets go of it at once; the object stays under the slot until the
  // sweep or the node's destruction removes it.
  void DestroyItem();

  bool isFull() const { return static_cast<bool>(nodeItem); }

 private:
  engine::Ref<Node> parentNode;
  engine::Ref<NodeItem> nodeItem;
};

}  // namespace Main::Scripts::Sort
