/*
 * Takes slots from the object pool, ties each to its parent node and spaces them in a row, handing
 * back one reused list.
 */
#include "level/SlotCreator.h"

#include "engine/core/Log.h"

namespace Main::Scripts::Sort::Slot {

void SlotCreator::Awake() { _pool = CairnSortAlgorithm::Utilities::GenericObjectPool::Instance(); }

const std::vector<NodeSlot*>& SlotCreator::CreateSlots(Node* parentNode, std::int32_t count,
                                                       std::int32_t startingIndex) {
  std::vector<NodeSlot*>& slots = _created;
  slots.clear();
  if (count <= 0 || !parentNode) return slots;
  if (!_pool) _pool = CairnSortAlgorithm::Utilities::GenericObjectPool::Instance();
  if (!_pool) {
    engine::Debug::LogError("SlotCreator: no GenericObjectPool in the scene", this);
    return slots;
  }
  slots.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    NodeSlot* slot = _pool->Spawn<NodeSlot>("NodeSlot", parentNode->transform());
    // A failed spawn ends the row, so the list can be shorter than `count` but has no gaps.
    if (!slot) break;
    slot->Initialize(parentNode);
    // With a startingIndex of 3 the slots land at x = 0.75, 1.0, 1.25.
    slot->transform()->SetLocalPosition({static_cast<float>(startingIndex + i) * XOffset, 0.0f, 0.0f});
    slots.push_back(slot);
  }
  return slots;
}

}  // namespace Main::Scripts::Sort::Slot
