#pragma once
// Fixed rings of objects per tag, all made at once. A spawn hands out the ring's next object in turn,
// whether or not its last user is done with it; there is no give-back (users deactivate objects).
// Activation comes before placement here, so an enable hook sees the previous placement.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "common/Singleton.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"

namespace Quarn::Loft::Utilities {

class ObjectPooler : public Singleton<ObjectPooler> {
 public:
  struct Pool {
    std::string Tag;
    engine::Prefab Prefab;
    std::int32_t Size = 0;
  };

  std::vector<Pool> Pools;
  // Exists from construction, so AddToPool works before the pooler has woken.
  std::unordered_map<std::string, std::deque<engine::Ref<engine::GameObject>>> PoolDictionary;

  void Awake() override;

  // A new ring of `count` inactive copies under the pooler; a tag already registered is skipped
  // with a warning.
  void AddToPool(const std::string& poolTag, const engine::Prefab& prefab, std::int32_t count);

  engine::GameObject* Spawn(std::string_view poolTag, const glm::vec3& position);
  engine::GameObject* Spawn(std::string_view poolTag, const glm::vec3& position, const glm::quat& rotation);
  // Re-parented, local position zero, then facing the parent's forward direction.
  engine::GameObject* Spawn(std::string_view poolTag, engine::Transform* parent);
  // World position, the parent's forward direction, then re-parented.
  engine::GameObject* Spawn(std::string_view poolTag, const glm::vec3& position, engine::Transform* parent);
  engine::GameObject* Spawn(std::string_view poolTag, const glm::vec3& position, const glm::quat& rotation,
                            engine::Transform* parent);

 private:
  void InitPool();
  engine::GameObject* SpawnFromPool(std::string_view poolTag);
};

}  // namespace Quarn::Loft::Utilities
