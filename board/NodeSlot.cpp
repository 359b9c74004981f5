#include "board/NodeSlot.h"

#include "board/Node.h"
#include "board/NodeAnimationHelper.h"
#include "engine/tween/Ease.h"

namespace Main::Scripts::Sort {

void NodeSlot::Initialize(Node* node) { parentNode = node; }

void NodeSlot::OnDestroy() {
  if (Node* node = parentNode.Get())
    for (auto& slot : node->nodeSlots)
      if (slot.Get() == this) slot = nullptr;
}

Node* NodeSlot::GetParentNode() const { return parentNode.Get(); }

void NodeSlot::DestroyItem() {
  // The explode tween: uniform scale to 0 over 0.25 s, in-back.
  if (NodeItem* item = nodeItem.Get())
    NodeAnimationHelper::Explode(item->transform(), NodeItem::NodeItemAnimationDuration, engine::Ease::InBack);
  nodeItem = nullptr;
}

}  // namespace Main::Scripts::Sort
