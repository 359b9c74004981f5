#pragma once
#include <cstdint>

#include "board/NodeSlot.h"
#include "engine/core/Ref.h"

namespace Main::Scripts::Sort {

enum class MatchType : std::int32_t {
  None = 0,
  FromTo = 1,  // the item goes from the selected node to the neighbour
  ToFrom = 2,  // the item comes from the neighbour into the selected node
  Switch = 3,
};

enum class SubPathType : std::int32_t {
  TransferToEmptySlot = 0,
  TransferToSelectedSlot = 1,
  Switch = 2,
};

// One single-item move. The slots are weak: a move whose slot has gone reads as unset.
struct SubPath {
  SubPath(NodeSlot* from, NodeSlot* target, SubPathType type, std::int32_t score)
      : fromSlot(from), targetSlot(target), subPathType(type), subPathScore(score) {}

  engine::Ref<NodeSlot> fromSlot;
  engine::Ref<NodeSlot> targetSlot;
  SubPathType subPathType;
  std::int32_t subPathScore;
};

}  // namespace Main::Scripts::Sort
