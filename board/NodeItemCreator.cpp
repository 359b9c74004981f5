/*
 * Draws items from per-colour pools, orders them by colour group and hands them back when they
 * leave the board. CreateItems spawns into one kept list and sorts into a second, which the caller
 * reads. Spawning and recycling both name the pool through PoolTag, the first from the requested
 * colour and the second from the item's own, so the two must agree for an item to return where it
 * came from.
 */
#include "board/NodeItemCreator.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Log.h"

namespace Main::Scripts::Sort {

std::vector<NodeItem*> NodeItemCreator::SortedItems(const std::vector<NodeItem*>& nodeItemList) {
  std::vector<NodeItem*> out;
  SortItemsInto(nodeItemList, out);
  return out;
}

void NodeItemCreator::SortItemsInto(const std::vector<NodeItem*>& nodeItemList, std::vector<NodeItem*>& out) {
  // Resting nodes are sorted again every few seconds: the colour counts live in a kept list, and
  // each group is gathered by a scan of the input (a handful of colours over a dozen items).
  struct Group {
    NodeItemType type;
    std::size_t count;
  };
  // Keeps its capacity between calls on the same thread, so it must be cleared before counting.
  thread_local std::vector<Group> groups;
  groups.clear();
  for (const NodeItem* item : nodeItemList) {
    if (!item) continue;
    auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.type == item->nodeItemType; });
    if (it == groups.end()) groups.push_back({item->nodeItemType, 1});
    else ++it->count;
  }
  // Stable by size, largest first: an insertion sort (a handful of colours; no temporary buffer).
  for (std::size_t i = 1; i < groups.size(); ++i)
    for (std::size_t j = i; j > 0 && groups[j - 1].count < groups[j].count; --j) std::swap(groups[j - 1], groups[j]);
  out.clear();
  out.reserve(nodeItemList.size());
  // Blue, Red, Red, Green counts as 1, 2, 1; Red moves ahead of Blue, and the output is Red, Red,
  // Blue, Green.
  for (const Group& g : groups)
    for (NodeItem* item : nodeItemList)
      if (item && item->nodeItemType == g.type) out.push_back(item);
}

void NodeItemCreator::Awake() { _pool = CairnSortAlgorithm::Utilities::GenericObjectPool::Instance(); }

const std::vector<NodeItem*>& NodeItemCreator::CreateItems(const NodeItemData& nodeItemData) {
  _created.clear();
  _created.reserve(nodeItemData.items.size());
  for (NodeItemType type : nodeItemData.items)
    if (NodeItem* item = CreateItem(glm::vec3(0.0f), type)) _created.push_back(item);
  // Two lists are needed because the sort empties its output before it reads the input for the
  // last time.
  SortItemsInto(_created, _sorted);
  return _sorted;
}

NodeItem* NodeItemCreator::CreateItem(const glm::vec3& position, NodeItemType type) {
  // Looks the pool up again when the reference taken in Awake is empty.
  if (!_pool) _pool = CairnSortAlgorithm::Utilities::GenericObjectPool::Instance();
  if (!_pool) {
    engine::Debug::LogError("NodeItemCreator: no GenericObjectPool in the scene", this);
    return nullptr;
  }
  return _pool->Spawn<NodeItem>(PoolTag(type), position, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

std::string_view NodeItemCreator::PoolTag(NodeItemType type) {
  static constexpr std::string_view kTags[] = {"NoneItem",   "RedItem",    "BlueItem",  "GreenItem",
                                               "YellowItem", "PurpleItem", "OrangeItem"};
  const auto v = static_cast<int>(type);
  // The value is the index, so the tags must stay in the order of the enumeration's values; -1 or
  // 7 falls back to entry 0.
  return kTags[v >= 0 && v <= 6 ? v : 0];
}

void NodeItemCreator::Recycle(NodeItem* item) {
  if (!item || item->IsDestroyed()) return;
  // Slots let go of the item before the pool gets it, so no slot still holds an item that can be
  // spawned again.
  item->Recycled_();
  if (auto* pool = CairnSortAlgorithm::Utilities::GenericObjectPool::Instance())
    pool->RecyclePooledObject(PoolTag(item->nodeItemType), item);
  else
    engine::Destroy(item->gameObject());
}

}  // namespace Main::Scripts::Sort
