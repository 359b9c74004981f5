#pragma once
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "common/Singleton.h"
#include "engine/core/Ref.h"
#include "hexsort/Item.h"

namespace Main::Scripts::CairnSortAlgorithm::Utilities {
class GenericObjectPool;
}

namespace Main::Scripts::CairnSortAlgorithm::Scripts::Item::Controller {

// Makes items from the pool whose tag is the colour's name.
class ItemCreator : public Singleton<ItemCreator> {
 public:
  void Awake() override;
  // Under `parent`, at local position `pos` and world rotation `rot`; null when the pool has no such tag.
  Base::Item* CreateItem(Data::ItemType itemData, const glm::vec3& pos, const glm::quat& rot, engine::Transform* parent);

 private:
  engine::Ref<CairnSortAlgorithm::Utilities::GenericObjectPool> _pool;
};

}  // namespace Main::Scripts::CairnSortAlgorithm::Scripts::Item::Controller
