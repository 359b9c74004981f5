#pragma once
// Templates are builders: a named function that creates an object tree under a parent (null: the
// scene root) and returns its root. Content registers them once at start-up; pools and scenes make
// copies by name.
//
//   engine::Prefabs::Register("Node", [](engine::Transform* parent) { return BuildNode(parent); });
//   engine::GameObject* copy = engine::Prefabs::Instantiate("Node", nullptr);
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

using PrefabBuilder = std::function<GameObject*(Transform* parent)>;

class Prefabs {
 public:
  // A second registration under the same name replaces the first.
  static void Register(std::string name, PrefabBuilder builder);
  static bool Has(std::string_view name);
  static void Unregister(std::string_view name);
  static std::vector<std::string> Names();
  // A new copy, or null (with an error logged) for an unknown name or a builder that made nothing.
  static GameObject* Instantiate(std::string_view name, Transform* parent = nullptr);
  // Registrations survive Engine::Reset (content registers once per process); tests may clear them.
  static void Clear();
};

// An authored reference to a template, by name. Empty when unset.
class Prefab {
 public:
  Prefab() = default;
  Prefab(std::string name) : name_(std::move(name)) {}
  Prefab(const char* name) : name_(name ? name : "") {}

  const std::string& name() const { return name_; }
  bool IsSet() const { return !name_.empty(); }
  explicit operator bool() const { return IsSet(); }
  GameObject* Instantiate(Transform* parent = nullptr) const;

  bool operator==(const Prefab&) const = default;

 private:
  std::string name_;
};

// An authored reference to one component of a template (for example the Node component of the
// "Node" template): a copy is made and the component of type U on its root stands for it.
template <class T>
class PrefabComponent {
 public:
  PrefabComponent() = default;
  // The first component of type T itself.
  PrefabComponent(Prefab prefab) : PrefabComponent(Of<T>(std::move(prefab))) {}
  PrefabComponent(const char* name) : PrefabComponent(Prefab(name)) {}
  PrefabComponent(std::string name) : PrefabComponent(Prefab(std::move(name))) {}

  template <class U>
  static PrefabComponent Of(Prefab prefab) {
    static_assert(std::is_base_of_v<T, U>, "the named component must be a T");
    PrefabComponent p;
    p.prefab_ = std::move(prefab);
    p.pick_ = [](GameObject* go) -> T* { return go->GetComponent<U>(); };
    return p;
  }

  const Prefab& prefab() const { return prefab_; }
  bool IsSet() const { return prefab_.IsSet() && pick_ != nullptr; }
  explicit operator bool() const { return IsSet(); }

  // The component on an existing copy of the template, or null.
  T* Pick(GameObject* copy) const { return (copy && pick_) ? pick_(copy) : nullptr; }

  // A new copy's component. A copy without the component is destroyed again, with an error logged.
  T* Instantiate(Transform* parent = nullptr) const {
    GameObject* copy = prefab_.Instantiate(parent);
    if (!copy) return nullptr;
    T* c = Pick(copy);
    if (!c) {
      Debug::LogError("Prefab \"" + prefab_.name() + "\" has no component of the expected type");
      Destroy(copy);
    }
    return c;
  }

 private:
  Prefab prefab_;
  std::function<T*(GameObject*)> pick_;
};

}  // namespace engine
