#pragma once
// Routines: C++20 coroutines run by the engine, one step per frame at most, in start order.
//
//   engine::Routine Blink(Light* l) { while (true) { l->Toggle(); co_await engine::WaitForSeconds(0.5f); } }
//   auto handle = StartCoroutine(Blink(light));
//
// StartCoroutine runs the body at once up to its first co_await. A wait never ends in the frame it
// began (except WaitForEndOfFrame, which ends at the end of that frame). Awaiting another routine
// starts it at once and resumes the waiter as soon as it ends.
//
// With g++ 12, a lambda written inside the co_await expression (co_await WaitUntil([s] {...})) has
// its captures destroyed twice when they own memory: name the lambda first, then await on it.
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "engine/core/BlockPool.h"
#include "engine/core/Object.h"
#include "engine/routine/CoroutineSupport.h"

namespace engine {

class Component;
class Routine;

// Game-time wait (Time::time) and real-time wait (Time::realtimeSinceStartup).
struct WaitForSeconds {
  explicit WaitForSeconds(float s) : seconds(s) {}
  float seconds;
};
struct WaitForSecondsRealtime {
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
  float seconds;
};
struct WaitUntil {
  explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
  std::function<bool()> predicate;
};
struct WaitWhile {
  explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
  std::function<bool()> predicate;
};
struct WaitForEndOfFrame {};
struct NextFrameWait {};
inline NextFrameWait NextFrame() { return {}; }

// Any object whose keepWaiting() answers whether the routine must go on waiting. One that also has
// OnWaitAbandoned() is told when its routine stops before the wait ended (so a pooled wait can go
// back to its pool).
template <class T>
concept KeepWaitingObject = requires(T& t) {
  { t.keepWaiting() } -> std::convertible_to<bool>;
};
template <class T>
concept AbandonableWait = requires(T& t) { t.OnWaitAbandoned(); };

namespace detail {

enum class WaitKind : std::uint8_t { None, NextFrame, Seconds, Realtime, Until, While, EndOfFrame, Custom, Other };

struct RoutineState;

struct WaitSpec {
  WaitKind kind = WaitKind::None;
  int frame = 0;        // frame in which the wait began
  double until = 0;     // Seconds and Realtime
  std::function<bool()> predicate;
  void* object = nullptr;
  bool (*keep)(void*) = nullptr;
  void (*abandon)(void*) = nullptr;
  std::shared_ptr<RoutineState> other;
};

struct PromiseBase;

struct RoutineState {
  RoutineState() = default;
  RoutineState(const RoutineState&) = delete;
  RoutineState& operator=(const RoutineState&) = delete;
  ~RoutineState() {
    if (ownerBlock && --ownerBlock->refs == 0) delete ownerBlock;
  }
  void SetOwner(Component* c, RefBlock* block) {
    owner = c;
    ownerBlock = block;
    if (ownerBlock) ++ownerBlock->refs;
  }
  // The owner's memory may be gone; its block outlives it and says so.
  bool OwnerGone() const { return ownerBlock && !ownerBlock->object; }

  coro::coroutine_handle<> handle;
  PromiseBase* promise = nullptr;
  Component* owner = nullptr;  // identity only; null for routines the engine runs on its own
  RefBlock* ownerBlock = nullptr;
  WaitSpec wait;
  std::shared_ptr<RoutineState> nested;  // the routine this one started by awaiting it
  bool running = false;  // inside resume() or a wait's test
  bool done = false;     // ended or stopped
  bool stopRequested = false;
  std::uint64_t seq = 0;
  std::weak_ptr<RoutineState> self;
};

struct PromiseBase {
  RoutineState* state = nullptr;
};

// Awaiter that records the wait in the routine's state and suspends.
struct SuspendAwaiter {
  bool await_ready() const noexcept { return false; }
  void await_suspend(coro::coroutine_handle<>) const noexcept {}
  void await_resume() const noexcept {}
};

}  // namespace detail

// Handle of a started routine. Empty when the routine could not start.
class Coroutine {
 public:
  Coroutine() = default;
  explicit Coroutine(std::shared_ptr<detail::RoutineState> s) : state_(std::move(s)) {}
  bool IsRunning() const { return state_ && !state_->done; }
  explicit operator bool() const { return state_ != nullptr; }
  const std::shared_ptr<detail::RoutineState>& State_() const { return state_; }
  bool operator==(const Coroutine& o) const { return state_ == o.state_; }

 private:
  std::shared_ptr<detail::RoutineState> state_;
};

class Routine {
 public:
  struct promise_type : detail::PromiseBase {
    // Routine frames come from kept blocks: the game starts routines every frame.
    static void* operator new(std::size_t size) { return BlockPool::Allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { BlockPool::Free(p, size); }

    Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    detail::SuspendAwaiter await_transform(NextFrameWait);
    detail::SuspendAwaiter await_transform(WaitForSeconds w);
    detail::SuspendAwaiter await_transform(WaitForSecondsRealtime w);
    detail::SuspendAwaiter await_transform(WaitUntil w);
    detail::SuspendAwaiter await_transform(WaitWhile w);
    detail::SuspendAwaiter await_transform(WaitForEndOfFrame);
    struct MaybeSuspend {
      bool ready;
      bool await_ready() const noexcept { return ready; }
      void await_suspend(coro::coroutine_handle<>) const noexcept {}
      void await_resume() const noexcept {}
    };
    MaybeSuspend await_transform(const Coroutine& other);
    MaybeSuspend await_transform(Routine&& nested);
    template <KeepWaitingObject T>
    detail::SuspendAwaiter await_transform(T& object) {
      return AwaitCustom(&object, &Keep<T>, AbandonOf<T>());
    }
    template <KeepWaitingObject T>
    detail::SuspendAwaiter await_transform(T* object) {
      return AwaitCustom(object, &Keep<T>, AbandonOf<T>());
    }
    // Temporaries live until the routine resumes, so waiting on one by address is safe.
    template <KeepWaitingObject T>
      requires(!std::is_lvalue_reference_v<T>)
    detail::SuspendAwaiter await_transform(T&& object) {
      return AwaitCustom(&object, &Keep<T>, AbandonOf<T>());
    }

   private:
    template <class T>
    static bool Keep(void* p) {
      return static_cast<T*>(p)->keepWaiting();
    }
    template <class T>
    static void (*AbandonOf())(void*) {
      if constexpr (AbandonableWait<T>) return [](void* p) { static_cast<T*>(p)->OnWaitAbandoned(); };
      else return nullptr;
    }
    detail::SuspendAwaiter AwaitCustom(void* object, bool (*keep)(void*), void (*abandon)(void*));
    detail::SuspendAwaiter Begin(detail::WaitKind kind);
  };

  Routine() = default;
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, nullptr)) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, nullptr);
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  coro::coroutine_handle<promise_type> Release_() { return std::exchange(handle_, nullptr); }
  explicit operator bool() const { return static_cast<bool>(handle_); }

 private:
  explicit Routine(coro::coroutine_handle<promise_type> h) : handle_(h) {}
  coro::coroutine_handle<promise_type> handle_;
};

// The scheduler the engine drives; components use Component::StartCoroutine.
class Routines {
 public:
  // Starts a routine owned by `owner` (null: owned by no component) and runs it to its first wait.
  static Coroutine Start(Routine routine, Component* owner);
  static void Stop(const Coroutine& handle);
  static void StopAllOf(const Component* owner);
  static void StopAll();
  // While a hold lives, the routines that waited for a stopped one are resumed only when the
  // outermost hold ends (those stopped meanwhile not at all): a destroy stops a whole tree's
  // routines before any routine outside it runs on.
  class HoldResumes {
   public:
    HoldResumes();
    ~HoldResumes();
    HoldResumes(const HoldResumes&) = delete;
    HoldResumes& operator=(const HoldResumes&) = delete;
  };
  // Frame stages.
  static void RunFrame();
  static void RunEndOfFrame();
  static std::size_t Count();

 private:
  static Coroutine Launch(const std::shared_ptr<detail::RoutineState>& s,
                          coro::coroutine_handle<Routine::promise_type> h);
  static void Resume(const std::shared_ptr<detail::RoutineState>& s);
  static void Finish(const std::shared_ptr<detail::RoutineState>& s);
  static bool Due(detail::RoutineState& s, bool endOfFrame);
  static bool WaitsUntested(const detail::RoutineState& s);
  static void Compact();
  friend struct Routine::promise_type;
};

}  // namespace engine
