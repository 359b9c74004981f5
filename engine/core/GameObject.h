#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

// A scene object: a name, a layer, a tag, an active flag, a transform and components. The engine owns
// every object; code holds raw pointers while it runs and engine::Ref across frames.
//
// Builders that set authored fields create the object inactive, add and fill the components, then
// activate it, so that Awake and OnEnable see the authored values (as a loaded scene would).
class GameObject : public Object {
 public:
  std::string name;
  int layer = 0;
  std::string tag = "Untagged";

  static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr, bool active = true);
  // An object whose transform is of a derived type (for example a UI rectangle).
  template <class TTransform>
  static GameObject* CreateWith(std::string name, Transform* parent = nullptr, bool active = true);
  // The first active object with that name, in creation order.
  static GameObject* Find(std::string_view name);
  static GameObject* FindWithTag(std::string_view tag);

  const std::string& GetName() const override { return name; }
  Transform* transform() const { return transform_; }
  Scene* scene() const { return scene_; }
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool value);
  bool CompareTag(std::string_view t) const { return tag == t; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args);
  // Adds a component and lets `init` fill its authored fields before Awake and OnEnable run.
  template <class T, class Init>
  T* AddComponentWith(Init&& init);

  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;

  const std::vector<Component*>& Components_() const { return componentList_; }
  // Engine internals: run OnEnable/OnDisable below this object after its hierarchy activity changed.
  void PropagateActivation_(bool active);
  void SetSceneRecursive_(Scene* scene);

 private:
  friend class EngineState;
  friend class SceneManager;
  friend void Destroy(Object*, float);
  friend void DontDestroyOnLoad(Object*);
  GameObject() = default;
  void Attach(Component* c, const std::function<void(Component*)>& init);
  void InitTransform(Transform* t, Transform* parent, bool active);

  template <class T>
  static void Collect(const GameObject* go, bool includeInactive, bool firstOnly, std::vector<T*>& out);

  Transform* transform_ = nullptr;
  Scene* scene_ = nullptr;
  bool activeSelf_ = true;
  bool tearingDown_ = false;  // its tree is being destroyed (callbacks running)
  std::vector<std::unique_ptr<Component>> components_;
  std::vector<Component*> componentList_;
};

void DontDestroyOnLoad(Object* object);

// ---- templates ----

template <class TTransform>
GameObject* GameObject::CreateWith(std::string objectName, Transform* parent, bool active) {
  static_assert(std::is_base_of_v<Transform, TTransform>);
  auto* go = Create(std::move(objectName), nullptr, false);
  // Swap the plain transform for the derived one before anything sees it.
  auto* t = new TTransform();
  go->InitTransform(t, parent, active);
  return go;
}

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>);
  T* c = new T(std::forward<Args>(args)...);
  c->updates_ = detail::DeclaresUpdate<T>::value;
  c->lateUpdates_ = detail::DeclaresLateUpdate<T>::value;
  Attach(c, {});
  return c;
}

template <class T, class Init>
T* GameObject::AddComponentWith(Init&& init) {
  static_assert(std::is_base_of_v<Component, T>);
  T* c = new T();
  c->updates_ = detail::DeclaresUpdate<T>::value;
  c->lateUpdates_ = detail::DeclaresLateUpdate<T>::value;
  Attach(c, [&](Component* base) { init(*static_cast<T*>(base)); });
  return c;
}

template <class T>
T* GameObject::GetComponent() const {
  for (Component* c : componentList_)
    if (!c->IsDestroyed())
      if (auto* t = dynamic_cast<T*>(c)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (Component* c : componentList_)
    if (!c->IsDestroyed())
      if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
  return out;
}

template <class T>
void GameObject::Collect(const GameObject* go, bool includeInactive, bool firstOnly, std::vector<T*>& out) {
  if (go->IsDestroyed()) return;
  if (!includeInactive && !go->activeSelf_) return;
  for (Component* c : go->componentList_) {
    if (c->IsDestroyed()) continue;
    if (auto* t = dynamic_cast<T*>(c)) {
      out.push_back(t);
      if (firstOnly) return;
    }
  }
  for (Transform* child : go->transform_->Children_()) {
    Collect(child->gameObject(), includeInactive, firstOnly, out);
    if (firstOnly && !out.empty()) return;
  }
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  std::vector<T*> out;
  Collect(this, includeInactive, true, out);
  return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy()) return out;
  Collect(this, includeInactive, false, out);
  return out;
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
  for (const Transform* t = transform_; t; t = t->parent()) {
    GameObject* go = t->gameObject();
    if (!includeInactive && !go->activeInHierarchy()) continue;
    if (auto* c = go->GetComponent<T>()) return c;
  }
  return nullptr;
}

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
  return gameObject_->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
  return gameObject_->GetComponentInParent<T>();
}

}  // namespace engine
