#pragma once
// Questions about a node and the nodes seated around it. A neighbour counts only while its cell is
// full; neighbours come in the order of the cell's neighbour list.
//
// A search that works on copies passes `copies` (node id to working data); a seated neighbour whose
// id is in it is read from its copy instead of from the node.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "hexsort/NodeData.h"
#include "hexsort/NodeSlotData.h"

namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Neighbour {

using ::Main::Scripts::CairnSortAlgorithm::Scripts::Node::Data::NodeData;
using ::Main::Scripts::CairnSortAlgorithm::Scripts::Node::Data::NodeDataPtr;
using Slot::NodeSlot;
using Slot::NodeSlotPtr;
using WorkingCopies = std::unordered_map<std::int32_t, NodeDataPtr>;

class NodeNeighbourHelpers {
 public:
  static bool IsAnyNeighbour(const Neighbour::Data::NodeNeighbourData& neighbourData);
  static std::vector<NodeDataPtr> GetNeighbourNodeData(const Neighbour::Data::NodeNeighbourData& neighbourData,
                                                       const WorkingCopies* copies = nullptr);
  static bool IsAnyMatchWithNeighbours(const NodeData& data, const WorkingCopies* copies = nullptr);
  static std::vector<NodeDataPtr> GetMatchNeighbours(const NodeData& data, const WorkingCopies* copies = nullptr);
  static bool IsAnyItemMatchWithNeighbour(const NodeData& data, const NodeSlot& slot, const WorkingCopies* copies = nullptr);
  static std::vector<NodeDataPtr> GetItemMatchNeighbours(const NodeData& data, const NodeSlot& slot,
                                                         const WorkingCopies* copies = nullptr);
  // Whether the two share a group colour other than the slot's.
  static bool IsAnyMatchWithAnotherItemType(const NodeData& data, const NodeData& neighbourData, const NodeSlot& slot);
  // The last slot of the neighbour's group of the slot's colour.
  static NodeSlotPtr IsAnyMatchWithAnotherItemTypeTrue(const NodeData& neighbourNodeData, const NodeSlot& slot);
  // The last slot of the neighbour's largest group of another colour; null when it holds only the
  // slot's colour.
  static NodeSlotPtr IsAnyMatchWithAnotherItemTypeFalse(const NodeData& neighbourNodeData, const NodeSlot& slot);
  // The last slot of the neighbour's group of the first colour, in `data`'s group order, that both
  // hold and that is not the slot's; null when they share no such colour.
  static NodeSlotPtr GetSharedAnotherItemTypeSlot(const NodeData& data, const NodeData& neighbourNodeData,
                                                  const NodeSlot& slot);
};

}  // namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Neighbour
