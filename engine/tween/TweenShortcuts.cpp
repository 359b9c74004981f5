/*
 * Builds tweens that drive one property of a Transform. A shortcut checks its transform, then a
 * builder such as Position or Scale wraps a getter and a setter into a tween and names the
 * transform as its target. Values travel as a glm::vec4 whatever the property, so the lambdas pack
 * and unpack them. Jumps, punches, shakes and additive rotations start as ordinary tweens and are
 * reshaped by writing to the TweenCore behind the handle. The check has to come first, because the
 * property builders use the pointer without testing it.
 */
#include "engine/tween/TweenShortcuts.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace engine {

using detail::Pack;
using detail::PackQuat;
using detail::TweenBlend;
using detail::TweenCore;
using detail::TweenShape;
using detail::UnpackQuat;

namespace {

// Null is tested before IsDestroyed(), so a null pointer is not dereferenced. `what` is the name
// of the shortcut that was called and opens the log line.
bool Check(const Transform* t, const char* what) {
  if (t && !t->IsDestroyed()) return true;
  Debug::LogError(std::string(what) + ": the transform is missing or destroyed; no tween");
  return false;
}

// Passes the transform as its Object base, so all the shortcuts hand SetTarget the same base-class
// address for one transform.
Tween Targeted(Tween tw, Transform* t) { return tw.SetTarget(static_cast<const Object*>(t)); }

enum class Space { World, Local };

// The lambdas hold the raw pointer and own nothing, so they must not run once the transform is
// gone.
Tween Position(Transform* t, const glm::vec3& end, float duration, Space space) {
  if (space == Space::World)
    return Targeted(Tweens::Make_([t] { return Pack(t->position()); },
                                   [t](const glm::vec4& v) { t->SetPosition(glm::vec3(v)); }, Pack(end), duration),
                    t);
  return Targeted(Tweens::Make_([t] { return Pack(t->localPosition()); },
                                 [t](const glm::vec4& v) { t->SetLocalPosition(glm::vec3(v)); }, Pack(end), duration),
                  t);
}

// One axis of the position; the other two keep whatever they are at each step.
Tween PositionAxis(Transform* t, int axis, float end, float duration, Space space) {
  if (space == Space::World)
    return Targeted(Tweens::Make_([t, axis] { return Pack(t->position()[axis]); },
                                   [t, axis](const glm::vec4& v) {
                                     // Read afresh at each step rather than captured, so MoveXTo
                                     // and MoveYTo can run together: the x tween writes back the y
                                     // that the other one last set.
                                     glm::vec3 p = t->position();
                                     // The single float travels in the x slot whichever axis is
                                     // driven: with axis 2, v.x goes into p.z.
                                     p[axis] = v.x;
                                     t->SetPosition(p);
                                   },
                                   Pack(end), duration),
                    t);
  return Targeted(Tweens::Make_([t, axis] { return Pack(t->localPosition()[axis]); },
                                 [t, axis](const glm::vec4& v) {
                                   glm::vec3 p = t->localPosition();
                                   p[axis] = v.x;
                                   t->SetLocalPosition(p);
                                 },
                                 Pack(end), duration),
                  t);
}

// Works like PositionAxis, with the whole scale read back at each step so that tweens on different
// axes don't undo each other. Only local scale is written, hence no Space parameter.
Tween ScaleAxis(Transform* t, int axis, float end, float duration) {
  return Targeted(Tweens::Make_([t, axis] { return Pack(t->localScale()[axis]); },
                                 [t, axis](const glm::vec4& v) {
                                   glm::vec3 s = t->localScale();
                                   s[axis] = v.x;
                                   t->SetLocalScale(s);
                                 },
                                 Pack(end), duration),
                  t);
}

Tween Scale(Transform* t, const glm::vec3& end, float duration) {
  return Targeted(Tweens::Make_([t] { return Pack(t->localScale()); },
                                 [t](const glm::vec4& v) { t->SetLocalScale(glm::vec3(v)); }, Pack(end), duration),
                  t);
}

// `end` arrives packed, and its meaning depends on `blend`: with Slerp it is the target
// quaternion, while callers using the additive blends pass zero and put the angles into the core
// afterwards.
Tween QuatRotation(Transform* t, const glm::vec4& end, float duration, Space space, TweenBlend blend) {
  if (space == Space::World)
    return Targeted(Tweens::Make_([t] { return PackQuat(t->rotation()); },
                                   [t](const glm::vec4& v) { t->SetRotation(UnpackQuat(v)); }, end, duration, blend),
                    t);
  return Targeted(Tweens::Make_([t] { return PackQuat(t->localRotation()); },
                                 [t](const glm::vec4& v) { t->SetLocalRotation(UnpackQuat(v)); }, end, duration, blend),
                  t);
}

// Works on the angles themselves, so an end of 720 on y stays distinct from 0; as quaternions both
// would be the same orientation.
Tween EulerRotation(Transform* t, const glm::vec3& end, float duration, Space space) {
  if (space == Space::World)
    return Targeted(Tweens::Make_([t] { return Pack(t->eulerAngles()); },
                                   [t](const glm::vec4& v) { t->SetEulerAngles(glm::vec3(v)); }, Pack(end), duration),
                    t);
  return Targeted(Tweens::Make_([t] { return Pack(t->localEulerAngles()); },
                                 [t](const glm::vec4& v) { t->SetLocalEulerAngles(glm::vec3(v)); }, Pack(end), duration),
                  t);
}

Tween Rotate(const char* what, Transform* t, const glm::vec3& endEuler, float duration, RotateMode mode, Space space) {
  if (!Check(t, what)) return {};
  switch (mode) {
    // A quaternion target keeps no count of turns: 450 degrees on y gives the same orientation as
    // 90, so the extra full turn is lost.
    case RotateMode::Fast: return QuatRotation(t, PackQuat(EulerToQuat(endEuler)), duration, space, TweenBlend::Slerp);
    case RotateMode::FastBeyond360: return EulerRotation(t, endEuler, duration, space);
    case RotateMode::LocalAxisAdd:
    case RotateMode::WorldAxisAdd: {
      TweenBlend blend = mode == RotateMode::LocalAxisAdd ? TweenBlend::AddLocal : TweenBlend::AddWorld;
      // In these modes endEuler is an amount to add, not an end orientation. The zero end only
      // fills the parameter, and the amount goes into `change` as Euler angles: (0, 90, 0) turns
      // by 90 degrees from the start, not to 90.
      Tween tw = QuatRotation(t, glm::vec4(0.0f), duration, space, blend);
      if (TweenCore* c = Tweens::Core_(tw)) c->change = Pack(endEuler);
      return tw;
    }
  }
  // Reached only when `mode` holds a value that no case handles.
  return {};
}

Tween Jump(const char* what, Transform* t, const glm::vec3& end, float jumpPower, int numJumps, float duration,
           Space space) {
  if (!Check(t, what)) return {};
  // A bad count still gives a tween, unlike a bad transform: 0 or -2 logs an error and makes one
  // hop.
  if (numJumps < 1) {
    Debug::LogError(std::string(what) + ": the number of jumps must be at least 1; using 1");
    numJumps = 1;
  }
  // The straight move supplies getter, setter and end; the fields below only add the hops to it.
  Tween tw = Position(t, end, duration, space);
  if (TweenCore* c = Tweens::Core_(tw)) {
    c->shape = TweenShape::Jump;
    c->jumpPower = jumpPower;
    c->count = numJumps;
  }
  return tw;
}

// Limits from below only: 0 and -3 both log and become 1, while 10 passes unchanged.
int Vibrato(const char* what, int vibrato) {
  if (vibrato >= 1) return vibrato;
  Debug::LogError(std::string(what) + ": vibrato must be at least 1; using 1");
  return 1;
}

// The handle is taken by value, yet the writes reach the caller's tween, since both copies lead to
// the same core. Without a core nothing happens.
void MakePunch(Tween tw, const glm::vec3& punch, int vibrato, float elasticity) {
  if (TweenCore* c = Tweens::Core_(tw)) {
    c->shape = TweenShape::Punch;
    c->strength = punch;
    c->count = vibrato;
    // 1.5 is stored as 1 and -0.2 as 0, which keeps the swing back no larger than the punch.
    c->elasticity = std::clamp(elasticity, 0.0f, 1.0f);
    // Replaces whatever ease the new tween was given, so this must run before the caller gets the
    // handle, or it would overwrite the caller's choice.
    c->ease = Ease::Linear;
  }
}

// Unlike elasticity in MakePunch, randomness is stored as given, so keeping it within its range is
// up to the caller.
void MakeShake(Tween tw, const glm::vec3& strength, int vibrato, float randomness, bool fadeOut) {
  if (TweenCore* c = Tweens::Core_(tw)) {
    c->shape = TweenShape::Shake;
    c->strength = strength;
    c->count = vibrato;
    c->randomness = randomness;
    c->fadeOut = fadeOut;
    c->ease = Ease::Linear;
  }
}

}  // namespace

Tween MoveTo(Transform* t, const glm::vec3& end, float duration) {
  return Check(t, "MoveTo") ? Position(t, end, duration, Space::World) : Tween();
}
// The index passed by the axis shortcuts selects the glm component: 0 for x, 1 for y, 2 for z.
Tween MoveXTo(Transform* t, float end, float duration) {
  return Check(t, "MoveXTo") ? PositionAxis(t, 0, end, duration, Space::World) : Tween();
}
Tween MoveYTo(Transform* t, float end, float duration) {
  return Check(t, "MoveYTo") ? PositionAxis(t, 1, end, duration, Space::World) : Tween();
}
Tween MoveZTo(Transform* t, float end, float duration) {
  return Check(t, "MoveZTo") ? PositionAxis(t, 2, end, duration, Space::World) : Tween();
}
// `end` is relative to the parent: under an unrotated, unscaled parent at (10, 0, 0), an end of
// (1, 0, 0) lands at world (11, 0, 0).
Tween LocalMoveTo(Transform* t, const glm::vec3& end, float duration) {
  return Check(t, "LocalMoveTo") ? Position(t, end, duration, Space::Local) : Tween();
}
Tween LocalMoveXTo(Transform* t, float end, float duration) {
  return Check(t, "LocalMoveXTo") ? PositionAxis(t, 0, end, duration, Space::Local) : Tween();
}
Tween LocalMoveYTo(Transform* t, float end, float duration) {
  return Check(t, "LocalMoveYTo") ? PositionAxis(t, 1, end, duration, Space::Local) : Tween();
}
Tween LocalMoveZTo(Transform* t, float end, float duration) {
  return Check(t, "LocalMoveZTo") ? PositionAxis(t, 2, end, duration, Space::Local) : Tween();
}

// Jump makes the check itself and takes the name so that its errors show which shortcut was
// called.
Tween JumpTo(Transform* t, const glm::vec3& end, float jumpPower, int numJumps, float duration) {
  return Jump("JumpTo", t, end, jumpPower, numJumps, duration, Space::World);
}
Tween LocalJumpTo(Transform* t, const glm::vec3& end, float jumpPower, int numJumps, float duration) {
  return Jump("LocalJumpTo", t, end, jumpPower, numJumps, duration, Space::Local);
}

// The number fills all three axes as an absolute scale: 2 ends at (2, 2, 2), whatever the scale
// was before.
Tween ScaleTo(Transform* t, float end, float duration) {
  return Check(t, "ScaleTo") ? Scale(t, glm::vec3(end), duration) : Tween();
}
Tween ScaleTo(Transform* t, const glm::vec3& end, float duration) {
  return Check(t, "ScaleTo") ? Scale(t, end, duration) : Tween();
}
Tween ScaleXTo(Transform* t, float end, float duration) {
  return Check(t, "ScaleXTo") ? ScaleAxis(t, 0, end, duration) : Tween();
}
Tween ScaleYTo(Transform* t, float end, float duration) {
  return Check(t, "ScaleYTo") ? ScaleAxis(t, 1, end, duration) : Tween();
}
Tween ScaleZTo(Transform* t, float end, float duration) {
  return Check(t, "ScaleZTo") ? ScaleAxis(t, 2, end, duration) : Tween();
}

Tween RotateTo(Transform* t, const glm::vec3& endEuler, float duration, RotateMode mode) {
  return Rotate("RotateTo", t, endEuler, duration, mode, Space::World);
}
// In the additive modes Space::Local decides only which rotation is read and written; the blend
// still follows `mode`.
Tween LocalRotateTo(Transform* t, const glm::vec3& endEuler, float duration, RotateMode mode) {
  return Rotate("LocalRotateTo", t, endEuler, duration, mode, Space::Local);
}
Tween RotateToQuaternion(Transform* t, const glm::quat& end, float duration) {
  return Check(t, "RotateToQuaternion") ? QuatRotation(t, PackQuat(end), duration, Space::World, TweenBlend::Slerp)
                                        : Tween();
}
Tween LocalRotateToQuaternion(Transform* t, const glm::quat& end, float duration) {
  return Check(t, "LocalRotateToQuaternion")
             ? QuatRotation(t, PackQuat(end), duration, Space::Local, TweenBlend::Slerp)
             : Tween();
}

Tween SweepEulerAngles(Transform* t, const glm::vec3& from, const glm::vec3& to, float duration) {
  if (!Check(t, "SweepEulerAngles")) return {};
  // There is no getter because the start is not read from the transform, so `start` and
  // `startFixed` below have to be set together.
  Tween tw = Targeted(Tweens::Make_(nullptr, [t](const glm::vec4& v) { t->SetEulerAngles(glm::vec3(v)); }, Pack(to),
                                     duration),
                      t);
  if (TweenCore* c = Tweens::Core_(tw)) {
    // The sweep starts from the given vector, not from the transform's present angles.
    c->start = Pack(from);
    c->startFixed = true;
  }
  return tw;
}

// The zero end is no target scale: MakePunch describes the motion through the core's fields.
// Vibrato runs after the check, so a bad transform logs one error, not two.
Tween PunchScale(Transform* t, const glm::vec3& punch, float duration, int vibrato, float elasticity) {
  if (!Check(t, "PunchScale")) return {};
  Tween tw = Scale(t, glm::vec3(0.0f), duration);
  MakePunch(tw, punch, Vibrato("PunchScale", vibrato), elasticity);
  return tw;
}
// Local space means the punch is measured along the parent's axes, and a parent that moves
// meanwhile carries the object along.
Tween PunchPosition(Transform* t, const glm::vec3& punch, float duration, int vibrato, float elasticity) {
  if (!Check(t, "PunchPosition")) return {};
  Tween tw = Position(t, glm::vec3(0.0f), duration, Space::Local);
  MakePunch(tw, punch, Vibrato("PunchPosition", vibrato), elasticity);
  return tw;
}
// AddLocal is needed because `punch` holds three angles to lay over the starting rotation; the
// zero end is not a valid orientation to slerp to.
Tween PunchRotation(Transform* t, const glm::vec3& punch, float duration, int vibrato, float elasticity) {
  if (!Check(t, "PunchRotation")) return {};
  Tween tw = QuatRotation(t, glm::vec4(0.0f), duration, Space::Local, TweenBlend::AddLocal);
  MakePunch(tw, punch, Vibrato("PunchRotation", vibrato), elasticity);
  return tw;
}

// Gives the three axes the same strength and leaves the check to the vector overload, so an error
// is logged once.
Tween ShakeRotation(Transform* t, float duration, float strength, int vibrato, float randomness, bool fadeOut) {
  return ShakeRotation(t, duration, glm::vec3(strength), vibrato, randomness, fadeOut);
}
Tween ShakeRotation(Transform* t, float duration, const glm::vec3& strength, int vibrato, float randomness,
                      bool fadeOut) {
  if (!Check(t, "ShakeRotation")) return {};
  Tween tw = QuatRotation(t, glm::vec4(0.0f), duration, Space::Local, TweenBlend::AddLocal);
  MakeShake(tw, strength, Vibrato("ShakeRotation", vibrato), randomness, fadeOut);
  return tw;
}
Tween ShakePosition(Transform* t, float duration, float strength, int vibrato, float randomness, bool fadeOut) {
  return ShakePosition(t, duration, glm::vec3(strength), vibrato, randomness, fadeOut);
}
// A zero component keeps its axis still: a strength of (1, 1, 0) shakes x and y only.
Tween ShakePosition(Transform* t, float duration, const glm::vec3& strength, int vibrato, float randomness,
                      bool fadeOut) {
  if (!Check(t, "ShakePosition")) return {};
  Tween tw = Position(t, glm::vec3(0.0f), duration, Space::Local);
  MakeShake(tw, strength, Vibrato("ShakePosition", vibrato), randomness, fadeOut);
  return tw;
}
// Spreads its single strength in the MakeShake call: 0.5 becomes (0.5, 0.5, 0.5).
Tween ShakeScale(Transform* t, float duration, float strength, int vibrato, float randomness, bool fadeOut) {
  if (!Check(t, "ShakeScale")) return {};
  Tween tw = Scale(t, glm::vec3(0.0f), duration);
  MakeShake(tw, glm::vec3(strength), Vibrato("ShakeScale", vibrato), randomness, fadeOut);
  return tw;
}

}  // namespace engine
