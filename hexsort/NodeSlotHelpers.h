#pragma once
// Questions about one node's slots. Groups come largest first; groups of equal size keep the order
// in which their colour first occurs in the slot list.
#include <cstdint>
#include <optional>
#include <vector>

#include "hexsort/NodeSlotData.h"

namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Slot {

using Data::NodeSlotData;

class NodeSlotHelpers {
 public:
  static std::vector<NodeSlotPtr> GetFullSlots(const NodeSlotData& slotData);
  static std::vector<SlotGroup> GetSlotGroups(const NodeSlotData& slotData);
  static bool IsFull(const NodeSlotData& slotData);
  static bool IsEmpty(const NodeSlotData& slotData);
  static bool IsSingleSlotGroup(const NodeSlotData& slotData);
  static bool IsEnoughForMatch(const NodeSlotData& slotData);
  static std::optional<SlotGroup> GetMatchItemSlotGroup(const NodeSlotData& slotData, const NodeSlot& slot);
  // 0 when the slot's colour is not in the node.
  static std::int32_t GetMatchItemCount(const NodeSlotData& slotData, const NodeSlot& slot);
  // Null when the slot's colour is not in the node.
  static NodeSlotPtr GetMatchItemSlotGroupLastSlot(const NodeSlotData& slotData, const NodeSlot& slot);
  static NodeSlotPtr GetItemSlot(const NodeSlotData& slotData, ItemType itemData);
  static bool IsSlotGroupMatch(const NodeSlotData& slotData, const SlotGroup& neighbourSlotGroup);
  static NodeSlotPtr GetFirstEmptySlot(const NodeSlotData& slotData);
  static void RandomizeSlots(NodeSlotData& slotData);
  static ItemType RandomItemType();
  static void SortSlots(NodeSlotData& slotData);
};

}  // namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Slot
