/*
 * Gives a node's slot records their visible side: anchor transforms spawned from the pool, and
 * items placed on the anchors of coloured slots. Init must run in the order colours, anchors,
 * items, because an item is created from its slot's colour under its slot's anchor. The item list
 * is kept apart from the slot colours: AddItem and RemoveItem touch both, while AttachItem and
 * DetachItem touch the list alone.
 */
#include "hexsort/NodeSlotHandler.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "common/GenericObjectPool.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "hexsort/ItemCreator.h"

namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Base {

void NodeSlotHandler::Init(Data::NodeData& data, const std::vector<Item::Data::ItemType>& colours) {
  _pool = CairnSortAlgorithm::Utilities::GenericObjectPool::Instance();
  _itemCreator = Item::Controller::ItemCreator::Instance();
  if (colours.empty()) data.InitNodeSlotData();
  else data.InitNodeSlotData(colours);
  CreateAllTransforms(*data.nodeSlotData);
  CreateItems(*data.nodeSlotData);
}

engine::Transform* NodeSlotHandler::CreateSlotTransform(int index) {
  if (!_pool) _pool = CairnSortAlgorithm::Utilities::GenericObjectPool::Instance();
  if (!_pool || !startTransform) return nullptr;
  // Anchors are spaced from the start anchor: with an offset of 0.15, index 2 lies 0.3 further
  // along x.
  const glm::vec3 pos = startTransform->position() + glm::vec3(offset * static_cast<float>(index), 0.0f, 0.0f);
  engine::GameObject* go = _pool->Spawn(poolTag, pos, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), transformParent.Get());
  return go ? go->transform() : nullptr;
}

void NodeSlotHandler::CreateAllTransforms(Slot::Data::NodeSlotData& slotData) {
  int start = 0;
  // Searches from the back for the last slot that has an anchor and starts after it, so calling
  // this again does not spawn second anchors. When 5 anchored slots grow to 7, start is 5 and only
  // slots 5 and 6 get one.
  for (int k = static_cast<int>(slotData.slots.size()) - 1; k >= 0; --k)
    if (slotData.slots[static_cast<std::size_t>(k)]->transform) {
      start = k + 1;
      break;
    }
  // After a shrink the list is longer than slotCount, and the surplus slots get no new anchors.
  const int end = std::min<int>(slotData.slotCount, static_cast<int>(slotData.slots.size()));
  for (int k = start; k < end; ++k) slotData.slots[static_cast<std::size_t>(k)]->SetTransform(CreateSlotTransform(k));
}

void NodeSlotHandler::UpdateTransforms(Slot::Data::NodeSlotData& slotData, int count) {
  slotData.UpdateSlots(count);
  CreateAllTransforms(slotData);
}

void NodeSlotHandler::CreateItems(Slot::Data::NodeSlotData& slotData) {
  if (!_itemCreator) _itemCreator = Item::Controller::ItemCreator::Instance();
  _items.clear();
  const int end = std::min<int>(slotData.slotCount, static_cast<int>(slotData.slots.size()));
  for (int k = 0; k < end; ++k) {
    auto& slot = *slotData.slots[static_cast<std::size_t>(k)];
    if (!slot.IsFull() || !_itemCreator) continue;  // an empty slot has no item to show
    Item::Base::Item* item =
        _itemCreator->CreateItem(slot.itemData, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), slot.transform.Get());
    if (item) AddItem(item, slot);
    else engine::Debug::LogError("NodeSlotHandler: no item could be made for slot " + std::to_string(k), this);
  }
}

Item::Base::Item* NodeSlotHandler::GetSelectedItem(Item::Data::ItemType itemData) const {
  for (const auto& item : _items)
    if (item && item->itemData == itemData) return item.Get();
  return nullptr;
}

void NodeSlotHandler::AddItem(Item::Base::Item* item, Slot::NodeSlot& nodeSlot) {
  if (!item) return;
  // An item is listed once; if it is already there, the slot's colour is left alone too.
  if (std::any_of(_items.begin(), _items.end(), [&](const auto& i) { return i.Is(item); })) return;
  nodeSlot.SetItemData(item->itemData);
  _items.emplace_back(item);
}

void NodeSlotHandler::RemoveItem(Item::Base::Item* item, Slot::Data::NodeSlotData& nodeSlotData) {
  if (!item) return;
  for (auto& slot : nodeSlotData.slots)
    if (slot->itemData == item->itemData) {
      slot->ResetSlot();
      break;
    }
  DetachItem(item);
}

void NodeSlotHandler::AttachItem(Item::Base::Item* item) {
  if (!item) return;
  if (std::none_of(_items.begin(), _items.end(), [&](const auto& i) { return i.Is(item); })) _items.emplace_back(item);
}

void NodeSlotHandler::DetachItem(Item::Base::Item* item) {
  // Dead references are erased along with the item, so the list sheds them at each detach.
  _items.erase(std::remove_if(_items.begin(), _items.end(), [&](const auto& i) { return !i || i.Is(item); }), _items.end());
}

Item::Base::Item* NodeSlotHandler::ItemInSlot(const Slot::NodeSlot& slot) const {
  if (!slot.transform) return nullptr;
  // The match is by the item's parent transform, not by colour, so the answer changes as soon as
  // an item is moved under another anchor.
  for (const auto& item : _items)
    if (item && item->transform()->parent() == slot.transform.Get()) return item.Get();
  return nullptr;
}

}  // namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Base
