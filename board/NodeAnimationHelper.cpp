/*
 * Builds the tweens that move, scale and flip items, and returns each one so the caller can keep
 * it or wait on it. The move, jump, explode and creation recipes first finish whatever tweens the
 * transform already has, so a new motion starts from a settled state. The landing scale and the
 * flip skip that step and can therefore run beside a move. A null transform gives back an empty
 * tween, and the callback passed with it never runs.
 */
#include "board/NodeAnimationHelper.h"

#include <cmath>
#include <memory>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/tween/TweenShortcuts.h"

namespace Main::Scripts::Sort {

namespace {
constexpr float kJumpPower = 4.0f;
constexpr int kNumJumps = 1;
constexpr float kLandingScale = 1.15f;
constexpr float kFlipAngle = 360.0f;

engine::Tween WithCallback(engine::Tween tween, NodeAnimationHelper::Callback cb) {
  // An empty callback is not registered, so the recipes can pass their default argument straight
  // through.
  if (cb) tween.OnComplete(std::move(cb));
  return tween;
}
}  // namespace

engine::Tween NodeAnimationHelper::NodeItemLocalZero(engine::Transform* t, float duration, engine::Ease ease,
                                                     Callback onCompleted) {
  if (!t) return {};
  engine::CompleteTweens(t);
  return WithCallback(
      engine::LocalMoveTo(t, glm::vec3(0.0f), duration).SetEase(ease).SetLink(t->gameObject()), std::move(onCompleted));
}

engine::Tween NodeAnimationHelper::NodeItemLocalJumpZero(engine::Transform* t, engine::Transform* parent,
                                                         float duration, engine::Ease ease, Callback onCompleted) {
  if (!t) return {};
  engine::CompleteTweens(t);
  // Re-parenting has to follow the completion above: a local move still running would otherwise
  // end at its target measured under the new parent.
  t->SetParent(parent, true);
  return WithCallback(engine::LocalJumpTo(t, glm::vec3(0.0f), kJumpPower, kNumJumps, duration)
                          .SetEase(ease)
                          .SetLink(t->gameObject()),
                      std::move(onCompleted));
}

engine::Tween NodeAnimationHelper::Explode(engine::Transform* t, float duration, engine::Ease ease,
                                           Callback onComplete) {
  if (!t) return {};
  engine::CompleteTweens(t);
  return WithCallback(engine::ScaleTo(t, 0.0f, duration).SetEase(ease).SetLink(t->gameObject()),
                      std::move(onComplete));
}

engine::Tween NodeAnimationHelper::Creation(engine::Transform* t, float duration, engine::Ease ease,
                                            Callback onComplete) {
  if (!t) return {};
  engine::CompleteTweens(t);
  // Set after the completion, since a scale tween jumping to its end would overwrite the zero.
  t->SetLocalScale(glm::vec3(0.0f));
  return WithCallback(engine::ScaleTo(t, 1.0f, duration).SetEase(ease).SetLink(t->gameObject()),
                      std::move(onComplete));
}

// Start this after NodeItemLocalZero, as the sort routine does; in the other order that call would
// complete this tween at once.
engine::Tween NodeAnimationHelper::ItemSlotMovementEndScaleAnimation(engine::Transform* t, float duration,
                                                                     engine::Ease ease, Callback onComplete) {
  if (!t) return {};
  return WithCallback(
      engine::ScaleTo(t, glm::vec3(1.0f), duration).From(glm::vec3(kLandingScale)).SetEase(ease),
      std::move(onComplete));
}

engine::Tween NodeAnimationHelper::RotateItem(engine::Transform* t, const glm::vec3& from, const glm::vec3& target,
                                              float duration, engine::Ease ease) {
  return RotationDecision(t, from, target, duration, ease);
}

glm::vec3 NodeAnimationHelper::RotationDirection(const glm::vec3& from, const glm::vec3& target) {
  const float dx = from.x - target.x;
  const float dz = from.z - target.z;
  // From (0, 0, 0) to (2, 0, 1), dx is -2 and dz is -1, so the result is (0, 0, -1) and the flip
  // runs to -360 degrees about Z.
  if (std::fabs(dx) > std::fabs(dz)) return glm::vec3(0.0f, 0.0f, 1.0f) * (dx >= 0.0f ? 1.0f : -1.0f);
  // Ties land here too: equal points give (-1, 0, 0), never a zero direction.
  return glm::vec3(-1.0f, 0.0f, 0.0f) * (dz >= 0.0f ? 1.0f : -1.0f);
}

engine::Tween NodeAnimationHelper::RotationDecision(engine::Transform* t, const glm::vec3& from,
                                                    const glm::vec3& target, float duration, engine::Ease ease) {
  return RotationMovement(t, duration, RotationDirection(from, target), ease, kFlipAngle);
}

// The tween starts from zero angles, not from t's current rotation, and each update replaces all
// three angles.
engine::Tween NodeAnimationHelper::RotationMovement(engine::Transform* t, float duration, const glm::vec3& direction,
                                                    engine::Ease ease, float angle) {
  if (!t) return {};
  // A plain vector tween, not one of t's own: completing t's tweens does not reach it. It is linked
  // only so that it dies with the item rather than write to a destroyed transform.
  return engine::Tweens::To([] { return glm::vec3(0.0f); }, [t](glm::vec3 v) { t->SetEulerAngles(v); },
                             direction * angle, duration)
      .SetEase(ease)
      .SetLink(t->gameObject());
}

}  // namespace Main::Scripts::Sort
