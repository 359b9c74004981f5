/*
 * Declares the coloured item and the component that moves it; callers reach the movement through
 * the item's AnimationHandler and must allow for null.
 */
#pragma once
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
