/*
 * Declares a singleton whose poolObjects list is turned into tagged pools by Awake. After that,
 * callers spawn and release by tag, and every call goes through the one private container.
 */
#pragma once
// Tagged pools of whole objects, with the same rules as the whole-object half of GenericObjectPool.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "common/Singleton.h"
#include "common/TaggedObjectPools.h"
#include "engine/core/Prefab.h"

class ObjectPoolerAPI : public Singleton<ObjectPoolerAPI> {
 public:
  struct PoolClass {
    std::string tag;
    engine::Prefab prefab;
    // Also the number of objects pre-warmed when createAtStart is set.
    std::int32_t softCap = 0;
    std::int32_t hardCap = 0;
    bool createAtStart = false;
  };

  // Fill this before Awake, as an entry added later gets no pool until Awake runs again. Order
  // matters too, since setup stops at the first refused entry.
  std::vector<PoolClass> poolObjects;

  void Awake() override;

  engine::GameObject* Spawn(std::string_view poolTag, const glm::vec3& position);
  engine::GameObject* Spawn(std::string_view poolTag, const glm::vec3& position, const glm::quat& rotation);
  engine::GameObject* Spawn(std::string_view poolTag, engine::Transform* parent);
  engine::GameObject* Spawn(std::string_view poolTag, const glm::vec3& position, engine::Transform* parent);
  engine::GameObject* Spawn(std::string_view poolTag, const glm::vec3& position, const glm::quat& rotation,
                            engine::Transform* parent);
  void ReleasePooledObject(std::string_view poolTag, engine::GameObject* pooledObject);

  engine::ObjectPool<engine::GameObject>* PoolOf(std::string_view tag) const { return _gameObjectDic.Find(tag); }

 private:
  pooling::TaggedObjectPools _gameObjectDic{"ObjectPoolerAPI"};
};
