/*
 * Keeps slots and items linked both ways: a slot points to its item, and the item heads a list of
 * its holders threaded through nextHolder_. SetItem and Unlink keep both sides in step, and
 * ReleaseHolders empties every holder when the item goes.
 */
#include "board/NodeSlot.h"

#include "board/Node.h"
#include "board/NodeAnimationHelper.h"
#include "engine/core/Transform.h"
#include "engine/tween/Ease.h"

namespace Main::Scripts::Sort {

void NodeSlot::Awake() { transform()->ReserveChildren(4); }

void NodeSlot::Initialize(Node* node) { parentNode = node; }

// Entries are nulled, not erased, so other slots keep their indices and a repeated call finds
// nothing.
void NodeSlot::OnDestroy() {
  if (Node* node = parentNode.Get())
    for (auto& slot : node->nodeSlots)
      if (slot.Get() == this) slot = nullptr;
}

void NodeSlot::Destroyed_() {
  // A slot that was never awake gets no OnDestroy, and must not stay in the list either.
  OnDestroy();
}

NodeSlot::~NodeSlot() { Unlink(); }

void NodeSlot::Recycled_() {
  // Must precede clearing parentNode, through which it finds the list.
  OnDestroy();
  Unlink();
  parentNode = nullptr;
}

Node* NodeSlot::GetParentNode() const { return parentNode.Get(); }

void NodeSlot::DestroyItem() {
  // The explode tween: uniform scale to 0 over 0.25 s, in-back.
  if (NodeItem* item = nodeItem)
    NodeAnimationHelper::Explode(item->transform(), NodeItem::NodeItemAnimationDuration, engine::Ease::InBack);
  SetItem(nullptr);
}

void NodeSlot::SetItem(NodeItem* item) {
  if (item == nodeItem) return;
  // Comes before the null and destroyed checks, so either leaves the slot empty.
  Unlink();
  if (!item || item->IsDestroyed()) return;
  nodeItem = item;
  itemColour_ = ColourCode(item->nodeItemType);
  nextHolder_ = item->firstHolder_;
  item->firstHolder_ = this;
}

void NodeSlot::Unlink() {
  if (NodeItem* item = nodeItem) {
    // Walks the links themselves, so head and later holders unlink alike: with B then A, removing
    // A writes null into B's nextHolder_.
    for (NodeSlot** link = &item->firstHolder_; *link; link = &(*link)->nextHolder_)
      if (*link == this) {
        *link = nextHolder_;
        break;
      }
  }
  nodeItem = nullptr;
  itemColour_ = NoItem;
  nextHolder_ = nullptr;
}

NodeItem::~NodeItem() { ReleaseHolders(); }

void NodeItem::Destroyed_() { ReleaseHolders(); }

void NodeItem::ReleaseHolders() {
  for (NodeSlot* slot = firstHolder_; slot;) {
    NodeSlot* next = slot->nextHolder_;
    slot->nodeItem = nullptr;
    slot->itemColour_ = NodeSlot::NoItem;
    slot->nextHolder_ = nullptr;
    slot = next;
  }
  firstHolder_ = nullptr;
}

}  // namespace Main::Scripts::Sort
