#pragma once
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"
#include "engine/routine/Routine.h"

namespace engine {

class GameObject;
class Component;

namespace detail {
// Whether T, or a class between it and Component, declares the callback: &T::Update names the
// class that declares it. Unknown (private, ambiguous) counts as declared.
template <class T, class = void>
struct DeclaresUpdate : std::true_type {};
template <class T>
struct DeclaresUpdate<T, std::void_t<decltype(&T::Update)>>
    : std::bool_constant<!std::is_same_v<decltype(&T::Update), void (Component::*)()>> {};
template <class T, class = void>
struct DeclaresLateUpdate : std::true_type {};
template <class T>
struct DeclaresLateUpdate<T, std::void_t<decltype(&T::LateUpdate)>>
    : std::bool_constant<!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>> {};
}  // namespace detail

class Transform;
class Collider;

// Base of every component. Lifecycle (the engine calls these): Awake, then OnEnable, when the
// component first finds itself on an active object; Start once, in the next frame, before its first
// Update; Update and LateUpdate every frame while enabled on an active object; OnDisable when it or
// its object stops being active; OnDestroy when destroyed; OnApplicationFocus on focus changes.
class Component : public Object {
 public:
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  const std::string& GetName() const override;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  bool isActiveAndEnabled() const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T, class Visit>
  void ForEachComponentInChildren(Visit&& visit, bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  Coroutine StartCoroutine(Routine routine);
  void StopCoroutine(const Coroutine& handle);
  void StopAllCoroutines();

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationFocus(bool /*hasFocus*/) {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  // Physics: an active trigger started to overlap another collider (reported to both objects).
  virtual void OnTriggerEnter(Collider* /*other*/) {}
  virtual void OnTriggerExit(Collider* /*other*/) {}

 protected:
  Component() = default;

 private:
  friend class GameObject;
  friend class EngineState;
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
  bool startQueued_ = false;
  bool tearingDown_ = false;      // inside its own destruction (OnDisable, OnDestroy)
  // Its class declares an Update / LateUpdate of its own (see GameObject::AddComponent): the frame
  // calls only those, the base ones do nothing.
  bool updates_ = true;
  bool lateUpdates_ = true;
  unsigned char throws_ = 0;      // callbacks that threw
};

}  // namespace engine

// The look-up templates above are defined with GameObject; bring them in wherever components are
// (Transform.h, which GameObject.h needs whole, brings it in at its own end).
#ifndef SHELFSORT_TRANSFORM_H_OPENING
#include "engine/core/GameObject.h"  // IWYU pragma: export
#endif
