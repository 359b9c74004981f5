#pragma once
// The slot records of a hex node: each slot records the colour it holds and the anchor its item
// sits on. Records are shared by reference: a copy of a node's data sees the same records.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "hexsort/ItemType.h"

namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Slot {

using Item::Data::ItemType;

class NodeSlot {
 public:
  ItemType itemData = ItemType::None;
  engine::Ref<engine::Transform> transform;

  NodeSlot() = default;
  NodeSlot(const NodeSlot& other) = default;  // colour and anchor, into a new record

  bool IsFull() const { return itemData != ItemType::None; }
  void SetItemData(ItemType data) { itemData = data; }
  void SetTransform(engine::Transform* t) { transform = t; }
  void ResetSlot() { itemData = ItemType::None; }
};

using NodeSlotPtr = std::shared_ptr<NodeSlot>;

// The slots of one colour, in slot order.
class SlotGroup {
 public:
  std::vector<NodeSlotPtr> slots;
  ItemType itemData = ItemType::None;
  std::int32_t count = 0;

  const NodeSlotPtr& LastSlot() const { return slots.back(); }
};

}  // namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Slot

namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Slot::Data {

class NodeSlotData {
 public:
  std::vector<NodeSlotPtr> slots;
  std::int32_t slotCount = 0;
  std::int32_t matchableCapacity = 0;

  // A new list of `slotCount` empty slots.
  void CreateSlots();
  // A larger value appends empty slots; a smaller one only lowers the count.
  void UpdateSlots(std::int32_t value);
  void SetSlotCount(std::int32_t value = 5) { slotCount = value; }
  void SetMatchCount(std::int32_t value = 5) { matchableCapacity = value; }
  // Slot k gets the k-th transform (as far as both lists go).
  void SetSlotTransforms(const std::vector<engine::Transform*>& transforms);
};

}  // namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Slot::Data
