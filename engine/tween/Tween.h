#pragma once
// Tweens: a value animated from its current state to an end over a duration, advanced by the engine's
// tween stage once per frame.
//
//   engine::LocalMoveTo(item, glm::vec3(0), 0.4f).SetEase(engine::Ease::OutBack).SetLink(item->gameObject());
//   engine::Tweens::To([&] { return money; }, [&](float v) { money = v; }, 250.0f, 1.5f).SetId("MoneyAnimation");
//
// Timing: a tween created at time T reaches its end in the tween stage of the first frame whose clock
// (game or real time, times its own time scale) has moved delay + duration past T. Its start value is
// read when it starts (after the delay), except for "from" tweens, which set it at once.
//
// A Tween is a small handle: it goes stale once the tween is killed or has completed, and every call
// on a stale handle does nothing. Nothing is allocated per frame for a running tween.
#include <concepts>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Ref.h"
#include "engine/tween/Ease.h"

namespace engine {

class GameObject;

enum class LoopType {
  Restart,      // each loop starts again from the start value
  Yoyo,         // every other loop runs backwards
  Incremental,  // each loop starts where the last one ended
};

enum class RotateMode {
  Fast,           // the shortest way, never more than half a turn
  FastBeyond360,  // Euler angles interpolated as given, so 360 on an axis is a whole turn
  WorldAxisAdd,   // the given Euler angles are added about the world axes
  LocalAxisAdd,   // the given Euler angles are added about the object's own axes
};

// The value types a tween can drive through a getter and a setter (glm::vec4 doubles as a colour).
template <class T>
concept TweenValue = std::same_as<T, float> || std::same_as<T, glm::vec2> || std::same_as<T, glm::vec3> ||
                     std::same_as<T, glm::vec4>;

namespace detail {
struct TweenCore;

// How the animated offset combines with the start value.
enum class TweenBlend : std::uint8_t {
  Lerp,      // start + offset (every vector value, Euler angles beyond 360)
  Slerp,     // quaternions packed (x, y, z, w): the shortest rotation from start to end
  AddLocal,  // start quaternion, then the offset's Euler rotation about the local axes
  AddWorld,  // the offset's Euler rotation about the world axes, then the start quaternion
};

// The path the offset takes over the normalised, eased time.
enum class TweenShape : std::uint8_t { Plain, Jump, Punch, Shake };

inline glm::vec4 Pack(float v) { return {v, 0.0f, 0.0f, 0.0f}; }
inline glm::vec4 Pack(const glm::vec2& v) { return {v, 0.0f, 0.0f}; }
inline glm::vec4 Pack(const glm::vec3& v) { return {v, 0.0f}; }
inline glm::vec4 Pack(const glm::vec4& v) { return v; }
template <class T>
T Unpack(const glm::vec4& v) {
  if constexpr (std::same_as<T, float>) return v.x;
  else if constexpr (std::same_as<T, glm::vec2>) return {v.x, v.y};
  else if constexpr (std::same_as<T, glm::vec3>) return {v.x, v.y, v.z};
  else return v;
}
inline glm::vec4 PackQuat(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat UnpackQuat(const glm::vec4& v) { return glm::quat(v.w, v.x, v.y, v.z); }

using TweenGetter = std::function<glm::vec4()>;
using TweenSetter = std::function<void(const glm::vec4&)>;
}  // namespace detail

class Tween {
 public:
  Tween() = default;

  // Running or waiting: not killed, not completed (and its linked object, if any, alive).
  bool IsActive() const;
  bool IsPlaying() const;  // active and not paused

  // ---- options (chainable; they may be changed while the tween runs) ----
  Tween SetEase(Ease ease) const;
  Tween SetEase(Ease ease, float overshoot) const;  // back overshoot, or elastic amplitude
  Tween SetEase(Ease ease, float amplitude, float period) const;
  Tween SetEase(EaseFunction ease) const;
  // Any curve with Evaluate(time) -> value, such as an animation curve; it is copied.
  template <class Curve>
    requires requires(const Curve& c) {
      { c.Evaluate(0.0f) } -> std::convertible_to<float>;
    }
  Tween SetEase(const Curve& curve) const {
    return SetEase(EaseFunction([curve](float t) { return static_cast<float>(curve.Evaluate(t)); }));
  }
  Tween SetDelay(float seconds) const;
  Tween SetLoops(int loops, LoopType type = LoopType::Restart) const;  // -1: forever
  Tween SetId(std::string_view id) const;
  // What Tweens::Kill(target) and Complete(target) match. An engine object as target also ends
  // the tween, silently, once that object is destroyed.
  Tween SetTarget(const void* target) const;
  Tween SetTarget(const Object* target) const;
  // The tween is killed, without callbacks, when this object is destroyed.
  Tween SetLink(const GameObject* gameObject) const;
  // true: the tween runs on real time, so it ignores Time::timeScale.
  Tween SetUpdate(bool independentUpdate) const;
  Tween SetTimeScale(float scale) const;
  // The end value counts from the start value (end = start + given).
  Tween SetRelative(bool relative = true) const;
  // The given end becomes the start: the value jumps there at once and animates back to where it was.
  Tween From() const;
  // Jumps to `start` at once and animates to the end value.
  Tween From(float start) const;
  Tween From(const glm::vec2& start) const;
  Tween From(const glm::vec3& start) const;  // Euler angles for rotation tweens
  Tween From(const glm::vec4& start) const;

  Tween OnStart(std::function<void()> fn) const;         // once, when the delay is over
  Tween OnUpdate(std::function<void()> fn) const;        // after every step
  Tween OnStepComplete(std::function<void()> fn) const;  // at the end of every loop
  Tween OnComplete(std::function<void()> fn) const;      // at the natural end (or a complete with callbacks)
  Tween OnKill(std::function<void()> fn) const;          // whenever it dies, except by Clear

  // ---- controls ----
  // Stops the tween where it is; with `complete`, it first jumps to its end (no callbacks but OnKill).
  void Kill(bool complete = false) const;
  // Jumps to the end of the last loop (of the current one for endless loops) and ends the tween.
  // OnUpdate, OnStepComplete and OnComplete run only with `withCallbacks`; OnKill runs either way.
  void Complete(bool withCallbacks = false) const;
  void Pause() const;
  void Play() const;

  // ---- queries (0 on a stale handle) ----
  float Duration(bool includeLoops = true) const;  // -1 for endless loops with includeLoops
  float Elapsed(bool includeLoops = true) const;
  float Delay() const;
  int Loops() const;
  int CompletedLoops() const;
  float TimeScale() const;
  const void* Target() const;
  std::string_view Id() const;

  // co_await tween.WaitForCompletion(); ends once the tween has completed or was killed.
  struct CompletionWait;
  CompletionWait WaitForCompletion() const;

  bool operator==(const Tween& o) const { return core_ == o.core_ && gen_ == o.gen_; }

 private:
  friend class Tweens;
  Tween(detail::TweenCore* core, std::uint32_t gen) : core_(core), gen_(gen) {}
  detail::TweenCore* Live() const;
  Tween FromValue(const glm::vec4& start) const;

  detail::TweenCore* core_ = nullptr;
  std::uint32_t gen_ = 0;
};

struct Tween::CompletionWait {
  Tween tween;
  bool keepWaiting() const { return tween.IsActive(); }
};
inline Tween::CompletionWait Tween::WaitForCompletion() const { return {*this}; }

// The tween manager: creation of generic tweens, and controls over every tween.
class Tweens {
 public:
  static inline Ease defaultEaseType = Ease::OutQuad;
  static inline float timeScale = 1.0f;  // multiplies every tween, game time or real time

  // A value of any TweenValue type, read through `getter` when the tween starts and written through
  // `setter` every step.
  template <TweenValue T, class Getter, class Setter>
    requires std::invocable<Getter&> && std::invocable<Setter&, T>
  static Tween To(Getter getter, Setter setter, T endValue, float duration) {
    return Make_(
        [g = std::move(getter)]() mutable { return detail::Pack(static_cast<T>(g())); },
        [s = std::move(setter)](const glm::vec4& v) mutable { s(detail::Unpack<T>(v)); }, detail::Pack(endValue),
        duration);
  }

  // Any other arithmetic end value (an int, a double) tweens a float.
  template <class Getter, class Setter, class E>
    requires std::is_arithmetic_v<E> && (!std::same_as<E, float>) && std::invocable<Setter&, float>
  static Tween To(Getter getter, Setter setter, E endValue, float duration) {
    return To(std::move(getter), std::move(setter), static_cast<float>(endValue), duration);
  }

  // How many tweens each control reached. Kill and Complete act as Tween::Kill and Tween::Complete
  // on every tween of the target or id; tweens that those calls' callbacks start are not reached.
  static int Kill(const void* target, bool complete = false);
  static int Kill(std::string_view id, bool complete = false);
  static int Kill(const char* id, bool complete = false) { return Kill(std::string_view(id), complete); }
  static int KillAll(bool complete = false);
  static int Complete(const void* target, bool withCallbacks = false);
  static int Complete(std::string_view id, bool withCallbacks = false);
  static int Complete(const char* id, bool withCallbacks = false) { return Complete(std::string_view(id), withCallbacks); }
  static int CompleteAll(bool withCallbacks = false);
  static int Pause(const void* target);
  static int Play(const void* target);
  // Every tween dies at once, without any callback.
  static void Clear();

  static bool IsTweening(const void* target);
  static bool IsTweening(std::string_view id);
  static bool IsTweening(const char* id) { return IsTweening(std::string_view(id)); }
  static int TotalActiveTweens();
  static int TotalPlayingTweens();

  // ---- for the shortcuts in TweenShortcuts.h and wrappers elsewhere in the engine ----
  static Tween Make_(detail::TweenGetter getter, detail::TweenSetter setter, const glm::vec4& endValue, float duration,
                     detail::TweenBlend blend = detail::TweenBlend::Lerp);
  static detail::TweenCore* Core_(const Tween& t) { return t.Live(); }
  // The tween stage of the frame.
  static void Update_();
  static void Reset_();
};

namespace detail {
// One tween's state. Cores are pooled and never freed, so a stale handle can always be checked.
struct TweenCore {
  std::uint32_t gen = 1;
  bool alive = false;
  bool started = false;    // start value taken
  bool startFixed = false;  // set by From: the start is not read again
  bool paused = false;
  bool realTime = false;
  bool relative = false;
  bool linked = false;
  bool hasTargetObject = false;
  bool completing = false;  // inside its own completion: a nested Complete is ignored
  TweenBlend blend = TweenBlend::Lerp;
  TweenShape shape = TweenShape::Plain;
  LoopType loopType = LoopType::Restart;
  Ease ease = Ease::OutQuad;
  int createdFrame = 0;
  int loops = 1;
  int completedLoops = 0;
  float duration = 0.0f;
  float delay = 0.0f;
  float timeScale = 1.0f;
  float overshoot = ease::kDefaultOvershoot;
  float period = ease::kDefaultPeriod;
  double delayElapsed = 0.0;
  double elapsed = 0.0;  // after the delay, across loops

  glm::vec4 start{0.0f}, end{0.0f}, change{0.0f};
  // Jump: power (y) and count; punch and shake: the strength per axis, oscillations, elasticity or
  // randomness, fade-out, seed.
  glm::vec3 strength{0.0f};
  float jumpPower = 0.0f;
  int count = 1;
  float elasticity = 1.0f;
  float randomness = 90.0f;
  bool fadeOut = true;
  std::uint32_t seed = 0;

  TweenGetter getter;
  TweenSetter setter;
  EaseFunction customEase;
  std::string id;
  const void* target = nullptr;
  Ref<Object> targetObject;
  Ref<Object> link;
  std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;
};
}  // namespace detail

}  // namespace engine
