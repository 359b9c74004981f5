#pragma once
// The item creator of the node supply (Part 2.2). Only its pure sort is here for now, which the
// nodes use when they re-sort their own items (Part 1.3); the node supply completes the component
// (CreateItems, the pooled CreateItem) in this class.
#include <vector>

#include "board/NodeItem.h"
#include "common/Singleton.h"

namespace Main::Scripts::Sort {

class NodeItemCreator : public Singleton<NodeItemCreator> {
 public:
  // A new list: the items grouped by colour (groups in order of the colour's first appearance,
  // items within a group in list order), the groups ordered by size, largest first, with a stable
  // sort (equal sizes keep their first-appearance order), then concatenated. Null entries are
  // dropped.
  static std::vector<NodeItem*> SortedItems(const std::vector<NodeItem*>& nodeItemList);
};

}  // namespace Main::Scripts::Sort
