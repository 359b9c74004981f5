#pragma once
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/routine/Routine.h"

namespace engine {

class GameObject;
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
  unsigned char throws_ = 0;      // callbacks that threw
};

}  // namespace engine

// The look-up templates above are defined with GameObject; bring them in wherever components are
// (Transform.h, which GameObject.h needs whole, brings it in at its own end).
#ifndef SHELFSORT_TRANSFORM_H_OPENING
#include "engine/core/GameObject.h"  // IWYU pragma: export
#endif
