#pragma once
// Which (colour, node data) pairs already took part in a move of the path being searched. Node data
// are compared by identity.
#include <map>
#include <vector>

#include "hexsort/NodeData.h"

namespace Main::Scripts::CairnSortAlgorithm::Scripts::Item::Data {

class ItemVisitedNodeData {
 public:
  std::map<ItemType, std::vector<Node::Data::NodeDataPtr>> VisitedNodes;

  void TryAddNode(ItemType itemData, const Node::Data::NodeDataPtr& nodeData);
  bool IsNodeVisited(ItemType itemData, const Node::Data::NodeData* nodeData) const;
  // The colour's list; null (with an error logged) when the colour has none.
  const std::vector<Node::Data::NodeDataPtr>* GetItemDataVisitedNodes(ItemType itemData) const;
};

}  // namespace Main::Scripts::CairnSortAlgorithm::Scripts::Item::Data
