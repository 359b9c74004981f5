#pragma once
// Transform tweens. Each one targets its transform (DOKill(t) and DOComplete(t) reach it) and dies
// silently if the transform is destroyed; SetLink ties it to another object. A null transform logs
// an error and gives a stale handle.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/tween/Tween.h"

namespace engine {

class Transform;

Tween DOMove(Transform* t, const glm::vec3& end, float duration);
Tween DOMoveX(Transform* t, float end, float duration);
Tween DOMoveY(Transform* t, float end, float duration);
Tween DOMoveZ(Transform* t, float end, float duration);
Tween DOLocalMove(Transform* t, const glm::vec3& end, float duration);
Tween DOLocalMoveX(Transform* t, float end, float duration);
Tween DOLocalMoveY(Transform* t, float end, float duration);
Tween DOLocalMoveZ(Transform* t, float end, float duration);

// Moves to `end` while hopping `numJumps` times; each hop rises `jumpPower` above the straight path
// (world up for DOJump, the parent's up for DOLocalJump). The ease shapes the whole movement.
Tween DOJump(Transform* t, const glm::vec3& end, float jumpPower, int numJumps, float duration);
Tween DOLocalJump(Transform* t, const glm::vec3& end, float jumpPower, int numJumps, float duration);

// Local scale, uniform or per axis.
Tween DOScale(Transform* t, float end, float duration);
Tween DOScale(Transform* t, const glm::vec3& end, float duration);
Tween DOScaleX(Transform* t, float end, float duration);
Tween DOScaleY(Transform* t, float end, float duration);
Tween DOScaleZ(Transform* t, float end, float duration);

// Rotation to Euler angles (degrees), world or local, in the given mode.
Tween DORotate(Transform* t, const glm::vec3& endEuler, float duration, RotateMode mode = RotateMode::Fast);
Tween DOLocalRotate(Transform* t, const glm::vec3& endEuler, float duration, RotateMode mode = RotateMode::Fast);
Tween DORotateQuaternion(Transform* t, const glm::quat& end, float duration);
Tween DOLocalRotateQuaternion(Transform* t, const glm::quat& end, float duration);
// A sweep of world Euler angles from `from` to `to`: each step sets the transform's world Euler
// angles to the current vector (so a 180 on one axis is a half turn about that world axis). Like
// every shortcut it targets the transform, so DOComplete(t) ends it too; a DOTween::To on a vector
// with the same setter is the untargeted form.
Tween DOEulerAngles(Transform* t, const glm::vec3& from, const glm::vec3& to, float duration);

// Punches: the value swings `vibrato` times about where it was, out by `punch` and back by
// `elasticity` (0 to 1) times as much, decaying, and ends where it started. Linear ease by default.
Tween DOPunchScale(Transform* t, const glm::vec3& punch, float duration, int vibrato = 10, float elasticity = 1.0f);
Tween DOPunchPosition(Transform* t, const glm::vec3& punch, float duration, int vibrato = 10, float elasticity = 1.0f);
Tween DOPunchRotation(Transform* t, const glm::vec3& punch, float duration, int vibrato = 10, float elasticity = 1.0f);

// Shakes: `vibrato` swings to alternating sides on every axis with a strength, each swing's reach
// varied by `randomness` (degrees, 0 to 180: 0 keeps every swing at full reach), shrinking towards
// the end with `fadeOut`; ends where it started. Linear ease by default.
Tween DOShakeRotation(Transform* t, float duration, float strength = 90.0f, int vibrato = 10, float randomness = 90.0f,
                      bool fadeOut = true);
Tween DOShakeRotation(Transform* t, float duration, const glm::vec3& strength, int vibrato = 10,
                      float randomness = 90.0f, bool fadeOut = true);
Tween DOShakePosition(Transform* t, float duration, float strength = 1.0f, int vibrato = 10, float randomness = 90.0f,
                      bool fadeOut = true);
Tween DOShakePosition(Transform* t, float duration, const glm::vec3& strength, int vibrato = 10,
                      float randomness = 90.0f, bool fadeOut = true);
Tween DOShakeScale(Transform* t, float duration, float strength = 1.0f, int vibrato = 10, float randomness = 90.0f,
                   bool fadeOut = true);

// The tweens of a target (a transform, or whatever SetTarget named).
inline int DOKill(const void* target, bool complete = false) { return DOTween::Kill(target, complete); }
inline int DOComplete(const void* target, bool withCallbacks = false) { return DOTween::Complete(target, withCallbacks); }

}  // namespace engine
