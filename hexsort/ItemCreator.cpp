/*
 * Spawns items from the shared object pool, choosing the pool by the colour's name.
 */
#include "hexsort/ItemCreator.h"

#include "common/GenericObjectPool.h"

namespace Main::Scripts::CairnSortAlgorithm::Scripts::Item::Controller {

void ItemCreator::Awake() { _pool = CairnSortAlgorithm::Utilities::GenericObjectPool::Instance(); }

Base::Item* ItemCreator::CreateItem(Data::ItemType itemData, const glm::vec3& pos, const glm::quat& rot,
                                    engine::Transform* parent) {
  // Tried again here in case the pool had no instance when Awake ran; without one, the caller gets
  // null.
  if (!_pool) _pool = CairnSortAlgorithm::Utilities::GenericObjectPool::Instance();
  if (!_pool) return nullptr;
  return _pool->SpawnWithLocalPos<Base::Item>(Data::ItemTypeName(itemData), pos, rot, parent);
}

}  // namespace Main::Scripts::CairnSortAlgorithm::Scripts::Item::Controller
