#pragma once
// Tagged pools of whole objects (`objectPools`) and of components (`scriptPools`); the two are
// separate name spaces. Every spawn takes an object from its tag's container, places it as its
// overload says, and only then activates it, so the object's enable hook sees its new placement.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "common/ObjectPool.h"
#include "common/Singleton.h"
#include "common/TaggedObjectPools.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefab.h"

namespace Main::Scripts::CairnSortAlgorithm::Utilities {

class GenericObjectPool : public Singleton<GenericObjectPool> {
 public:
  // Pool<> holds whole objects; Pool<T> names a component of type T on its template (the list holds
  // Pool<engine::Component>, so any component can be named: PrefabComponent<Component>::Of<Node>(...)).
  template <class T = void>
  struct Pool {
    std::string tag;
    std::conditional_t<std::is_void_v<T>, engine::Prefab, engine::PrefabComponent<T>> prefab;
    std::int32_t softCap = 0;
    std::int32_t hardCap = 0;
    bool createAtStart = false;
  };

  std::vector<Pool<>> objectPools;
  std::vector<Pool<engine::Component>> scriptPools;

  void Awake() override;

  // ---- whole objects ----
  engine::GameObject* Spawn(std::string_view poolTag, const glm::vec3& position);
  engine::GameObject* Spawn(std::string_view poolTag, const glm::vec3& position, const glm::quat& rotation);
  // Re-parented, then local position zero; the rotation is left as it was.
  engine::GameObject* Spawn(std::string_view poolTag, engine::Transform* parent);
  engine::GameObject* Spawn(std::string_view poolTag, const glm::vec3& position, engine::Transform* parent);
  engine::GameObject* Spawn(std::string_view poolTag, const glm::vec3& position, const glm::quat& rotation,
                            engine::Transform* parent);
  void ReleasePooledObject(std::string_view poolTag, engine::GameObject* pooledObject);

  // ---- components (T: the pooled component's type or a base of it) ----
  template <class T>
  T* Spawn(std::string_view poolTag, engine::Transform* parent) {
    return SpawnAs<T>(poolTag, [&](engine::Transform* t) {
      t->SetParent(parent, true);
      t->SetLocalPosition(glm::vec3(0.0f));
    });
  }
  template <class T>
  T* Spawn(std::string_view poolTag, const glm::vec3& position) {
    return SpawnAs<T>(poolTag, [&](engine::Transform* t) { t->SetPosition(position); });
  }
  template <class T>
  T* Spawn(std::string_view poolTag, const glm::vec3& position, const glm::quat& rotation) {
    return SpawnAs<T>(poolTag, [&](engine::Transform* t) {
      t->SetPosition(position);
      t->SetRotation(rotation);
    });
  }
  // Re-parented first, then placed in the world.
  template <class T>
  T* Spawn(std::string_view poolTag, const glm::vec3& position, engine::Transform* parent) {
    return SpawnAs<T>(poolTag, [&](engine::Transform* t) {
      t->SetParent(parent, true);
      t->SetPosition(position);
    });
  }
  template <class T>
  T* Spawn(std::string_view poolTag, const glm::vec3& position, const glm::quat& rotation, engine::Transform* parent) {
    return SpawnAs<T>(poolTag, [&](engine::Transform* t) {
      t->SetParent(parent, true);
      t->SetPosition(position);
      t->SetRotation(rotation);
    });
  }
  // A local position but a world rotation.
  template <class T>
  T* SpawnWithLocalPos(std::string_view poolTag, const glm::vec3& position, const glm::quat& rotation,
                       engine::Transform* parent) {
    return SpawnAs<T>(poolTag, [&](engine::Transform* t) {
      t->SetParent(parent, true);
      t->SetLocalPosition(position);
      t->SetRotation(rotation);
    });
  }
  void ReleasePooledObject(std::string_view poolTag, engine::Component* pooledObject);
  // Gives back an object that a later spawn must hand out as a new one, in place of destroying it.
  // At once, as a destroy would: it is deactivated (its routines stop), every handle made to its
  // tree reads empty (tweens linked to it end, lists of weak handles drop it), and it leaves its
  // parent. It joins the idle ones only after the frame (at the next spawn or give-back of a later
  // frame), as a destroyed object's memory lives to the frame's end: code of this frame that still
  // holds it by plain pointer meets an object that went, never one handed out again. Then its root
  // takes a new one's placement (at the origin, unturned, scale 1) and `reset`, when given, puts the
  // component's own state back. One the pool of that tag did not make is destroyed instead (false);
  // so is one beyond the pool's bound when it joins.
  using Reset = void (*)(engine::Component*);
  bool RecyclePooledObject(std::string_view poolTag, engine::Component* pooledObject, Reset reset = nullptr);

  // The containers, for inspection.
  engine::ObjectPool<engine::GameObject>* ObjectPoolOf(std::string_view tag) const { return _objectPoolDictionary.Find(tag); }
  engine::ObjectPool<engine::Component>* ScriptPoolOf(std::string_view tag) const;

 private:
  void Initialize();
  void CreateAtStart();
  engine::Component* CreateFunctionSc(const Pool<engine::Component>& entry);
  engine::Component* TakeComponent(std::string_view poolTag);

  template <class T, class Place>
  T* SpawnAs(std::string_view poolTag, Place&& place) {
    engine::Component* c = TakeComponent(poolTag);
    if (!c) return nullptr;
    T* typed = dynamic_cast<T*>(c);
    if (!typed) {
      // As the pool lends it: the object stays out, active, for whoever holds the tag.
      c->gameObject()->SetActive(true);
      engine::Debug::LogError("GenericObjectPool: the pool \"" + std::string(poolTag) +
                                  "\" does not hold components of the requested type",
                              this);
      return nullptr;
    }
    place(c->transform());
    c->gameObject()->SetActive(true);
    return typed;
  }

  // Given back in an earlier frame than this one: they join their pools' idle ones.
  void JoinRecycled();

  struct Recycled {
    engine::Ref<engine::Component> object;
    engine::ObjectPool<engine::Component>* pool;
    Reset reset;
    int frame;
  };
  std::vector<Recycled> _recycled;
  bool _joining = false;
  bool initialized_ = false;
  pooling::TaggedObjectPools _objectPoolDictionary{"GenericObjectPool"};
  std::unordered_map<std::string, std::unique_ptr<engine::ObjectPool<engine::Component>>> _scriptPoolDictionary;
};

}  // namespace Main::Scripts::CairnSortAlgorithm::Utilities
