#include "board/NodeItemCreator.h"

#include <algorithm>
#include <cstddef>

namespace Main::Scripts::Sort {

std::vector<NodeItem*> NodeItemCreator::SortedItems(const std::vector<NodeItem*>& nodeItemList) {
  struct Group {
    NodeItemType type;
    std::vector<NodeItem*> items;
  };
  std::vector<Group> groups;
  for (NodeItem* item : nodeItemList) {
    if (!item) continue;
    auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.type == item->nodeItemType; });
    if (it == groups.end()) {
      groups.push_back({item->nodeItemType, {}});
      it = groups.end() - 1;
    }
    it->items.push_back(item);
  }
  std::stable_sort(groups.begin(), groups.end(),
                   [](const Group& a, const Group& b) { return a.items.size() > b.items.size(); });
  std::vector<NodeItem*> out;
  out.reserve(nodeItemList.size());
  for (const Group& g : groups) out.insert(out.end(), g.items.begin(), g.items.end());
  return out;
}

}  // namespace Main::Scripts::Sort
