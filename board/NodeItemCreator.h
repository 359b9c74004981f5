#pragma once
// The item creator of the node supply: pooled items for new nodes, and the sort that new nodes and
// re-sorting nodes share.
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "board/NodeItem.h"
#include "board/NodeItemData.h"
#include "common/GenericObjectPool.h"
#include "common/Singleton.h"
#include "engine/core/Ref.h"

namespace Main::Scripts::Sort {

class NodeItemCreator : public Singleton<NodeItemCreator> {
 public:
  // A new list: the items grouped by colour (groups in order of the colour's first appearance,
  // items within a group in list order), the groups ordered by size, largest first, with a stable
  // sort (equal sizes keep their first-appearance order), then concatenated. Null entries are
  // dropped.
  static std::vector<NodeItem*> SortedItems(const std::vector<NodeItem*>& nodeItemList);
  // The same order written into `out` (its storage reused, so a warm call allocates nothing).
  // `out` must not be the input list.
  static void SortItemsInto(const std::vector<NodeItem*>& nodeItemList, std::vector<NodeItem*>& out);

  void Awake() override;
  // One pooled item per entry (at the origin), then sorted. A colour without a pool is logged by the
  // pool and left out. The list is kept storage of the creator: valid until the next call.
  const std::vector<NodeItem*>& CreateItems(const NodeItemData& nodeItemData);

  // The pool an item of that colour comes from ("RedItem", ...; "NoneItem" for any other value).
  static std::string_view PoolTag(NodeItemType type);
  // In place of destroying a book that leaves the board: it goes back to its colour's pool and
  // comes out of it again as a new one would (destroyed when no pool made it).
  static void Recycle(NodeItem* item);

 private:
  NodeItem* CreateItem(const glm::vec3& position, NodeItemType type);

  std::vector<NodeItem*> _created, _sorted;

  engine::Ref<CairnSortAlgorithm::Utilities::GenericObjectPool> _pool;
};

}  // namespace Main::Scripts::Sort
