#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "hexsort/NodeSlotData.h"

namespace Main::Scripts::CairnSortAlgorithm::Scripts::Grid::Base {
class GridCell;
}

namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Neighbour::Data {

using CellList = std::vector<engine::Ref<Grid::Base::GridCell>>;

class NodeNeighbourData {
 public:
  // Shared with the copies of the node data it belongs to.
  std::shared_ptr<CellList> neighbourCells = std::make_shared<CellList>();

  // A new list holding the cell's neighbours.
  void SetNeighbourCells(const Grid::Base::GridCell& cell);
};

}  // namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Neighbour::Data

namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Data {

using Neighbour::Data::NodeNeighbourData;
using Slot::Data::NodeSlotData;

class NodeData {
 public:
  std::shared_ptr<NodeNeighbourData> nodeNeighbourData = std::make_shared<NodeNeighbourData>();
  std::shared_ptr<NodeSlotData> nodeSlotData = std::make_shared<NodeSlotData>();
  std::int32_t id = 0;

  NodeData() = default;
  // New neighbour and slot data objects that refer to the same cell list and the same slot records:
  // a change of a slot through the copy is a change of the source's slot.
  NodeData(const NodeData& other);
  NodeData& operator=(const NodeData&) = delete;

  // A copy with slot records of its own (same colours, same anchors): changes stay in the copy.
  std::shared_ptr<NodeData> IndependentCopy() const;

  void SetId(std::int32_t value) { id = value; }
  void InitNeighbours(const Grid::Base::GridCell& cell);
  // Three slots of random colours, sorted largest group first; matches at five.
  void InitNodeSlotData();
  // The same with given colours (three slots unless more are given), sorted the same way.
  void InitNodeSlotData(const std::vector<Item::Data::ItemType>& colours);
};

using NodeDataPtr = std::shared_ptr<NodeData>;

}  // namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Data
