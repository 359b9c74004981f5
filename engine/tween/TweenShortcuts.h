#pragma once
// Transform tweens. Each one targets its transform (KillTweens(t) and CompleteTweens(t) reach it) and dies
// silently if the transform is destroyed; SetLink ties it to another object. A null transform logs
// an error and gives a stale handle.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/tween/Tween.h"

namespace engine {

class Transform;

Tween MoveTo(Transform* t, const glm::vec3& end, float duration);
Tween MoveXTo(Transform* t, float end, float duration);
Tween MoveYTo(Transform* t, float end, float duration);
Tween MoveZTo(Transform* t, float end, float duration);
Tween LocalMoveTo(Transform* t, const glm::vec3& end, float duration);
Tween LocalMoveXTo(Transform* t, float end, float duration);
Tween LocalMoveYTo(Transform* t, float end, float duration);
Tween LocalMoveZTo(Transform* t, float end, float duration);

// Moves to `end` while hopping `numJumps` times; each hop rises `jumpPower` above the straight path
// (world up for JumpTo, the parent's up for LocalJumpTo). The ease shapes the whole movement.
Tween JumpTo(Transform* t, const glm::vec3& end, float jumpPower, int numJumps, float duration);
Tween LocalJumpTo(Transform* t, const glm::vec3& end, float jumpPower, int numJumps, float duration);

// Local scale, uniform or per axis.
Tween ScaleTo(Transform* t, float end, float duration);
Tween ScaleTo(Transform* t, const glm::vec3& end, float duration);
Tween ScaleXTo(Transform* t, float end, float duration);
Tween ScaleYTo(Transform* t, float end, float duration);
Tween ScaleZTo(Transform* t, float end, float duration);

// Rotation to Euler angles (degrees), world or local, in the given mode.
Tween RotateTo(Transform* t, const glm::vec3& endEuler, float duration, RotateMode mode = RotateMode::Fast);
Tween LocalRotateTo(Transform* t, const glm::vec3& endEuler, float duration, RotateMode mode = RotateMode::Fast);
Tween RotateToQuaternion(Transform* t, const glm::quat& end, float duration);
Tween LocalRotateToQuaternion(Transform* t, const glm::quat& end, float duration);
// A sweep of world Euler angles from `from` to `to`: each step sets the transform's world Euler
// angles to the current vector (so a 180 on one axis is a half turn about that world axis). Like
// every shortcut it targets the transform, so CompleteTweens(t) ends it too; a Tweens::To on a vector
// with the same setter is the untargeted form.
Tween SweepEulerAngles(Transform* t, const glm::vec3& from, const glm::vec3& to, float duration);

// Punches: the value swings `vibrato` times about where it was, out by `punch` and back by
// `elasticity` (0 to 1) times as much, decaying, and ends where it started. Linear ease by default.
Tween PunchScale(Transform* t, const glm::vec3& punch, float duration, int vibrato = 10, float elasticity = 1.0f);
Tween PunchPosition(Transform* t, const glm::vec3& punch, float duration, int vibrato = 10, float elasticity = 1.0f);
Tween PunchRotation(Transform* t, const glm::vec3& punch, float duration, int vibrato = 10, float elasticity = 1.0f);

// Shakes: `vibrato` swings to alternating sides on every axis with a strength, each swing's reach
// varied by `randomness` (degrees, 0 to 180: 0 keeps every swing at full reach), shrinking towards
// the end with `fadeOut`; ends where it started. Linear ease by default.
Tween ShakeRotation(Transform* t, float duration, float strength = 90.0f, int vibrato = 10, float randomness = 90.0f,
                      bool fadeOut = true);
Tween ShakeRotation(Transform* t, float duration, const glm::vec3& strength, int vibrato = 10,
                      float randomness = 90.0f, bool fadeOut = true);
Tween ShakePosition(Transform* t, float duration, float strength = 1.0f, int vibrato = 10, float randomness = 90.0f,
                      bool fadeOut = true);
Tween ShakePosition(Transform* t, float duration, const glm::vec3& strength, int vibrato = 10,
                      float randomness = 90.0f, bool fadeOut = true);
Tween ShakeScale(Transform* t, float duration, float strength = 1.0f, int vibrato = 10, float randomness = 90.0f,
                   bool fadeOut = true);

// The tweens of a target (a transform, or whatever SetTarget named).
inline int KillTweens(const void* target, bool complete = false) { return Tweens::Kill(target, complete); }
inline int CompleteTweens(const void* target, bool withCallbacks = false) { return Tweens::Complete(target, withCallbacks); }

}  // namespace engine
