/*
 * Answers which colours a node shares with the nodes around it. GetNeighbourNodeData turns
 * neighbouring cells into node data, and the match queries narrow that list, first to neighbours
 * that share a colour, then to those holding a given slot's colour. The last helpers compare two
 * given data objects directly and pick a slot in the neighbour.
 */
#include "hexsort/NodeNeighbourHelpers.h"

#include <algorithm>

#include "hexsort/GridCell.h"
#include "hexsort/Node.h"
#include "hexsort/NodeSlotHelpers.h"

namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Neighbour {

using Slot::NodeSlotHelpers;
using Slot::SlotGroup;

namespace {
// Asks IsSlotGroupMatch about b's groups one by one against a's slots and stops at the first
// match.
bool SharesColour(const NodeData& a, const NodeData& b) {
  for (const SlotGroup& g : NodeSlotHelpers::GetSlotGroups(*b.nodeSlotData))
    if (NodeSlotHelpers::IsSlotGroupMatch(*a.nodeSlotData, g)) return true;
  return false;
}
bool HasColour(const NodeData& d, Slot::ItemType colour) {
  for (const SlotGroup& g : NodeSlotHelpers::GetSlotGroups(*d.nodeSlotData))
    if (g.itemData == colour) return true;
  return false;
}
}  // namespace

// Tests isFull alone, so a full cell counts even when its node has no data; GetNeighbourNodeData
// would leave that cell out.
bool NodeNeighbourHelpers::IsAnyNeighbour(const Neighbour::Data::NodeNeighbourData& neighbourData) {
  if (!neighbourData.neighbourCells) return false;
  for (const auto& cell : *neighbourData.neighbourCells)
    if (cell && cell->isFull) return true;
  return false;
}

std::vector<NodeDataPtr> NodeNeighbourHelpers::GetNeighbourNodeData(const Neighbour::Data::NodeNeighbourData& neighbourData,
                                                                    const WorkingCopies* copies) {
  std::vector<NodeDataPtr> out;
  if (!neighbourData.neighbourCells) return out;
  for (const auto& cell : *neighbourData.neighbourCells) {
    if (!cell || !cell->isFull) continue;
    Base::Node* node = cell->CellNode();
    if (!node || !node->data) continue;
    if (copies) {
      // Copies are keyed by node id. A copy stands in for the node's own data, so colours changed
      // in it are the ones compared; a neighbour without a copy falls back to its own data.
      auto it = copies->find(node->data->id);
      if (it != copies->end()) {
        out.push_back(it->second);
        continue;
      }
    }
    out.push_back(node->data);
  }
  return out;
}

bool NodeNeighbourHelpers::IsAnyMatchWithNeighbours(const NodeData& data, const WorkingCopies* copies) {
  for (const auto& n : GetNeighbourNodeData(*data.nodeNeighbourData, copies))
    if (SharesColour(data, *n)) return true;
  return false;
}

std::vector<NodeDataPtr> NodeNeighbourHelpers::GetMatchNeighbours(const NodeData& data, const WorkingCopies* copies) {
  std::vector<NodeDataPtr> out;
  for (auto& n : GetNeighbourNodeData(*data.nodeNeighbourData, copies))
    if (SharesColour(data, *n)) out.push_back(std::move(n));
  return out;
}

bool NodeNeighbourHelpers::IsAnyItemMatchWithNeighbour(const NodeData& data, const NodeSlot& slot,
                                                       const WorkingCopies* copies) {
  for (const auto& n : GetMatchNeighbours(data, copies))
    if (HasColour(*n, slot.itemData)) return true;
  return false;
}

// The slot's colour is looked for only among neighbours that already passed GetMatchNeighbours,
// and the result keeps the order of the cells. Whether data itself holds that colour is not
// checked.
std::vector<NodeDataPtr> NodeNeighbourHelpers::GetItemMatchNeighbours(const NodeData& data, const NodeSlot& slot,
                                                                      const WorkingCopies* copies) {
  std::vector<NodeDataPtr> out;
  for (auto& n : GetMatchNeighbours(data, copies))
    if (HasColour(*n, slot.itemData)) out.push_back(std::move(n));
  return out;
}

// The slot's own colour does not count. With data Red and Blue, a neighbour Blue and Green and a
// Red slot, Blue makes it true; with a Blue slot it is false.
bool NodeNeighbourHelpers::IsAnyMatchWithAnotherItemType(const NodeData& data, const NodeData& neighbourData,
                                                         const NodeSlot& slot) {
  const auto neighbourGroups = NodeSlotHelpers::GetSlotGroups(*neighbourData.nodeSlotData);
  for (const SlotGroup& g : NodeSlotHelpers::GetSlotGroups(*data.nodeSlotData)) {
    const bool shared = std::any_of(neighbourGroups.begin(), neighbourGroups.end(),
                                    [&](const SlotGroup& n) { return n.itemData == g.itemData; });
    if (shared && g.itemData != slot.itemData) return true;
  }
  return false;
}

// Answers a slot despite its name: the lookup is for the slot's own colour in the neighbour.
NodeSlotPtr NodeNeighbourHelpers::IsAnyMatchWithAnotherItemTypeTrue(const NodeData& neighbourNodeData, const NodeSlot& slot) {
  return NodeSlotHelpers::GetMatchItemSlotGroupLastSlot(*neighbourNodeData.nodeSlotData, slot);
}

// Takes the neighbour's first group of a colour other than the slot's, whether or not the other
// node has that colour; null when there is no such group.
NodeSlotPtr NodeNeighbourHelpers::IsAnyMatchWithAnotherItemTypeFalse(const NodeData& neighbourNodeData, const NodeSlot& slot) {
  for (const SlotGroup& g : NodeSlotHelpers::GetSlotGroups(*neighbourNodeData.nodeSlotData))
    if (g.itemData != slot.itemData) return g.LastSlot();
  return nullptr;
}

// The group order of data decides, not the neighbour's. With data Red, Blue, Green, a Red slot and
// a neighbour Green, Blue, the answer is the last slot of the neighbour's Blue group. Null when no
// other colour is shared.
NodeSlotPtr NodeNeighbourHelpers::GetSharedAnotherItemTypeSlot(const NodeData& data, const NodeData& neighbourNodeData,
                                                               const NodeSlot& slot) {
  const auto neighbourGroups = NodeSlotHelpers::GetSlotGroups(*neighbourNodeData.nodeSlotData);
  for (const SlotGroup& g : NodeSlotHelpers::GetSlotGroups(*data.nodeSlotData)) {
    if (g.itemData == slot.itemData) continue;
    for (const SlotGroup& n : neighbourGroups)
      if (n.itemData == g.itemData) return n.LastSlot();
  }
  return nullptr;
}

}  // namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Neighbour
