#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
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
  // Calls visit(T*) for each component GetComponentsInChildren would list, in its order, with no
  // list made. `visit` must not change the hierarchy.
  template <class T, class Visit>
  void ForEachComponentInChildren(Visit&& visit, bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;

  const std::vector<Component*>& Components_() const { return componentList_; }
  // For pools that hand an object out again as a new one: the handles of this object, its
  // components and its descendants (and theirs) made so far read empty from here on, as if the
  // tree had been destroyed; the objects live on.
  void ReissueHandles_();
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

  // Walks go and its descendants depth first, visit(T*) for each component of type T, until visit
  // answers false; answers false then.
  template <class T, class Visit>
  static bool Walk(const GameObject* go, bool includeInactive, Visit& visit);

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

template <class T, class Visit>
bool GameObject::Walk(const GameObject* go, bool includeInactive, Visit& visit) {
  if (go->IsDestroyed()) return true;
  if (!includeInactive && !go->activeSelf_) return true;
  for (Component* c : go->componentList_) {
    if (c->IsDestroyed()) continue;
    if (auto* t = dynamic_cast<T*>(c))
      if (!visit(t)) return false;
  }
  for (Transform* child : go->transform_->Children_())
    if (!Walk<T>(child->gameObject(), includeInactive, visit)) return false;
  return true;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  T* found = nullptr;
  auto first = [&](T* t) {
    found = t;
    return false;
  };
  Walk<T>(this, includeInactive, first);
  return found;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy()) return out;
  auto add = [&](T* t) {
    out.push_back(t);
    return true;
  };
  Walk<T>(this, includeInactive, add);
  return out;
}

template <class T, class Visit>
void GameObject::ForEachComponentInChildren(Visit&& visit, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return;
  auto all = [&](T* t) {
    visit(t);
    return true;
  };
  Walk<T>(this, includeInactive, all);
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
template <class T, class Visit>
void Component::ForEachComponentInChildren(Visit&& visit, bool includeInactive) const {
  gameObject_->ForEachComponentInChildren<T>(std::forward<Visit>(visit), includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
  return gameObject_->GetComponentInParent<T>();
}

}  // namespace engine
