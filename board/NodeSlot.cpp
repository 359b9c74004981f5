#include "board/NodeSlot.h"

#include "board/Node.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenShortcuts.h"

namespace Main::Scripts::Sort {

void NodeSlot::Initialize(Node* node) { parentNode = node; }

Node* NodeSlot::GetParentNode() const { return parentNode.Get(); }

void NodeSlot::DestroyItem() {
  if (NodeItem* item = nodeItem.Get()) {
    engine::Transform* t = item->transform();
    engine::DOComplete(t);
    engine::DOScale(t, 0.0f, NodeItem::NodeItemAnimationDuration)
        .SetEase(engine::Ease::InBack)
        .SetLink(item->gameObject());
  }
  nodeItem = nullptr;
}

}  // namespace Main::Scripts::Sort
