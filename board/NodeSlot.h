#pragma once
#include <cstdint>

#include "board/NodeItem.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Main::Scripts::Sort {

class Node;

// A slot refers to its item without owning it. The reference is the truth for the game logic; an
// item whose object was destroyed is absent, so the slot counts as empty. The item clears the
// reference itself the moment it is destroyed, so the slot can hold a plain pointer: the search
// reads slots in its innermost loop.
class NodeSlot : public engine::Component {
 public:
  // ItemColour() of an empty slot, and of an item whose colour is none of the enumeration's.
  static constexpr std::int8_t NoItem = -1;
  static constexpr std::int8_t OtherColour = 7;

  // Room for its book and a cleared one or two waiting for the sweep, made with the slot (before play).
  void Awake() override;
  void Initialize(Node* node);
  // Leaves its node's list of slots, so the node never holds a destroyed slot.
  void OnDestroy() override;
  // A destroyed item is not taken: the slot reads empty.
  void AddItem(NodeItem* item) { SetItem(item); }
  void ChangeItem(NodeItem* item) { SetItem(item); }
  // The item object stays where it is.
  void RemoveItem() { SetItem(nullptr); }
  NodeItem* GetItem() const { return nodeItem; }
  Node* GetParentNode() const;
  // Shrinks the item away and lets go of it at once; the object stays under the slot until the
  // sweep or the node's destruction removes it.
  void DestroyItem();

  bool isFull() const { return nodeItem != nullptr; }

  // Going back to its pool in place of a destroy: it leaves its node's list and lets go of its item,
  // as a destroyed slot does, and belongs to no node, as a new one.
  void Recycled_();

  // The held item's colour as a small code: its NodeItemType value when that is one of the
  // enumeration's, OtherColour for any other value, NoItem when the slot is empty. Two slots hold
  // the same colour when SameColour says so.
  std::int8_t ItemColour() const { return itemColour_; }
  bool SameColour(const NodeSlot& other) const {
    return itemColour_ != NoItem && itemColour_ == other.itemColour_ &&
           (itemColour_ != OtherColour || nodeItem->nodeItemType == other.nodeItem->nodeItemType);
  }
  static std::int8_t ColourCode(NodeItemType type) {
    const auto v = static_cast<std::int32_t>(type);
    return v >= 0 && v < OtherColour ? static_cast<std::int8_t>(v) : OtherColour;
  }

  ~NodeSlot() override;

 protected:
  void Destroyed_() override;

 private:
  friend class NodeItem;
  void SetItem(NodeItem* item);
  // Takes this slot out of its item's list of holders.
  void Unlink();

  engine::Ref<Node> parentNode;
  NodeItem* nodeItem = nullptr;
  std::int8_t itemColour_ = NoItem;
  NodeSlot* nextHolder_ = nullptr;
};

}  // namespace Main::Scripts::Sort
