#pragma once
// One node's item colours, slot by slot, as levels, holders and pre-filled shelves describe them.
#include <vector>

#include "board/NodeItemType.h"

namespace Main::Scripts::Sort {

struct NodeItemData {
  std::vector<NodeItemType> items;
};

}  // namespace Main::Scripts::Sort
