/*
 * Builds the items for a node from a list of colours: CreateItems spawns one pooled item per entry
 * through CreateItem, then hands them to SortedItems. SortedItems is static and uses no pool, so
 * it can also reorder items that already exist.
 */
#include "board/NodeItemCreator.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Log.h"

namespace Main::Scripts::Sort {

// Red, Blue, Blue, Green comes out as Blue, Blue, Red, Green: the pair moves to the front, and the
// two single groups keep their order.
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
  // Stable by size, largest first: an insertion sort (a handful of colours; no temporary buffer).
  for (std::size_t i = 1; i < groups.size(); ++i)
    for (std::size_t j = i; j > 0 && groups[j - 1].items.size() < groups[j].items.size(); --j)
      std::swap(groups[j - 1], groups[j]);
  std::vector<NodeItem*> out;
  out.reserve(nodeItemList.size());
  for (const Group& g : groups) out.insert(out.end(), g.items.begin(), g.items.end());
  return out;
}

void NodeItemCreator::Awake() { _pool = CairnSortAlgorithm::Utilities::GenericObjectPool::Instance(); }

std::vector<NodeItem*> NodeItemCreator::CreateItems(const NodeItemData& nodeItemData) {
  std::vector<NodeItem*> items;
  items.reserve(nodeItemData.items.size());
  for (NodeItemType type : nodeItemData.items)
    if (NodeItem* item = CreateItem(glm::vec3(0.0f), type)) items.push_back(item);
  return SortedItems(items);
}

NodeItem* NodeItemCreator::CreateItem(const glm::vec3& position, NodeItemType type) {
  // Looked up again here in case Awake has not run yet or found no pool.
  if (!_pool) _pool = CairnSortAlgorithm::Utilities::GenericObjectPool::Instance();
  if (!_pool) {
    engine::Debug::LogError("NodeItemCreator: no GenericObjectPool in the scene", this);
    return nullptr;
  }
  // Indexed by the enum's integer value, so the order must match NodeItemType. Blue (2) gives the
  // tag "BlueItem"; a value outside 0 to 6 falls back to "NoneItem".
  static constexpr const char* kNames[] = {"None", "Red", "Blue", "Green", "Yellow", "Purple", "Orange"};
  const auto v = static_cast<int>(type);
  const std::string tag = std::string(v >= 0 && v <= 6 ? kNames[v] : "None") + "Item";
  return _pool->Spawn<NodeItem>(tag, position, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

}  // namespace Main::Scripts::Sort
