/*
 * Builds and resizes the slot list of a node's data and sets the anchors. The list may be longer
 * than slotCount, since lowering the count leaves the surplus records in place.
 */
#include "hexsort/NodeSlotData.h"

#include <algorithm>

namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Slot::Data {

void NodeSlotData::CreateSlots() {
  slots.clear();
  for (std::int32_t i = 0; i < slotCount; ++i) slots.push_back(std::make_shared<NodeSlot>());
}

void NodeSlotData::UpdateSlots(std::int32_t value) {
  const std::int32_t old = slotCount;
  slotCount = value;
  if (old < value)
    while (static_cast<std::int32_t>(slots.size()) < value) slots.push_back(std::make_shared<NodeSlot>());
}

void NodeSlotData::SetSlotTransforms(const std::vector<engine::Transform*>& transforms) {
  // With 5 slots and 3 transforms, slots 3 and 4 keep what they had.
  const std::size_t n = std::min(slots.size(), transforms.size());
  for (std::size_t k = 0; k < n; ++k) slots[k]->SetTransform(transforms[k]);
}

}  // namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Slot::Data
