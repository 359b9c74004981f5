#pragma once
#include <cstdint>
#include <vector>

#include "board/Node.h"
#include "board/NodeSlot.h"
#include "common/GenericObjectPool.h"
#include "common/Singleton.h"
#include "engine/core/Ref.h"

namespace Main::Scripts::Sort::Slot {

// Pooled slots, laid out in a row along the node's local x axis.
class SlotCreator : public Singleton<SlotCreator> {
 public:
  static constexpr float XOffset = 0.25f;

  void Awake() override;
  // `count` slots numbered on from `startingIndex`; none for a count of 0 or less. The list is kept
  // storage of the creator (every refill and placement asks): valid until the next call.
  const std::vector<NodeSlot*>& CreateSlots(Node* parentNode, std::int32_t count, std::int32_t startingIndex);

 private:
  engine::Ref<CairnSortAlgorithm::Utilities::GenericObjectPool> _pool;
  std::vector<NodeSlot*> _created;
};

}  // namespace Main::Scripts::Sort::Slot
