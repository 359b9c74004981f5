#pragma once
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/tween/Ease.h"
#include "hexsort/ItemType.h"

namespace Main::Scripts::CairnSortAlgorithm::Scripts::Item::Base {

class ItemAnimationHandler : public engine::Component {
 public:
  void Awake() override { t = transform(); }
  // Re-parents the item, keeping its world placement.
  void SetParent(engine::Transform* parent);
  void DoMoveLocalZero(float duration, engine::Ease ease);
  void SetParentAndMoveZero(engine::Transform* parent, float duration, engine::Ease ease);
  // Re-parents the item and carries it to the parent's centre over the items around it: straight up
  // until its bottom is `lift` above the higher of its two rests, across in a low arc, straight down.
  void SetParentAndHopToZero(engine::Transform* parent, float duration, float lift);

  // Where that hop is at `progress` (0 to 1), in the parent's space.
  static glm::vec3 HopPoint(const glm::vec3& from, const glm::vec3& to, float lift, float progress);

 private:
  // Cached in Awake and fetched again by the moving methods if still empty, so they also work
  // before Awake has run.
  engine::Ref<engine::Transform> t;
};

// A visible item of one colour.
class Item : public engine::Component {
 public:
  // Authored.
  engine::Ref<ItemAnimationHandler> animationHandler;
  Data::ItemType itemData = Data::ItemType::None;

  ItemAnimationHandler* AnimationHandler() const { return animationHandler.Get(); }
};

}  // namespace Main::Scripts::CairnSortAlgorithm::Scripts::Item::Base
