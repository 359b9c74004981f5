/*
 * Moves an item under a new parent and glides it to that parent's origin.
 */
#include "hexsort/Item.h"

#include <glm/vec3.hpp>

#include "engine/core/Transform.h"
#include "engine/tween/TweenShortcuts.h"

namespace Main::Scripts::CairnSortAlgorithm::Scripts::Item::Base {

void ItemAnimationHandler::SetParent(engine::Transform* parent) {
  if (!t) t = transform();
  t->SetParent(parent, true);
}

void ItemAnimationHandler::DoMoveLocalZero(float duration, engine::Ease ease) {
  if (!t) t = transform();
  engine::LocalMoveTo(t.Get(), glm::vec3(0.0f), duration).SetEase(ease);
}

void ItemAnimationHandler::SetParentAndMoveZero(engine::Transform* parent, float duration, engine::Ease ease) {
  // The parent changes first, because local zero is measured from it; the kept world placement
  // makes the glide start where the item stood.
  SetParent(parent);
  DoMoveLocalZero(duration, ease);
}

}  // namespace Main::Scripts::CairnSortAlgorithm::Scripts::Item::Base
