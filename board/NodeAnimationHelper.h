#pragma once
// The tween recipes used for items and nodes throughout the board. Every recipe takes the
// ease to use. "Complete t's tweens" makes every running tween of t jump to its end at once without
// its callbacks; a linked tween dies with its object.
#include <functional>

#include <glm/vec3.hpp>

#include "engine/core/Transform.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace Main::Scripts::Sort {

class NodeAnimationHelper {
 public:
  using Callback = std::function<void()>;

  // Completes t's tweens; local position to zero; linked to t's object; onCompleted at the end.
  static engine::Tween NodeItemLocalZero(engine::Transform* t, float duration, engine::Ease ease,
                                         Callback onCompleted = {});
  // Completes t's tweens; re-parents t under `parent` keeping its world placement; a local jump to
  // zero (height 4, one jump); linked; onCompleted at the end.
  static engine::Tween NodeItemLocalJumpZero(engine::Transform* t, engine::Transform* parent, float duration,
                                             engine::Ease ease, Callback onCompleted = {});
  // Completes t's tweens; uniform scale to 0; linked; onComplete at the end.
  static engine::Tween Explode(engine::Transform* t, float duration, engine::Ease ease, Callback onComplete = {});
  // Completes t's tweens; scale set to zero, then tweened to 1; linked; onComplete at the end.
  static engine::Tween Creation(engine::Transform* t, float duration, engine::Ease ease, Callback onComplete = {});
  // A scale tween to (1, 1, 1) from 1.15 on every axis; not linked; onComplete at the end.
  static engine::Tween ItemSlotMovementEndScaleAnimation(engine::Transform* t, float duration, engine::Ease ease,
                                                         Callback onComplete = {});
  // RotationDecision(t, from, target, duration, ease).
  static engine::Tween RotateItem(engine::Transform* t, const glm::vec3& from, const glm::vec3& target,
                                  float duration, engine::Ease ease);
  // With dx = from.x - target.x and dz = from.z - target.z: mainly along X (|dx| > |dz|) the flip is
  // about Z, direction (0, 0, sign dx); otherwise about X, direction (-sign dz, 0, 0) (sign of 0 is
  // +1). Then RotationMovement with that direction and a whole turn, so that the book lands upright
  // (a half turn would leave it hanging upside down inside the shelf).
  static engine::Tween RotationDecision(engine::Transform* t, const glm::vec3& from, const glm::vec3& target,
                                        float duration, engine::Ease ease);
  // The flip direction RotationDecision chooses (a unit axis times the sign).
  static glm::vec3 RotationDirection(const glm::vec3& from, const glm::vec3& target);
  // A vector tweened from (0, 0, 0) to direction * angle; every update sets t's world Euler angles
  // (degrees) to it; not linked; no callback.
  static engine::Tween RotationMovement(engine::Transform* t, float duration, const glm::vec3& direction,
                                        engine::Ease ease, float angle);
};

}  // namespace Main::Scripts::Sort
