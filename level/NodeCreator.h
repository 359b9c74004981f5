#pragma once
#include <glm/vec3.hpp>

#include "board/Node.h"
#include "common/GenericObjectPool.h"
#include "common/Singleton.h"
#include "engine/core/Ref.h"

namespace Main::Scripts::Sort {

// Pooled node objects for the node supply.
class NodeCreator : public Singleton<NodeCreator> {
 public:
  void Awake() override;
  // At the world position, under `parent`, turning back to no rotation.
  Node* CreateNode(const glm::vec3& position, engine::Transform* parent);

 private:
  engine::Ref<CairnSortAlgorithm::Utilities::GenericObjectPool> _pool;
};

}  // namespace Main::Scripts::Sort
