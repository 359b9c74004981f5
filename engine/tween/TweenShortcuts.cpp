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

bool Check(const Transform* t, const char* what) {
  if (t && !t->IsDestroyed()) return true;
  Debug::LogError(std::string(what) + ": the transform is missing or destroyed; no tween");
  return false;
}

Tween Targeted(Tween tw, Transform* t) { return tw.SetTarget(static_cast<const Object*>(t)); }

enum class Space { World, Local };

Tween Position(Transform* t, const glm::vec3& end, float duration, Space space) {
  if (space == Space::World)
    return Targeted(DOTween::Make_([t] { return Pack(t->position()); },
                                   [t](const glm::vec4& v) { t->SetPosition(glm::vec3(v)); }, Pack(end), duration),
                    t);
  return Targeted(DOTween::Make_([t] { return Pack(t->localPosition()); },
                                 [t](const glm::vec4& v) { t->SetLocalPosition(glm::vec3(v)); }, Pack(end), duration),
                  t);
}

// One axis of the position; the other two keep whatever they are at each step.
Tween PositionAxis(Transform* t, int axis, float end, float duration, Space space) {
  if (space == Space::World)
    return Targeted(DOTween::Make_([t, axis] { return Pack(t->position()[axis]); },
                                   [t, axis](const glm::vec4& v) {
                                     glm::vec3 p = t->position();
                                     p[axis] = v.x;
                                     t->SetPosition(p);
                                   },
                                   Pack(end), duration),
                    t);
  return Targeted(DOTween::Make_([t, axis] { return Pack(t->localPosition()[axis]); },
                                 [t, axis](const glm::vec4& v) {
                                   glm::vec3 p = t->localPosition();
                                   p[axis] = v.x;
                                   t->SetLocalPosition(p);
                                 },
                                 Pack(end), duration),
                  t);
}

Tween ScaleAxis(Transform* t, int axis, float end, float duration) {
  return Targeted(DOTween::Make_([t, axis] { return Pack(t->localScale()[axis]); },
                                 [t, axis](const glm::vec4& v) {
                                   glm::vec3 s = t->localScale();
                                   s[axis] = v.x;
                                   t->SetLocalScale(s);
                                 },
                                 Pack(end), duration),
                  t);
}

Tween Scale(Transform* t, const glm::vec3& end, float duration) {
  return Targeted(DOTween::Make_([t] { return Pack(t->localScale()); },
                                 [t](const glm::vec4& v) { t->SetLocalScale(glm::vec3(v)); }, Pack(end), duration),
                  t);
}

Tween QuatRotation(Transform* t, const glm::vec4& end, float duration, Space space, TweenBlend blend) {
  if (space == Space::World)
    return Targeted(DOTween::Make_([t] { return PackQuat(t->rotation()); },
                                   [t](const glm::vec4& v) { t->SetRotation(UnpackQuat(v)); }, end, duration, blend),
                    t);
  return Targeted(DOTween::Make_([t] { return PackQuat(t->localRotation()); },
                                 [t](const glm::vec4& v) { t->SetLocalRotation(UnpackQuat(v)); }, end, duration, blend),
                  t);
}

Tween EulerRotation(Transform* t, const glm::vec3& end, float duration, Space space) {
  if (space == Space::World)
    return Targeted(DOTween::Make_([t] { return Pack(t->eulerAngles()); },
                                   [t](const glm::vec4& v) { t->SetEulerAngles(glm::vec3(v)); }, Pack(end), duration),
                    t);
  return Targeted(DOTween::Make_([t] { return Pack(t->localEulerAngles()); },
                                 [t](const glm::vec4& v) { t->SetLocalEulerAngles(glm::vec3(v)); }, Pack(end), duration),
                  t);
}

Tween Rotate(const char* what, Transform* t, const glm::vec3& endEuler, float duration, RotateMode mode, Space space) {
  if (!Check(t, what)) return {};
  switch (mode) {
    case RotateMode::Fast: return QuatRotation(t, PackQuat(EulerToQuat(endEuler)), duration, space, TweenBlend::Slerp);
    case RotateMode::FastBeyond360: return EulerRotation(t, endEuler, duration, space);
    case RotateMode::LocalAxisAdd:
    case RotateMode::WorldAxisAdd: {
      TweenBlend blend = mode == RotateMode::LocalAxisAdd ? TweenBlend::AddLocal : TweenBlend::AddWorld;
      Tween tw = QuatRotation(t, glm::vec4(0.0f), duration, space, blend);
      if (TweenCore* c = DOTween::Core_(tw)) c->change = Pack(endEuler);
      return tw;
    }
  }
  return {};
}

Tween Jump(const char* what, Transform* t, const glm::vec3& end, float jumpPower, int numJumps, float duration,
           Space space) {
  if (!Check(t, what)) return {};
  if (numJumps < 1) {
    Debug::LogError(std::string(what) + ": the number of jumps must be at least 1; using 1");
    numJumps = 1;
  }
  Tween tw = Position(t, end, duration, space);
  if (TweenCore* c = DOTween::Core_(tw)) {
    c->shape = TweenShape::Jump;
    c->jumpPower = jumpPower;
    c->count = numJumps;
  }
  return tw;
}

int Vibrato(const char* what, int vibrato) {
  if (vibrato >= 1) return vibrato;
  Debug::LogError(std::string(what) + ": vibrato must be at least 1; using 1");
  return 1;
}

void MakePunch(Tween tw, const glm::vec3& punch, int vibrato, float elasticity) {
  if (TweenCore* c = DOTween::Core_(tw)) {
    c->shape = TweenShape::Punch;
    c->strength = punch;
    c->count = vibrato;
    c->elasticity = std::clamp(elasticity, 0.0f, 1.0f);
    c->ease = Ease::Linear;
  }
}

void MakeShake(Tween tw, const glm::vec3& strength, int vibrato, float randomness, bool fadeOut) {
  if (TweenCore* c = DOTween::Core_(tw)) {
    c->shape = TweenShape::Shake;
    c->strength = strength;
    c->count = vibrato;
    c->randomness = randomness;
    c->fadeOut = fadeOut;
    c->ease = Ease::Linear;
  }
}

}  // namespace

Tween DOMove(Transform* t, const glm::vec3& end, float duration) {
  return Check(t, "DOMove") ? Position(t, end, duration, Space::World) : Tween();
}
Tween DOMoveX(Transform* t, float end, float duration) {
  return Check(t, "DOMoveX") ? PositionAxis(t, 0, end, duration, Space::World) : Tween();
}
Tween DOMoveY(Transform* t, float end, float duration) {
  return Check(t, "DOMoveY") ? PositionAxis(t, 1, end, duration, Space::World) : Tween();
}
Tween DOMoveZ(Transform* t, float end, float duration) {
  return Check(t, "DOMoveZ") ? PositionAxis(t, 2, end, duration, Space::World) : Tween();
}
Tween DOLocalMove(Transform* t, const glm::vec3& end, float duration) {
  return Check(t, "DOLocalMove") ? Position(t, end, duration, Space::Local) : Tween();
}
Tween DOLocalMoveX(Transform* t, float end, float duration) {
  return Check(t, "DOLocalMoveX") ? PositionAxis(t, 0, end, duration, Space::Local) : Tween();
}
Tween DOLocalMoveY(Transform* t, float end, float duration) {
  return Check(t, "DOLocalMoveY") ? PositionAxis(t, 1, end, duration, Space::Local) : Tween();
}
Tween DOLocalMoveZ(Transform* t, float end, float duration) {
  return Check(t, "DOLocalMoveZ") ? PositionAxis(t, 2, end, duration, Space::Local) : Tween();
}

Tween DOJump(Transform* t, const glm::vec3& end, float jumpPower, int numJumps, float duration) {
  return Jump("DOJump", t, end, jumpPower, numJumps, duration, Space::World);
}
Tween DOLocalJump(Transform* t, const glm::vec3& end, float jumpPower, int numJumps, float duration) {
  return Jump("DOLocalJump", t, end, jumpPower, numJumps, duration, Space::Local);
}

Tween DOScale(Transform* t, float end, float duration) {
  return Check(t, "DOScale") ? Scale(t, glm::vec3(end), duration) : Tween();
}
Tween DOScale(Transform* t, const glm::vec3& end, float duration) {
  return Check(t, "DOScale") ? Scale(t, end, duration) : Tween();
}
Tween DOScaleX(Transform* t, float end, float duration) {
  return Check(t, "DOScaleX") ? ScaleAxis(t, 0, end, duration) : Tween();
}
Tween DOScaleY(Transform* t, float end, float duration) {
  return Check(t, "DOScaleY") ? ScaleAxis(t, 1, end, duration) : Tween();
}
Tween DOScaleZ(Transform* t, float end, float duration) {
  return Check(t, "DOScaleZ") ? ScaleAxis(t, 2, end, duration) : Tween();
}

Tween DORotate(Transform* t, const glm::vec3& endEuler, float duration, RotateMode mode) {
  return Rotate("DORotate", t, endEuler, duration, mode, Space::World);
}
Tween DOLocalRotate(Transform* t, const glm::vec3& endEuler, float duration, RotateMode mode) {
  return Rotate("DOLocalRotate", t, endEuler, duration, mode, Space::Local);
}
Tween DORotateQuaternion(Transform* t, const glm::quat& end, float duration) {
  return Check(t, "DORotateQuaternion") ? QuatRotation(t, PackQuat(end), duration, Space::World, TweenBlend::Slerp)
                                        : Tween();
}
Tween DOLocalRotateQuaternion(Transform* t, const glm::quat& end, float duration) {
  return Check(t, "DOLocalRotateQuaternion")
             ? QuatRotation(t, PackQuat(end), duration, Space::Local, TweenBlend::Slerp)
             : Tween();
}

Tween DOEulerAngles(Transform* t, const glm::vec3& from, const glm::vec3& to, float duration) {
  if (!Check(t, "DOEulerAngles")) return {};
  Tween tw = Targeted(DOTween::Make_(nullptr, [t](const glm::vec4& v) { t->SetEulerAngles(glm::vec3(v)); }, Pack(to),
                                     duration),
                      t);
  if (TweenCore* c = DOTween::Core_(tw)) {
    // The sweep starts from the given vector, not from the transform's present angles.
    c->start = Pack(from);
    c->startFixed = true;
  }
  return tw;
}

Tween DOPunchScale(Transform* t, const glm::vec3& punch, float duration, int vibrato, float elasticity) {
  if (!Check(t, "DOPunchScale")) return {};
  Tween tw = Scale(t, glm::vec3(0.0f), duration);
  MakePunch(tw, punch, Vibrato("DOPunchScale", vibrato), elasticity);
  return tw;
}
Tween DOPunchPosition(Transform* t, const glm::vec3& punch, float duration, int vibrato, float elasticity) {
  if (!Check(t, "DOPunchPosition")) return {};
  Tween tw = Position(t, glm::vec3(0.0f), duration, Space::Local);
  MakePunch(tw, punch, Vibrato("DOPunchPosition", vibrato), elasticity);
  return tw;
}
Tween DOPunchRotation(Transform* t, const glm::vec3& punch, float duration, int vibrato, float elasticity) {
  if (!Check(t, "DOPunchRotation")) return {};
  Tween tw = QuatRotation(t, glm::vec4(0.0f), duration, Space::Local, TweenBlend::AddLocal);
  MakePunch(tw, punch, Vibrato("DOPunchRotation", vibrato), elasticity);
  return tw;
}

Tween DOShakeRotation(Transform* t, float duration, float strength, int vibrato, float randomness, bool fadeOut) {
  return DOShakeRotation(t, duration, glm::vec3(strength), vibrato, randomness, fadeOut);
}
Tween DOShakeRotation(Transform* t, float duration, const glm::vec3& strength, int vibrato, float randomness,
                      bool fadeOut) {
  if (!Check(t, "DOShakeRotation")) return {};
  Tween tw = QuatRotation(t, glm::vec4(0.0f), duration, Space::Local, TweenBlend::AddLocal);
  MakeShake(tw, strength, Vibrato("DOShakeRotation", vibrato), randomness, fadeOut);
  return tw;
}
Tween DOShakePosition(Transform* t, float duration, float strength, int vibrato, float randomness, bool fadeOut) {
  return DOShakePosition(t, duration, glm::vec3(strength), vibrato, randomness, fadeOut);
}
Tween DOShakePosition(Transform* t, float duration, const glm::vec3& strength, int vibrato, float randomness,
                      bool fadeOut) {
  if (!Check(t, "DOShakePosition")) return {};
  Tween tw = Position(t, glm::vec3(0.0f), duration, Space::Local);
  MakeShake(tw, strength, Vibrato("DOShakePosition", vibrato), randomness, fadeOut);
  return tw;
}
Tween DOShakeScale(Transform* t, float duration, float strength, int vibrato, float randomness, bool fadeOut) {
  if (!Check(t, "DOShakeScale")) return {};
  Tween tw = Scale(t, glm::vec3(0.0f), duration);
  MakeShake(tw, glm::vec3(strength), Vibrato("DOShakeScale", vibrato), randomness, fadeOut);
  return tw;
}

}  // namespace engine
