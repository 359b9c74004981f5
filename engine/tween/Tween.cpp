/*
 * Runs every tween of the engine from one shared pool of cores. Tweens::Make_ takes a core from
 * the pool, fills it and puts it in the active list. Once per frame Update_ steps each core that
 * was active when the pass began: Advance uses up the delay, Startup reads the start value,
 * Position finds the loop and the time in it, and WriteAt eases that time and hands the result to
 * the setter. Killing only marks a core dead, and Compact returns it to the pool after the pass.
 * Tween handles carry a generation number, so a handle to an ended tween does nothing.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

using detail::TweenBlend;
using detail::TweenCore;
using detail::TweenShape;

namespace {

// Lets a tween end on the frame its clock reaches the end, despite float steps adding up short.
constexpr double kTimeEpsilon = 1e-5;

// Cores sit behind unique_ptr, so their addresses hold while the vectors grow; handles and both
// lists keep raw pointers to them. A core is in `free` or in `active`, not in both.
struct Manager {
  std::vector<std::unique_ptr<TweenCore>> cores;  // every core ever made; never shrinks
  std::vector<TweenCore*> free;
  std::vector<TweenCore*> active;  // creation order; dead ones until compacted
  bool stageRegistered = false;
  bool updating = false;
  std::uint32_t nextSeed = 0;
};

Manager& M() {
  static Manager m;
  return m;
}

// Called by Make_, so the stage and the reset hook are added when the first tween is made. Reset_
// leaves the flag set, as a second registration would step tweens twice a frame.
void EnsureStage() {
  auto& m = M();
  if (m.stageRegistered) return;
  m.stageRegistered = true;
  Engine::AddStage(FrameStage::Tweens, [] { Tweens::Update_(); });
  Engine::AddResetHook([] { Tweens::Reset_(); });
}

// Gives a new or reused core its defaults. It leaves `gen` alone: a reused core must keep the
// raised number, or handles from its earlier life would match again. The callbacks are not cleared
// here because ReleaseCore already did that.
void ResetCore(TweenCore& c) {
  c.alive = true;
  c.started = c.startFixed = c.paused = c.realTime = c.relative = c.linked = c.hasTargetObject = false;
  c.completing = false;
  c.blend = TweenBlend::Lerp;
  c.shape = TweenShape::Plain;
  c.loopType = LoopType::Restart;
  c.ease = Tweens::defaultEaseType == Ease::Unset ? Ease::OutQuad : Tweens::defaultEaseType;
  c.createdFrame = Time::frameCount;
  c.loops = 1;
  c.completedLoops = 0;
  c.duration = c.delay = 0.0f;
  c.timeScale = 1.0f;
  c.overshoot = ease::kDefaultOvershoot;
  c.period = ease::kDefaultPeriod;
  c.delayElapsed = c.elapsed = 0.0;
  c.start = c.end = c.change = glm::vec4(0.0f);
  c.strength = glm::vec3(0.0f);
  c.jumpPower = 0.0f;
  c.count = 1;
  c.elasticity = 1.0f;
  c.randomness = 90.0f;
  c.fadeOut = true;
  c.seed = ++M().nextSeed;
  c.id.clear();
  c.target = nullptr;
  c.targetObject = nullptr;
  c.link = nullptr;
}

// Drops what a dead core holds; only ever done outside tween callbacks.
void ReleaseCore(TweenCore& c) {
  // A callback may end its own tween while its std::function is still running, and destroying the
  // function at that moment would pull its captures from under it. That is why KillCore does not
  // clear these.
  c.getter = nullptr;
  c.setter = nullptr;
  c.customEase = nullptr;
  c.onStart = c.onUpdate = c.onStepComplete = c.onComplete = c.onKill = nullptr;
  c.targetObject = nullptr;
  c.link = nullptr;
}

// Keeps the order of the living cores. The predicate also does the work of releasing each dead
// core and putting it in the free list.
void Compact() {
  auto& m = M();
  std::erase_if(m.active, [&](TweenCore* c) {
    if (c->alive) return false;
    ReleaseCore(*c);
    m.free.push_back(c);
    return true;
  });
}

// The flags tell "never set" from "set, but the object is gone": both leave an empty reference,
// and only the second ends the tween.
bool TargetGone(const TweenCore& c) { return (c.linked && !c.link) || (c.hasTargetObject && !c.targetObject); }

void KillCore(TweenCore& c, bool callOnKill);

// Who the tween belongs to, for a log line: its target object, linked object, id, or none of them.
std::string TweenName(const TweenCore& c) {
  std::string out = "tween";
  if (const Object* o = c.hasTargetObject ? c.targetObject.Get() : nullptr) out += " of '" + o->GetName() + "'";
  else if (const Object* l = c.linked ? c.link.Get() : nullptr) out += " linked to '" + l->GetName() + "'";
  else if (c.target) out += " of a target that is not an engine object";
  if (!c.id.empty()) out += " (id \"" + c.id + "\")";
  return out;
}

// A tween's own code threw (a callback, its getter or setter, its ease): logged with the tween
// named, and that tween ends without further callbacks; the frame and the other tweens go on.
void TweenThrew(TweenCore& c, const char* where, const char* what, const StackTrace& trace) {
  Debug::Write(LogType::Exception, "Exception in the " + std::string(where) + " of a " + TweenName(c) + ": " + what +
                                       "; the tween is ended",
               nullptr, trace);
  // The tween is killed without OnKill, so a tween whose code has just thrown gets no further
  // chance to throw.
  c.completing = false;
  KillCore(c, false);
}

template <class F>
void Guarded(TweenCore& c, const char* where, F&& f) {
  // An exception stops here and the caller goes on after the call. What it can see is that the
  // tween is no longer alive, which is why the steps below test `alive` after each callback.
  try {
    f();
  } catch (const std::exception& e) {
    TweenThrew(c, where, e.what(), StackTrace::OfException(&e));
  } catch (...) {
    TweenThrew(c, where, "unknown exception", StackTrace::Capture());
  }
}

void Call(TweenCore& c, const char* name, const std::function<void()>& fn) {
  if (fn) Guarded(c, name, fn);
}

// ---- evaluation ----

// A small deterministic hash, so that a shake can be evaluated at any time without stored keys.
float Hash01(std::uint32_t seed, std::uint32_t k, std::uint32_t axis) {
  std::uint32_t x = seed * 0x9E3779B9u ^ (k * 0x85EBCA6Bu) ^ (axis * 0xC2B2AE35u);
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  // Keeps the top 24 bits, which a float holds exactly, so the result is at least 0 and stays
  // below 1.
  return static_cast<float>(x >> 8) / static_cast<float>(1u << 24);
}

// Half a cosine wave: 0 gives 0, 0.5 gives 0.5, 1 gives 1, with no slope at either end, so the
// path does not jerk at a key.
float Smooth(float f) { return 0.5f - 0.5f * std::cos(f * 3.14159265f); }

// Punch keys: 0, then `count` extremes decaying linearly (the opposite ones scaled by elasticity), then 0.
glm::vec3 PunchKey(const TweenCore& c, int k) {
  // With count 4 and elasticity 0.5 the factors of keys 1 to 4 are 1, -0.375, 0.5 and -0.125. Keys
  // 0 and 5 are zero. A count of 0 returns before the division.
  int n = c.count;
  if (k <= 0 || k > n) return glm::vec3(0.0f);
  float amp = static_cast<float>(n - k + 1) / static_cast<float>(n);
  float sign = (k % 2 == 1) ? 1.0f : -c.elasticity;
  return c.strength * (amp * sign);
}

// Shake keys: each axis alternates its side from key to key; randomness (degrees, 0 to 180) lets the
// reach of each key vary, and fade-out shrinks the keys towards the end.
glm::vec3 ShakeKey(const TweenCore& c, int k) {
  int n = c.count;
  if (k <= 0 || k > n) return glm::vec3(0.0f);
  float amp = c.fadeOut ? static_cast<float>(n - k + 1) / static_cast<float>(n) : 1.0f;
  // The default randomness of 90 gives a spread of 0.5, so each key reaches between half and all
  // of its strength.
  float spread = std::clamp(c.randomness, 0.0f, 180.0f) / 180.0f;
  glm::vec3 out;
  for (int a = 0; a < 3; ++a) {
    auto ua = static_cast<std::uint32_t>(a);
    // Key number 0 is used for the choice of side only; the reach below hashes keys from 1 up, so
    // the two draws stay apart.
    float firstSign = Hash01(c.seed, 0, ua) < 0.5f ? -1.0f : 1.0f;
    float sign = (k % 2 == 1) ? firstSign : -firstSign;
    float reach = 1.0f - spread * Hash01(c.seed, static_cast<std::uint32_t>(k), ua);
    out[a] = c.strength[a] * amp * sign * reach;
  }
  return out;
}

template <class KeyFn>
glm::vec3 KeyPath(const TweenCore& c, float p, KeyFn key) {
  // `count` keys plus a zero at each end make count + 1 segments. With count 4 and p 0.5, x is
  // 2.5: segment 2, halfway from key 2 to key 3. At p 1, x is 5 and the segment is held at 4 with
  // f 1, which lands on the closing zero.
  int segments = c.count + 1;
  float x = std::clamp(p, 0.0f, 1.0f) * static_cast<float>(segments);
  int seg = std::min(static_cast<int>(x), segments - 1);
  float f = x - static_cast<float>(seg);
  glm::vec3 a = key(c, seg), b = key(c, seg + 1);
  return a + (b - a) * Smooth(f);
}

float EaseOf(const TweenCore& c, float t) {
  // A custom ease without a function runs linearly.
  if (c.ease == Ease::Custom) return c.customEase ? c.customEase(t) : t;
  return ease::Evaluate(c.ease, t, c.overshoot, c.period);
}

// The rotation `d` raised to the power `s` (s may exceed 1 for overshooting eases).
glm::quat QuatPow(glm::quat d, float s) {
  // A quaternion and its negative are the same rotation; the one with w not negative has the
  // smaller angle.
  if (d.w < 0.0f) d = -d;  // the short way round
  float w = std::clamp(d.w, -1.0f, 1.0f);
  float half = std::acos(w);
  float sinHalf = std::sin(half);
  // Next to no rotation has no usable axis, and dividing by this sine would blow up, so the
  // identity is returned.
  if (sinHalf < 1e-6f) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  glm::vec3 axis = glm::vec3(d.x, d.y, d.z) / sinHalf;
  return glm::angleAxis(2.0f * half * s, axis);
}

glm::vec4 Offset(const TweenCore& c, float loopOffset, float p) {
  switch (c.shape) {
    // For incremental loops `loopOffset` is the number of loops already done: a change of 10 in
    // loop 2 at p 0.5 gives 25. Otherwise it is 0.
    case TweenShape::Plain: return c.change * (loopOffset + p);
    case TweenShape::Jump: {
      glm::vec4 o = c.change * (loopOffset + p);
      float x = std::clamp(p, 0.0f, 1.0f) * static_cast<float>(c.count);
      float f = x - std::floor(x);
      // 4f(1 - f) is 0 at both ends of a hop and 1 in its middle, so each of the `count` hops
      // peaks at jumpPower above the straight path and comes back down to it.
      o.y += c.jumpPower * 4.0f * f * (1.0f - f);
      return o;
    }
    case TweenShape::Punch: return glm::vec4(KeyPath(c, p, PunchKey), 0.0f);
    case TweenShape::Shake: return glm::vec4(KeyPath(c, p, ShakeKey), 0.0f);
  }
  return glm::vec4(0.0f);
}

// Turns eased progress into a value and passes it to the setter. `p` may lie outside 0 to 1 with
// eases that overshoot.
void Write(TweenCore& c, int loopIndex, float p) {
  if (!c.setter) return;
  float loopOffset = c.loopType == LoopType::Incremental ? static_cast<float>(loopIndex) : 0.0f;
  // The end of a plain run is written as given, so that it lands exactly.
  if (p == 1.0f && loopOffset == 0.0f &&
      ((c.blend == TweenBlend::Lerp && (c.shape == TweenShape::Plain || c.shape == TweenShape::Jump)) ||
       c.blend == TweenBlend::Slerp)) {
    // start + (end - start) can be off by a rounding error in floats. Punch and shake are kept out
    // of this branch because they finish back at their start.
    c.setter(c.end);
    return;
  }
  switch (c.blend) {
    case TweenBlend::Lerp: c.setter(c.start + Offset(c, loopOffset, p)); break;
    case TweenBlend::Slerp: {
      glm::quat s = detail::UnpackQuat(c.start);
      // The rotation from start to end, seen in the start's own frame, hence it is multiplied on
      // the right below. A power of 2.5 applies it two and a half times, which is how incremental
      // loops keep turning.
      glm::quat d = glm::inverse(s) * detail::UnpackQuat(c.end);
      c.setter(detail::PackQuat(glm::normalize(s * QuatPow(d, loopOffset + p))));
      break;
    }
    case TweenBlend::AddLocal:
      // The added rotation stands on the right and so turns about the object's own axes; in
      // AddWorld below it stands on the left and turns about the outer axes.
      c.setter(detail::PackQuat(glm::normalize(detail::UnpackQuat(c.start) * EulerToQuat(glm::vec3(Offset(c, loopOffset, p))))));
      break;
    case TweenBlend::AddWorld:
      c.setter(detail::PackQuat(glm::normalize(EulerToQuat(glm::vec3(Offset(c, loopOffset, p))) * detail::UnpackQuat(c.start))));
      break;
  }
}

// Runs at the first step after the delay, or on an early completion, so the start is the value the
// target has then, not when the tween was made.
void Startup(TweenCore& c) {
  if (c.started) return;
  // Set before any outside code runs: a Complete called from OnStart comes back through here and
  // must not read the start or call OnStart again.
  c.started = true;
  if (!c.startFixed && c.getter) {
    c.start = c.getter();
    // A relative end is an amount until this point: a current value of 3 and an end of 5 become an
    // end of 8. From and FromValue resolve it themselves and clear `relative`.
    if (c.relative && c.blend == TweenBlend::Lerp && c.shape != TweenShape::Punch && c.shape != TweenShape::Shake)
      c.end = c.start + c.end;
    else if (c.relative && c.blend == TweenBlend::Slerp)
      c.end = detail::PackQuat(detail::UnpackQuat(c.start) * detail::UnpackQuat(c.end));
  }
  if (c.blend == TweenBlend::Lerp && (c.shape == TweenShape::Plain || c.shape == TweenShape::Jump))
    c.change = c.end - c.start;
  Call(c, "OnStart", c.onStart);
}

// Ends the tween but leaves the core in the active list until Compact. `alive` and `gen` change
// before OnKill is called, so inside it the handles are already stale and a second kill does
// nothing.
void KillCore(TweenCore& c, bool callOnKill) {
  if (!c.alive) return;
  c.alive = false;
  ++c.gen;
  if (callOnKill) Call(c, "OnKill", c.onKill);
}

// The loop the tween is in, and the time into it (0..1), for an elapsed time.
void Position(const TweenCore& c, int& loop, float& t) {
  // A tween without length is at the end of its first loop at any time; this also keeps the
  // divisions below from dividing by zero.
  if (c.duration <= 0.0f) {
    loop = 0;
    t = 1.0f;
    return;
  }
  double d = c.duration;
  // With a duration of 2, an elapsed time of 5 is loop 2 at t 0.5. An elapsed time of 1.999995
  // already counts as loop 1; `into` is then slightly negative and the clamp makes it 0.
  loop = static_cast<int>(std::floor((c.elapsed + kTimeEpsilon) / d));
  double into = c.elapsed - loop * d;
  t = static_cast<float>(std::clamp(into / d, 0.0, 1.0));
}

void WriteAt(TweenCore& c, int loop, float t) {
  // Odd yoyo loops run the time backwards before easing, so the way back retraces the same curve:
  // t 0.25 is eased as 0.75.
  float lt = (c.loopType == LoopType::Yoyo && loop % 2 == 1) ? 1.0f - t : t;
  Write(c, loop, EaseOf(c, lt));
}

// Puts the tween at the end of its last loop (endless: of the current one), then ends it.
void CompleteBody(TweenCore& c, bool withCallbacks) {
  if (TargetGone(c)) {
    KillCore(c, false);
    return;
  }
  Startup(c);
  // OnStart may have killed the tween or thrown.
  if (!c.alive) return;
  int last;
  if (c.loops >= 0) {
    last = std::max(0, c.loops - 1);
  } else {
    float t;
    Position(c, last, t);
  }
  c.elapsed = static_cast<double>(c.duration) * (last + 1);
  // With yoyo and an even number of loops this writes the start value, since the last loop runs
  // backwards.
  WriteAt(c, last, 1.0f);
  if (withCallbacks) {
    Call(c, "OnUpdate", c.onUpdate);
    if (!c.alive) return;
    // Makes up the steps not yet reported: completing a tween of 3 loops after its first calls
    // OnStepComplete twice more.
    while (c.completedLoops < last + 1) {
      ++c.completedLoops;
      Call(c, "OnStepComplete", c.onStepComplete);
      if (!c.alive) return;
    }
    Call(c, "OnComplete", c.onComplete);
    if (!c.alive) return;
  }
  c.completedLoops = last + 1;
  // OnKill is called here even when `withCallbacks` is false; that flag covers only OnUpdate,
  // OnStepComplete and OnComplete.
  KillCore(c, true);
}

// A Complete from the tween's own callbacks, while it completes, would start the completion over
// (and its callbacks with it) without end: it is ignored, so each callback runs once.
void CompleteCore(TweenCore& c, bool withCallbacks) {
  if (!c.alive || c.completing) return;
  c.completing = true;
  // The callbacks have guards of their own; this outer one catches what the getter, the setter or
  // the ease throws.
  Guarded(c, "completion", [&] { CompleteBody(c, withCallbacks); });
  c.completing = false;
}

void Advance(TweenCore& c, double dt) {
  if (TargetGone(c)) {
    KillCore(c, false);
    return;
  }
  if (c.delayElapsed < c.delay) {
    c.delayElapsed += dt;
    if (c.delayElapsed + kTimeEpsilon < c.delay) return;
    // The part of the step beyond the delay goes to the tween: a delay of 0.5 with 0.48 elapsed
    // and a step of 0.05 leaves 0.03 to play.
    dt = std::max(0.0, c.delayElapsed - c.delay);
    c.delayElapsed = c.delay;
  }
  Startup(c);
  if (!c.alive) return;
  c.elapsed += dt;
  // Endless tweens have negative loops and skip this. A duration of 0 completes on its first step
  // after the delay.
  if (c.loops >= 0 && c.elapsed + kTimeEpsilon >= static_cast<double>(c.duration) * c.loops) {
    CompleteCore(c, true);
    return;
  }
  int loop;
  float t;
  Position(c, loop, t);
  WriteAt(c, loop, t);
  Call(c, "OnUpdate", c.onUpdate);
  // One long step can pass several loops: a duration of 0.1 and a step of 0.35 end in loop 3, with
  // one value written and three OnStepComplete calls. A callback that kills the tween stops the
  // loop.
  while (c.alive && c.completedLoops < loop) {
    ++c.completedLoops;
    Call(c, "OnStepComplete", c.onStepComplete);
  }
}

template <class Pred, class Fn>
int ForEachMatching(Pred pred, Fn fn) {
  auto& m = M();
  int hits = 0;
  // Goes by index because a callback that makes a tween can move the vector's storage, which would
  // break iterators. Cores killed on the way stay in place and are skipped.
  std::size_t n = m.active.size();  // tweens made by callbacks are not reached
  for (std::size_t i = 0; i < n; ++i) {
    TweenCore* c = m.active[i];
    if (!c->alive || !pred(*c)) continue;
    ++hits;
    fn(*c);
  }
  return hits;
}

bool Finite(float v) { return std::isfinite(v); }

}  // namespace

// ---- Tween ----

TweenCore* Tween::Live() const { return (core_ && core_->alive && core_->gen == gen_) ? core_ : nullptr; }

// False as soon as the target or the linked object is gone, even before the next step kills the
// tween.
bool Tween::IsActive() const {
  TweenCore* c = Live();
  return c && !TargetGone(*c);
}

bool Tween::IsPlaying() const { return IsActive() && !core_->paused; }

Tween Tween::SetEase(Ease e) const {
  if (TweenCore* c = Live()) c->ease = e == Ease::Unset ? Tweens::defaultEaseType : e;
  return *this;
}

Tween Tween::SetEase(Ease e, float overshoot) const {
  if (TweenCore* c = Live()) {
    SetEase(e);
    c->overshoot = overshoot;
  }
  return *this;
}

// Amplitude and overshoot share one field, as ease::Evaluate takes them in one parameter.
Tween Tween::SetEase(Ease e, float amplitude, float period) const {
  if (TweenCore* c = Live()) {
    SetEase(e);
    c->overshoot = amplitude;
    c->period = period;
  }
  return *this;
}

Tween Tween::SetEase(EaseFunction fn) const {
  TweenCore* c = Live();
  if (!c) return *this;
  if (!fn) {
    Debug::LogError("Tween.SetEase: empty ease function; the ease is left as it was");
    return *this;
  }
  c->customEase = std::move(fn);
  c->ease = Ease::Custom;
  return *this;
}

Tween Tween::SetDelay(float seconds) const {
  if (TweenCore* c = Live()) {
    if (!Finite(seconds) || seconds < 0.0f) {
      Debug::LogError("Tween.SetDelay: the delay must be a finite number of seconds, not negative; using 0");
      seconds = 0.0f;
    }
    c->delay = seconds;
  }
  return *this;
}

Tween Tween::SetLoops(int loops, LoopType type) const {
  if (TweenCore* c = Live()) {
    if (loops == 0 || loops < -1) {
      Debug::LogError("Tween.SetLoops: loops must be -1 (endless) or at least 1; using 1");
      loops = 1;
    }
    c->loops = loops;
    c->loopType = type;
  }
  return *this;
}

Tween Tween::SetId(std::string_view id) const {
  if (TweenCore* c = Live()) c->id.assign(id);
  return *this;
}

// A plain address serves only as a key for the calls that look up tweens by target; its lifetime
// is not followed, so an object set earlier no longer ends this tween.
Tween Tween::SetTarget(const void* target) const {
  if (TweenCore* c = Live()) {
    c->target = target;
    c->hasTargetObject = false;
    c->targetObject = nullptr;
  }
  return *this;
}

Tween Tween::SetTarget(const Object* target) const {
  if (TweenCore* c = Live()) {
    // The address is the lookup key, while `targetObject` is what TargetGone watches.
    c->target = target;
    c->hasTargetObject = target != nullptr;
    c->targetObject = const_cast<Object*>(target);
  }
  return *this;
}

Tween Tween::SetLink(const GameObject* go) const {
  TweenCore* c = Live();
  if (!c) return *this;
  if (!go || go->IsDestroyed()) {
    // Linking to something already gone: the tween would die at its next step anyway.
    Debug::LogWarning("Tween.SetLink: the object is missing or destroyed; the tween is killed");
    KillCore(*c, false);
    return *this;
  }
  c->linked = true;
  c->link = const_cast<GameObject*>(static_cast<const GameObject*>(go));
  return *this;
}

Tween Tween::SetUpdate(bool independentUpdate) const {
  if (TweenCore* c = Live()) c->realTime = independentUpdate;
  return *this;
}

Tween Tween::SetTimeScale(float scale) const {
  if (TweenCore* c = Live()) {
    if (!Finite(scale) || scale < 0.0f) {
      Debug::LogError("Tween.SetTimeScale: the scale must be finite and not negative; it is left as it was");
      return *this;
    }
    c->timeScale = scale;
  }
  return *this;
}

Tween Tween::SetRelative(bool relative) const {
  if (TweenCore* c = Live()) {
    // Startup has already resolved the end by then, so the flag would no longer have an effect.
    if (c->started) Debug::LogWarning("Tween.SetRelative: the tween has already started; no change");
    else c->relative = relative;
  }
  return *this;
}

namespace {
bool CanStartFrom(const TweenCore& c) {
  if (c.shape == TweenShape::Punch || c.shape == TweenShape::Shake || c.blend == TweenBlend::AddLocal ||
      c.blend == TweenBlend::AddWorld || !c.getter) {
    Debug::LogWarning("Tween.From: this kind of tween has no value to start from; ignored");
    return false;
  }
  if (c.started || c.startFixed) {
    Debug::LogWarning("Tween.From: the tween has already started or has its start; ignored");
    return false;
  }
  return true;
}

// For rotations the amount is applied after the base, in the base's own frame, as Startup does.
glm::vec4 AddRelative(const TweenCore& c, const glm::vec4& base, const glm::vec4& amount) {
  return c.blend == TweenBlend::Slerp ? detail::PackQuat(detail::UnpackQuat(base) * detail::UnpackQuat(amount))
                                      : base + amount;
}

void FixStart(TweenCore& c, const glm::vec4& start) {
  c.start = start;
  // Keeps Startup from replacing this start with the getter's value. The write below shows the
  // start at once, so the target does not sit at its old value during a delay.
  c.startFixed = true;
  if (c.blend == TweenBlend::Lerp) c.change = c.end - c.start;
  Write(c, 0, 0.0f);
}
}  // namespace

Tween Tween::From() const {
  TweenCore* c = Live();
  if (!c || !CanStartFrom(*c)) return *this;
  // Swaps the ends: with a current value of 10 and an end of 3 the tween runs from 3 to 10. When
  // relative, 3 is an amount and it runs from 13 to 10.
  glm::vec4 current = c->getter();
  glm::vec4 from = c->relative ? AddRelative(*c, current, c->end) : c->end;
  c->relative = false;
  c->end = current;
  FixStart(*c, from);
  return *this;
}

Tween Tween::FromValue(const glm::vec4& start) const {
  TweenCore* c = Live();
  if (!c || !CanStartFrom(*c)) return *this;
  // A relative end counts from the current value, not from the given start: current 10, amount 5
  // and start 0 run from 0 to 15.
  if (c->relative) {
    c->end = AddRelative(*c, c->getter(), c->end);
    c->relative = false;
  }
  FixStart(*c, start);
  return *this;
}

Tween Tween::From(float start) const { return FromValue(detail::Pack(start)); }
Tween Tween::From(const glm::vec2& start) const { return FromValue(detail::Pack(start)); }
Tween Tween::From(const glm::vec3& start) const {
  TweenCore* c = Live();
  // A rotation tween stores quaternions, so three numbers are read as Euler angles here.
  if (c && c->blend == TweenBlend::Slerp) return FromValue(detail::PackQuat(EulerToQuat(start)));
  return FromValue(detail::Pack(start));
}
Tween Tween::From(const glm::vec4& start) const { return FromValue(start); }

Tween Tween::OnStart(std::function<void()> fn) const {
  if (TweenCore* c = Live()) c->onStart = std::move(fn);
  return *this;
}
Tween Tween::OnUpdate(std::function<void()> fn) const {
  if (TweenCore* c = Live()) c->onUpdate = std::move(fn);
  return *this;
}
Tween Tween::OnStepComplete(std::function<void()> fn) const {
  if (TweenCore* c = Live()) c->onStepComplete = std::move(fn);
  return *this;
}
Tween Tween::OnComplete(std::function<void()> fn) const {
  if (TweenCore* c = Live()) c->onComplete = std::move(fn);
  return *this;
}
Tween Tween::OnKill(std::function<void()> fn) const {
  if (TweenCore* c = Live()) c->onKill = std::move(fn);
  return *this;
}

void Tween::Kill(bool complete) const {
  TweenCore* c = Live();
  if (!c) return;
  // Completes without OnUpdate, OnStepComplete or OnComplete, though OnKill still runs.
  if (complete) CompleteCore(*c, false);
  else KillCore(*c, true);
}

void Tween::Complete(bool withCallbacks) const {
  if (TweenCore* c = Live()) CompleteCore(*c, withCallbacks);
}

void Tween::Pause() const {
  if (TweenCore* c = Live()) c->paused = true;
}
void Tween::Play() const {
  if (TweenCore* c = Live()) c->paused = false;
}

float Tween::Duration(bool includeLoops) const {
  TweenCore* c = Live();
  if (!c) return 0.0f;
  if (!includeLoops) return c->duration;
  // Endless tweens answer -1, as their total has no end.
  return c->loops < 0 ? -1.0f : c->duration * static_cast<float>(c->loops);
}
float Tween::Elapsed(bool includeLoops) const {
  TweenCore* c = Live();
  if (!c) return 0.0f;
  if (includeLoops || c->duration <= 0.0f) return static_cast<float>(c->elapsed);
  int loop;
  float t;
  Position(*c, loop, t);
  // The time inside the current loop: a duration of 2 with 5 elapsed gives 1. The delay is not
  // part of it.
  return t * c->duration;
}
float Tween::Delay() const { return Live() ? core_->delay : 0.0f; }
int Tween::Loops() const { return Live() ? core_->loops : 0; }
int Tween::CompletedLoops() const { return Live() ? core_->completedLoops : 0; }
float Tween::TimeScale() const { return Live() ? core_->timeScale : 0.0f; }
const void* Tween::Target() const { return Live() ? core_->target : nullptr; }
// The view points into the core's own string, so it must not be kept past a SetId or the end of
// the tween.
std::string_view Tween::Id() const { return Live() ? std::string_view(core_->id) : std::string_view(); }

// ---- Tweens ----

Tween Tweens::Make_(detail::TweenGetter getter, detail::TweenSetter setter, const glm::vec4& endValue, float duration,
                     TweenBlend blend) {
  EnsureStage();
  auto& m = M();
  if (!Finite(duration) || duration < 0.0f) {
    Debug::LogError("Tweens: the duration must be a finite number of seconds, not negative; using 0");
    duration = 0.0f;
  }
  TweenCore* c;
  if (!m.free.empty()) {
    c = m.free.back();
    m.free.pop_back();
  } else {
    m.cores.push_back(std::make_unique<TweenCore>());
    c = m.cores.back().get();
  }
  // Must come before the fields below are filled, since it resets the end, the duration and the
  // blend.
  ResetCore(*c);
  c->getter = std::move(getter);
  c->setter = std::move(setter);
  c->end = endValue;
  c->duration = duration;
  c->blend = blend;
  m.active.push_back(c);
  return Tween(c, c->gen);
}

int Tweens::Kill(const void* target, bool complete) {
  // A null target matches nothing; otherwise it would hit every tween that was given no target.
  // Empty ids are refused for the same reason.
  return ForEachMatching([&](const TweenCore& c) { return c.target == target && target != nullptr; },
                         [&](TweenCore& c) { Tween(&c, c.gen).Kill(complete); });
}

int Tweens::Kill(std::string_view id, bool complete) {
  return ForEachMatching([&](const TweenCore& c) { return !id.empty() && c.id == id; },
                         [&](TweenCore& c) { Tween(&c, c.gen).Kill(complete); });
}

int Tweens::KillAll(bool complete) {
  return ForEachMatching([](const TweenCore&) { return true; }, [&](TweenCore& c) { Tween(&c, c.gen).Kill(complete); });
}

int Tweens::Complete(const void* target, bool withCallbacks) {
  return ForEachMatching([&](const TweenCore& c) { return c.target == target && target != nullptr; },
                         [&](TweenCore& c) { CompleteCore(c, withCallbacks); });
}

int Tweens::Complete(std::string_view id, bool withCallbacks) {
  return ForEachMatching([&](const TweenCore& c) { return !id.empty() && c.id == id; },
                         [&](TweenCore& c) { CompleteCore(c, withCallbacks); });
}

int Tweens::CompleteAll(bool withCallbacks) {
  return ForEachMatching([](const TweenCore&) { return true; }, [&](TweenCore& c) { CompleteCore(c, withCallbacks); });
}

int Tweens::Pause(const void* target) {
  // The count includes tweens that were paused already.
  return ForEachMatching([&](const TweenCore& c) { return c.target == target && target != nullptr; },
                         [](TweenCore& c) { c.paused = true; });
}

int Tweens::Play(const void* target) {
  return ForEachMatching([&](const TweenCore& c) { return c.target == target && target != nullptr; },
                         [](TweenCore& c) { c.paused = false; });
}

void Tweens::Clear() {
  // No callback runs, so the list cannot change during this loop. The dead cores stay in it until
  // the next Compact.
  for (TweenCore* c : M().active) KillCore(*c, false);
}

bool Tweens::IsTweening(const void* target) {
  if (!target) return false;
  for (TweenCore* c : M().active)
    if (c->alive && c->target == target && !TargetGone(*c)) return true;
  return false;
}

bool Tweens::IsTweening(std::string_view id) {
  if (id.empty()) return false;
  for (TweenCore* c : M().active)
    if (c->alive && c->id == id && !TargetGone(*c)) return true;
  return false;
}

int Tweens::TotalActiveTweens() {
  return static_cast<int>(
      std::count_if(M().active.begin(), M().active.end(), [](TweenCore* c) { return c->alive && !TargetGone(*c); }));
}

int Tweens::TotalPlayingTweens() {
  return static_cast<int>(std::count_if(M().active.begin(), M().active.end(),
                                        [](TweenCore* c) { return c->alive && !c->paused && !TargetGone(*c); }));
}

void Tweens::Update_() {
  auto& m = M();
  // A callback that gets back here must not start a second pass, whose Compact would shift the
  // list under the running loop.
  if (m.updating) return;
  m.updating = true;
  const int frame = Time::frameCount;
  const double game = static_cast<double>(Time::deltaTime) * timeScale;
  const double real = static_cast<double>(Time::unscaledDeltaTime) * timeScale;
  const std::size_t n = m.active.size();  // tweens made during the pass start next frame
  for (std::size_t i = 0; i < n; ++i) {
    TweenCore* c = m.active[i];
    // A tween made earlier in this same frame waits too, so it is not charged with a frame time
    // that began before it existed.
    if (!c->alive || c->paused || c->createdFrame >= frame) continue;
    Guarded(*c, "update", [&] { Advance(*c, (c->realTime ? real : game) * c->timeScale); });
  }
  m.updating = false;
  // Only after the loop: it moves entries and clears functions that might still be running during
  // the pass.
  Compact();
}

void Tweens::Reset_() {
  auto& m = M();
  for (TweenCore* c : m.active) KillCore(*c, false);
  Compact();
  // Shakes take their seeds in order of creation, so after a reset the same sequence of tweens
  // shakes the same way again.
  m.nextSeed = 0;
  timeScale = 1.0f;
  defaultEaseType = Ease::OutQuad;
}

}  // namespace engine
