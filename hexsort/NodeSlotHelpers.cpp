/*
 * Answers questions about the colours in one node's slots, and fills or regroups them. The
 * questions about colour groups go through GetSlotGroups, which rebuilds the groups from the slot
 * list at every call, so there is no cached state to refresh after a slot changes. Returned slots
 * and groups point at the node's own records, so writing through them changes the node.
 */
#include "hexsort/NodeSlotHelpers.h"

#include <algorithm>

#include "engine/core/Random.h"

namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Slot {

std::vector<NodeSlotPtr> NodeSlotHelpers::GetFullSlots(const NodeSlotData& slotData) {
  std::vector<NodeSlotPtr> out;
  for (const auto& s : slotData.slots)
    if (s->IsFull()) out.push_back(s);
  return out;
}

std::vector<SlotGroup> NodeSlotHelpers::GetSlotGroups(const NodeSlotData& slotData) {
  std::vector<SlotGroup> groups;
  for (const auto& s : slotData.slots) {
    if (!s->IsFull()) continue;
    auto it = std::find_if(groups.begin(), groups.end(), [&](const SlotGroup& g) { return g.itemData == s->itemData; });
    if (it == groups.end()) {
      groups.push_back(SlotGroup{{}, s->itemData, 0});
      it = groups.end() - 1;
    }
    it->slots.push_back(s);
    ++it->count;
  }
  // The sort must be stable to keep groups of equal size in first-seen order: slots A B B C give B
  // (2), A (1), C (1).
  std::stable_sort(groups.begin(), groups.end(), [](const SlotGroup& a, const SlotGroup& b) { return a.count > b.count; });
  return groups;
}

bool NodeSlotHelpers::IsFull(const NodeSlotData& slotData) {
  // This looks at the whole list, not at slotCount, and an empty list counts as full.
  return std::all_of(slotData.slots.begin(), slotData.slots.end(), [](const NodeSlotPtr& s) { return s->IsFull(); });
}

bool NodeSlotHelpers::IsEmpty(const NodeSlotData& slotData) { return GetSlotGroups(slotData).empty(); }

bool NodeSlotHelpers::IsSingleSlotGroup(const NodeSlotData& slotData) { return GetSlotGroups(slotData).size() == 1; }

bool NodeSlotHelpers::IsEnoughForMatch(const NodeSlotData& slotData) {
  for (const SlotGroup& g : GetSlotGroups(slotData))
    if (g.count >= slotData.matchableCapacity) return true;
  return false;
}

std::optional<SlotGroup> NodeSlotHelpers::GetMatchItemSlotGroup(const NodeSlotData& slotData, const NodeSlot& slot) {
  // The loop keeps the temporary group list alive, so the found group can be moved out instead of
  // copied. An empty slot finds nothing, because empty slots are never grouped.
  for (SlotGroup& g : GetSlotGroups(slotData))
    if (g.itemData == slot.itemData) return std::move(g);
  return std::nullopt;
}

std::int32_t NodeSlotHelpers::GetMatchItemCount(const NodeSlotData& slotData, const NodeSlot& slot) {
  auto g = GetMatchItemSlotGroup(slotData, slot);
  return g ? g->count : 0;
}

NodeSlotPtr NodeSlotHelpers::GetMatchItemSlotGroupLastSlot(const NodeSlotData& slotData, const NodeSlot& slot) {
  auto g = GetMatchItemSlotGroup(slotData, slot);
  // A group is created together with its first slot, so LastSlot has an element to return.
  return g ? g->LastSlot() : nullptr;
}

NodeSlotPtr NodeSlotHelpers::GetItemSlot(const NodeSlotData& slotData, ItemType itemData) {
  // Asking for None gives null, not an empty slot; GetFirstEmptySlot finds those.
  for (const auto& s : slotData.slots)
    if (s->itemData == itemData && itemData != ItemType::None) return s;
  return nullptr;
}

bool NodeSlotHelpers::IsSlotGroupMatch(const NodeSlotData& slotData, const SlotGroup& neighbourSlotGroup) {
  for (const SlotGroup& g : GetSlotGroups(slotData))
    if (g.itemData == neighbourSlotGroup.itemData) return true;
  return false;
}

NodeSlotPtr NodeSlotHelpers::GetFirstEmptySlot(const NodeSlotData& slotData) {
  for (const auto& s : slotData.slots)
    if (!s->IsFull()) return s;
  return nullptr;
}

void NodeSlotHelpers::RandomizeSlots(NodeSlotData& slotData) {
  // A negative slotCount is raised to 0 before the cast; cast directly it would become a huge size
  // and the whole list would be coloured.
  const std::size_t n = std::min(slotData.slots.size(), static_cast<std::size_t>(std::max(0, slotData.slotCount)));
  for (std::size_t k = 0; k < n; ++k) slotData.slots[k]->SetItemData(RandomItemType());
}

ItemType NodeSlotHelpers::RandomItemType() {
  return static_cast<ItemType>(engine::Random::Range(1, Item::Data::ItemTypeCount));
}

void NodeSlotHelpers::SortSlots(NodeSlotData& slotData) {
  // The groups are taken before any write and supply only colour and count from here on, since
  // their slot pointers are the very records being rewritten. Empty slots stay where they are: A B
  // _ B A B becomes B B _ B A A.
  const std::vector<SlotGroup> groups = GetSlotGroups(slotData);
  std::size_t g = 0;
  std::int32_t c = 0;
  for (const auto& s : slotData.slots) {
    if (!s->IsFull() || g >= groups.size()) continue;
    s->SetItemData(groups[g].itemData);
    if (++c == groups[g].count) {
      ++g;
      c = 0;
    }
  }
}

}  // namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Slot
