/*
 * Keeps, for each colour, a list of the node data already visited. Adding creates a colour's list
 * on first use, while the two queries look it up without creating one.
 */
#include "hexsort/ItemVisitedNodeData.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace Main::Scripts::CairnSortAlgorithm::Scripts::Item::Data {

void ItemVisitedNodeData::TryAddNode(ItemType itemData, const Node::Data::NodeDataPtr& nodeData) {
  auto& list = VisitedNodes[itemData];
  // Pointers are compared, so a copy of a node's data is a separate entry even when its id is
  // equal.
  if (std::find(list.begin(), list.end(), nodeData) == list.end()) list.push_back(nodeData);
}

bool ItemVisitedNodeData::IsNodeVisited(ItemType itemData, const Node::Data::NodeData* nodeData) const {
  auto it = VisitedNodes.find(itemData);
  if (it == VisitedNodes.end()) return false;
  return std::any_of(it->second.begin(), it->second.end(), [&](const auto& d) { return d.get() == nodeData; });
}

const std::vector<Node::Data::NodeDataPtr>* ItemVisitedNodeData::GetItemDataVisitedNodes(ItemType itemData) const {
  auto it = VisitedNodes.find(itemData);
  if (it == VisitedNodes.end()) {
    engine::Debug::LogError("ITEM DATA DOES NOT EXIST IN DICTIONARY!");
    return nullptr;
  }
  return &it->second;
}

}  // namespace Main::Scripts::CairnSortAlgorithm::Scripts::Item::Data
