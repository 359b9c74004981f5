#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"

namespace Main::Scripts::Sort {
class Node;
}

namespace Main::Scripts::Input {

// Hears the node's set-up; the pick-up box keeps its authored size whatever the item count.
class NodeColliderSizeHandler : public engine::Component {
 public:
  engine::Ref<engine::BoxCollider> boxCollider;

  // Its node goes back to the pool: the authored collider (a sibling) is followed again.
  void Recycled_() { boxCollider.Renew_(); }

  void OnEnable() override;
  void OnDisable() override;

  void SetScaleByItemCount() {}

 private:
  engine::Ref<Sort::Node> _node;
  engine::Subscriptions _subscriptions;
};

}  // namespace Main::Scripts::Input
