#include "board/NodeHelper.h"

#include <algorithm>

namespace Main::Scripts::Sort {

namespace {

// Full slots of `node` holding `type`.
std::int32_t CountColour(const Node& node, NodeItemType type) {
  std::int32_t count = 0;
  for (const auto& ref : node.nodeSlots) {
    const NodeSlot* slot = ref.Get();
    if (!slot) continue;
    const NodeItem* item = slot->GetItem();
    if (item && item->nodeItemType == type) ++count;
  }
  return count;
}

}  // namespace

std::vector<NodeItem*> NodeHelper::GetAllNodeItems(const Node& node) {
  std::vector<NodeItem*> items;
  GetAllNodeItems(node, items);
  return items;
}

void NodeHelper::GetAllNodeItems(const Node& node, std::vector<NodeItem*>& out) {
  out.clear();
  out.reserve(node.nodeSlots.size());
  for (const auto& ref : node.nodeSlots) {
    const NodeSlot* slot = ref.Get();
    if (!slot) continue;
    if (NodeItem* item = slot->GetItem()) out.push_back(item);
  }
}

NodeSlot* NodeHelper::GetEmptyNodeSlot(const Node& node) {
  for (const auto& ref : node.nodeSlots) {
    NodeSlot* slot = ref.Get();
    if (slot && !slot->isFull()) return slot;
  }
  return nullptr;
}

bool NodeHelper::IsAnyEmptyNodeSlotBool(const Node& node) { return GetEmptyNodeSlot(node) != nullptr; }

bool NodeHelper::IsAllSlotsEmptyBool(const Node& node) {
  for (const auto& ref : node.nodeSlots) {
    const NodeSlot* slot = ref.Get();
    if (slot && slot->isFull()) return false;
  }
  return true;
}

// A node with no live slots counts as full, because there is no free slot to find;
// IsAllSlotsEmptyBool is true for it as well.
bool NodeHelper::IsCapacityFullBool(const Node& node) { return !IsAnyEmptyNodeSlotBool(node); }

std::vector<NodeItemType> NodeHelper::GetAllDifferentNodeItemTypes(const Node& node) {
  std::vector<NodeItemType> types;
  for (const auto& ref : node.nodeSlots) {
    const NodeSlot* slot = ref.Get();
    if (!slot) continue;
    const NodeItem* item = slot->GetItem();
    if (!item) continue;
    if (std::find(types.begin(), types.end(), item->nodeItemType) == types.end())
      types.push_back(item->nodeItemType);
  }
  return types;
}

bool NodeHelper::IsItAnyMatchBool(const Node& node) {
  // This runs inside the search's innermost loop. The counts of the seven colours are eight-bit
  // lanes of one word, compared with the match count all at once after the pass: with fewer than
  // 128 slots no lane reaches 128, so adding 128 - MatchCount to each sets a lane's top bit exactly
  // when its count is at least MatchCount. Lane 7 counts items of colours outside the enumeration;
  // those, and match counts out of that range, take the plain way.
  const std::int32_t matchCount = MatchCount;
  const auto& slots = node.nodeSlots;
  if (matchCount >= 1 && matchCount <= 128 && slots.size() < 128) {
    std::uint64_t counts = 0;
    for (const auto& ref : slots) {
      const NodeSlot* slot = ref.Get();
      if (!slot) continue;
      const std::int8_t colour = slot->ItemColour();
      if (colour == NodeSlot::NoItem) continue;
      counts += std::uint64_t{1} << (8u * static_cast<unsigned>(colour));
    }
    if ((counts >> 56) == 0) {
      const std::uint64_t bias = 0x0101010101010101ull * static_cast<std::uint64_t>(128 - matchCount);
      return ((counts + bias) & 0x8080808080808080ull) != 0;
    }
  }
  for (const auto& ref : slots) {
    const NodeSlot* slot = ref.Get();
    if (slot && slot->isFull() && CountColour(node, slot->GetItem()->nodeItemType) >= matchCount) return true;
  }
  return false;
}

// Slots are grouped by colour in order of first appearance, and every group that reaches
// MatchCount is returned whole. With a count of 5, six Red and three Blue slots give the six Red
// ones.
std::vector<NodeSlot*> NodeHelper::GetMatchedNodeSlots(const Node& node) {
  struct Group {
    NodeItemType type;
    std::vector<NodeSlot*> slots;
  };
  std::vector<Group> groups;
  for (const auto& ref : node.nodeSlots) {
    NodeSlot* slot = ref.Get();
    if (!slot) continue;
    const NodeItem* item = slot->GetItem();
    if (!item) continue;
    auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.type == item->nodeItemType; });
    if (it == groups.end()) {
      groups.push_back({item->nodeItemType, {}});
      // The push may have moved the vector's storage, so the iterator is taken afresh.
      it = groups.end() - 1;
    }
    it->slots.push_back(slot);
  }
  std::vector<NodeSlot*> matched;
  for (const Group& g : groups)
    if (static_cast<std::int32_t>(g.slots.size()) >= MatchCount) matched.insert(matched.end(), g.slots.begin(), g.slots.end());
  return matched;
}

bool NodeHelper::IsCapacityFullAndFullMatchBool(const Node& node) {
  return IsCapacityFullBool(node) && IsItAnyMatchBool(node);
}

bool NodeHelper::IsCapacityFullAndHaveMatchBool(const Node& node) { return IsCapacityFullAndFullMatchBool(node); }

// A full node with an empty neighbour list answers true, as no neighbour is left to object.
bool NodeHelper::IsCapacityFullAndNeighbourCapacityFullBool(const Node& node) {
  if (!IsCapacityFullBool(node)) return false;
  for (const auto& neighbour : node.neighbourNodeList) {
    const Node* n = neighbour.Get();
    if (!n || !IsCapacityFullBool(*n)) return false;
  }
  return true;
}

// Here node supplies only the neighbours; its own slots are not counted. Three matching slots in
// one neighbour still count as one, so the answer needs two different neighbours.
bool NodeHelper::IsMatchedMultipleNeighbourBool(const Node& node, const NodeSlot* nodeSlot) {
  if (!nodeSlot || !nodeSlot->isFull()) return false;
  int count = 0;
  for (const auto& neighbour : node.neighbourNodeList) {
    const Node* n = neighbour.Get();
    if (!n) continue;
    for (const auto& ref : n->nodeSlots) {
      const NodeSlot* slot = ref.Get();
      if (slot && slot->SameColour(*nodeSlot)) {
        // A neighbour counts once; two are enough for the answer.
        if (++count > 1) return true;
        break;
      }
    }
  }
  return false;
}

// Works in both directions: if only the target is full, its item comes back to fromSlot. Repeating
// a successful call with the same arguments therefore undoes it, and BoardMoveCount rises by two
// rather than returning to its old value.
bool NodeHelper::TransferNodeSlotNodeItem(NodeSlot* fromSlot, NodeSlot* targetSlot) {
  // A move onto itself would clear the slot and lose its item.
  if (!fromSlot || !targetSlot || fromSlot == targetSlot) return false;
  NodeItem* item = fromSlot->GetItem();
  NodeItem* back = targetSlot->GetItem();
  // Two full slots: taking one item would drop the other.
  if (item && back) return false;
  if (item) {
    targetSlot->ChangeItem(item);
    fromSlot->RemoveItem();
  } else if (back) {
    fromSlot->ChangeItem(back);
    targetSlot->RemoveItem();
  } else {
    return false;
  }
  ++BoardMoveCount;
  return true;
}

void NodeHelper::SwitchNodeSlotNodeItem(NodeSlot* fromSlot, NodeSlot* targetSlot) {
  if (!fromSlot || !targetSlot) return;
  NodeItem* a = fromSlot->GetItem();
  NodeItem* b = targetSlot->GetItem();
  if (!a || !b) return;
  // Both items were read beforehand because this call replaces the reference to a, which the next
  // line still needs.
  fromSlot->ChangeItem(b);
  targetSlot->ChangeItem(a);
  ++BoardMoveCount;
}

}  // namespace Main::Scripts::Sort
