#include "hexsort/Item.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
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

void ItemAnimationHandler::SetParentAndHopToZero(engine::Transform* parent, float duration, float lift) {
  SetParent(parent);
  engine::Transform* item = t.Get();
  const glm::vec3 from = item->localPosition();
  engine::Tweens::To([] { return 0.0f; },
                     [item, from, lift](float progress) {
                       item->SetLocalPosition(HopPoint(from, glm::vec3(0.0f), lift, progress));
                     },
                     1.0f, duration)
      .SetEase(engine::Ease::Linear)
      .SetTarget(item)
      .SetLink(gameObject());
}

glm::vec3 ItemAnimationHandler::HopPoint(const glm::vec3& from, const glm::vec3& to, float lift, float progress) {
  // The first and last quarters only rise and fall, so nothing moves sideways below the items'
  // tops; the half between carries it across with a small hop, eased at both ends.
  constexpr float kRise = 0.25f, kFall = 0.75f;
  const float top = std::max(from.y, to.y) + lift;
  const float p = std::clamp(progress, 0.0f, 1.0f);
  // Fast off the rest, slowing to the top; slow off the top, fast onto the rest.
  auto towardsTop = [top](float rest, float k) { return rest + (top - rest) * (1.0f - (1.0f - k) * (1.0f - k)); };
  if (p <= kRise) return {from.x, towardsTop(from.y, p / kRise), from.z};
  if (p >= kFall) return {to.x, towardsTop(to.y, (1.0f - p) / (1.0f - kFall)), to.z};
  const float u = (p - kRise) / (kFall - kRise);
  const float across = u * u * (3.0f - 2.0f * u);
  const glm::vec3 flat = glm::mix(from, to, across);
  return {flat.x, top + 0.3f * lift * std::sin(3.14159265f * u), flat.z};
}

}  // namespace Main::Scripts::CairnSortAlgorithm::Scripts::Item::Base
