#pragma once
// A node's anchors (pooled "slotTransform" objects placed `offset` apart along x) and its items.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "hexsort/Item.h"
#include "hexsort/NodeData.h"

namespace Main::Scripts::CairnSortAlgorithm::Utilities {
class GenericObjectPool;
}
namespace Main::Scripts::CairnSortAlgorithm::Scripts::Item::Controller {
class ItemCreator;
}

namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Base {

class NodeSlotHandler : public engine::Component {
 public:
  static constexpr const char* poolTag = "slotTransform";

  // Authored.
  engine::Ref<engine::Transform> transformParent;
  engine::Ref<engine::Transform> startTransform;
  float offset = 0.15f;

  // Fills the data's slots (given colours, or random ones when none are given), then makes their
  // anchors and items.
  void Init(Data::NodeData& data, const std::vector<Item::Data::ItemType>& colours = {});
  engine::Transform* CreateSlotTransform(int index);
  void CreateAllTransforms(Slot::Data::NodeSlotData& slotData);
  void UpdateTransforms(Slot::Data::NodeSlotData& slotData, int count = 7);
  void CreateItems(Slot::Data::NodeSlotData& slotData);
  Item::Base::Item* GetSelectedItem(Item::Data::ItemType itemData) const;
  void AddItem(Item::Base::Item* item, Slot::NodeSlot& nodeSlot);
  void RemoveItem(Item::Base::Item* item, Slot::Data::NodeSlotData& nodeSlotData);

  // The play step's bookkeeping: the item list alone, the slot colours are the model's.
  void AttachItem(Item::Base::Item* item);
  void DetachItem(Item::Base::Item* item);
  // The item whose anchor is that slot's, or null.
  Item::Base::Item* ItemInSlot(const Slot::NodeSlot& slot) const;

  const std::vector<engine::Ref<Item::Base::Item>>& Items() const { return _items; }

 private:
  std::vector<engine::Ref<Item::Base::Item>> _items;
  engine::Ref<CairnSortAlgorithm::Utilities::GenericObjectPool> _pool;
  engine::Ref<Item::Controller::ItemCreator> _itemCreator;
};

}  // namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Base
