#include "board/Node.h"

#include "board/NodeHelper.h"

namespace Main::Scripts::Sort {

std::int32_t Node::ItemCount() const {
  std::int32_t count = 0;
  for (const auto& slot : nodeSlots)
    if (slot && slot->isFull()) ++count;
  return count;
}

std::vector<NodeItem*> Node::GetAllItem() const { return NodeHelper::GetAllNodeItems(*this); }

void Node::StartCheckUpdateAction() {
  // The check routine (clear matches, then sort or vanish) comes with the node's lifecycle; until it
  // lands the search's request has nothing to start.
}

void Node::ResetStatics_() {
  DestroyAction.Clear();
  CreateAdditionalNodeSlotAction.Clear();
  NodePlacedAction.Clear();
}

}  // namespace Main::Scripts::Sort
