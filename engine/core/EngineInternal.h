#pragma once
// Engine internals shared by the files of engine/core (and the engine's own services): not for game
// code, which goes through GameObject, Component and Engine.
#include <exception>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/StackTrace.h"

namespace engine {

class EngineState {
 public:
  static void Register(GameObject* go);
  static void Register(Component* c);
  static void QueueStart(Component* c);
  static void Activate(Component* c);    // Awake (once) and OnEnable, as the object becomes active
  static void Deactivate(Component* c);  // OnDisable
  static void DestroyNow(GameObject* go);
  static void DestroyNow(Component* c);
  static void ScheduleDestroy(Object* o, float delay);
  static void SendFocus(bool focus);
  static void SendPause(bool paused);
  static const std::vector<Component*>& Components();
  static const std::vector<GameObject*>& Objects();
  static void RunStarts();
  static void RunUpdates();
  static void RunLateUpdates();
  static void ReleaseDestroyed();
  static void DestroyAll();

  // True while an object (or one above it) is being torn down or once it is destroyed: it takes no
  // new children, components or routines.
  static bool Refuses(const GameObject* go) { return go->IsDestroyed() || go->tearingDown_; }
  static bool Refuses(const Component* c) {
    return c->IsDestroyed() || c->tearingDown_ || !c->gameObject_ || Refuses(c->gameObject_);
  }
  // A callback that threw: logged with the component and its object named; a second throw from the
  // same component disables it.
  static void OnCallbackThrew(Component* c, const char* callback, const char* what, const StackTrace& trace);
};

// A copy of a list taken before running callbacks over it (which may change the list), held on a
// kept stack instead of a vector of its own: passes that nest (a callback activating or destroying
// something else) stack their copies above it and take them off before it goes on.
template <class T>
class ScratchCopy {
 public:
  template <class Range>
  ScratchCopy(std::vector<T>& stack, const Range& from) : ScratchCopy(stack) {
    stack_.insert(stack_.end(), from.begin(), from.end());
    size_ = stack_.size() - base_;
  }
  // An empty copy, filled with Add before any callback runs.
  explicit ScratchCopy(std::vector<T>& stack) : stack_(stack), base_(stack.size()) {
    if (stack_.capacity() < kRoom) stack_.reserve(kRoom);  // past what a frame's passes usually stack
  }
  ~ScratchCopy() { stack_.resize(base_); }
  ScratchCopy(const ScratchCopy&) = delete;
  ScratchCopy& operator=(const ScratchCopy&) = delete;

  void Add(T v) {
    stack_.push_back(v);
    ++size_;
  }
  std::size_t size() const { return size_; }
  // By value and by index: the stack may grow (and move) while a callback runs.
  T operator[](std::size_t i) const { return stack_[base_ + i]; }

 private:
  static constexpr std::size_t kRoom = 256;
  std::vector<T>& stack_;
  std::size_t base_;
  std::size_t size_ = 0;
};

// Runs one lifecycle callback of a component; an exception stops there, never the frame.
template <class F>
void CallGuarded(Component* c, const char* callback, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    EngineState::OnCallbackThrew(c, callback, e.what(), StackTrace::OfException(&e));
  } catch (...) {
    EngineState::OnCallbackThrew(c, callback, "unknown exception", StackTrace::Capture());
  }
}

}  // namespace engine
