/*
 * Supplies unrotated nodes from the shared object pool, which is looked up on waking and again by
 * any request that finds it missing.
 */
#include "level/NodeCreator.h"

#include "engine/core/Log.h"

namespace Main::Scripts::Sort {

void NodeCreator::Awake() { _pool = CairnSortAlgorithm::Utilities::GenericObjectPool::Instance(); }

Node* NodeCreator::CreateNode(const glm::vec3& position, engine::Transform* parent) {
  if (!_pool) _pool = CairnSortAlgorithm::Utilities::GenericObjectPool::Instance();
  if (!_pool) {
    engine::Debug::LogError("NodeCreator: no GenericObjectPool in the scene", this);
    return nullptr;
  }
  Node* node = _pool->Spawn<Node>("Node", position, parent);
  // A reused node can still carry the rotation of its last use.
  if (node) node->LocalRotateZero();
  return node;
}

}  // namespace Main::Scripts::Sort
