/*
 * Builds and copies the data behind a hex node: its id, its neighbouring cells and its slots.
 * Set-up creates the slots, colours them, sorts them and then sets the match count; InitNeighbours
 * later replaces the neighbour data from a cell.
 */
#include "hexsort/NodeData.h"

#include <algorithm>

#include "hexsort/GridCell.h"
#include "hexsort/NodeSlotHelpers.h"

namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Neighbour::Data {

void NodeNeighbourData::SetNeighbourCells(const Grid::Base::GridCell& cell) {
  // A new list is made instead of changing the old one, because copies of the node data may share
  // the old one.
  neighbourCells = std::make_shared<CellList>(cell.neighbourCells);
}

}  // namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Neighbour::Data

namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Data {

NodeData::NodeData(const NodeData& other)
    : nodeNeighbourData(std::make_shared<NodeNeighbourData>()), nodeSlotData(std::make_shared<NodeSlotData>()), id(other.id) {
  nodeNeighbourData->neighbourCells = other.nodeNeighbourData->neighbourCells;
  nodeSlotData->slots = other.nodeSlotData->slots;
  nodeSlotData->slotCount = other.nodeSlotData->slotCount;
  nodeSlotData->matchableCapacity = other.nodeSlotData->matchableCapacity;
}

std::shared_ptr<NodeData> NodeData::IndependentCopy() const {
  auto copy = std::make_shared<NodeData>(*this);
  // The copy constructor has already given the copy its own vector, so replacing the pointers
  // leaves the source's slots alone. The cell list stays shared.
  for (auto& slot : copy->nodeSlotData->slots) slot = std::make_shared<Slot::NodeSlot>(*slot);
  return copy;
}

void NodeData::InitNeighbours(const Grid::Base::GridCell& cell) {
  nodeNeighbourData = std::make_shared<NodeNeighbourData>();
  nodeNeighbourData->SetNeighbourCells(cell);
}

void NodeData::InitNodeSlotData() {
  nodeSlotData = std::make_shared<NodeSlotData>();
  nodeSlotData->SetSlotCount(3);
  nodeSlotData->CreateSlots();
  Slot::NodeSlotHelpers::RandomizeSlots(*nodeSlotData);
  Slot::NodeSlotHelpers::SortSlots(*nodeSlotData);
  nodeSlotData->SetMatchCount(5);
}

void NodeData::InitNodeSlotData(const std::vector<Item::Data::ItemType>& colours) {
  nodeSlotData = std::make_shared<NodeSlotData>();
  // Two colours still ask for three slots, four ask for four. The count is never below the number
  // of colours, which the indexing below relies on.
  nodeSlotData->SetSlotCount(std::max<std::int32_t>(3, static_cast<std::int32_t>(colours.size())));
  nodeSlotData->CreateSlots();
  for (std::size_t k = 0; k < colours.size(); ++k) nodeSlotData->slots[k]->SetItemData(colours[k]);
  Slot::NodeSlotHelpers::SortSlots(*nodeSlotData);
  nodeSlotData->SetMatchCount(5);
}

}  // namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Data
