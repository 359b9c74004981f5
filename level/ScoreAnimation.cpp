/*
 * Runs a sprite's flight as a chain: it grows while moving, shrinks once it arrives, and only then
 * calls the caller back.
 */
#include "level/ScoreAnimation.h"

#include <utility>

#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenShortcuts.h"

namespace Main::Scripts::Sort {

void ScoreAnimation::GoToPoint(glm::vec2 target, engine::Ease ease, float duration, std::function<void()> onComplete) {
  engine::Transform* t = transform();
  // Finishes tweens left on this transform, which would otherwise compete with the new ones for
  // its scale and position.
  engine::CompleteTweens(t);
  engine::ScaleTo(t, 1.0f, PopDuration).SetEase(engine::Ease::OutBack);
  engine::MoveTo(t, glm::vec3(target.x, target.y, 0.0f), duration)
      .SetEase(ease)
      .OnComplete([this, onComplete = std::move(onComplete)]() mutable { ScaleZero(std::move(onComplete)); });
}

void ScoreAnimation::ScaleZero(std::function<void()> onComplete) {
  engine::ScaleTo(transform(), 0.0f, PopDuration)
      .SetEase(engine::Ease::InBack)
      .OnComplete([onComplete = std::move(onComplete)] {
        // The callback is optional; an empty std::function would throw when called.
        if (onComplete) onComplete();
      });
}

}  // namespace Main::Scripts::Sort
