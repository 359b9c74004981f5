#pragma once
// The whole-object half shared by GenericObjectPool and ObjectPoolerAPI: one growing container per
// tag, whose factory copies the entry's template at the scene root; taking parks the object inactive
// under the owner, giving back deactivates it, and the surplus is destroyed.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "common/ObjectPool.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"

namespace pooling {

// An entry as authored (the fields every pool entry record shares).
struct EntryView {
  const std::string& tag;
  const engine::Prefab& prefab;
  std::int32_t softCap;
  std::int32_t hardCap;
};

class TaggedObjectPools {
 public:
  // `who` names the owning component in log lines.
  explicit TaggedObjectPools(std::string who) : who_(std::move(who)) {}

  void Reset() { pools_.clear(); }
  // False (with an error logged) for a duplicate tag or a refused container: the caller stops there.
  bool Add(engine::Component* owner, const EntryView& entry);
  bool Has(std::string_view tag) const { return Find(tag) != nullptr; }
  engine::ObjectPool<engine::GameObject>* Find(std::string_view tag) const;

  // Taken and parked, not yet placed or activated; null (logged) for an unknown tag.
  engine::GameObject* Take(std::string_view tag);
  void Release(std::string_view tag, engine::GameObject* object);

  // The five spawns: placed as named, then activated.
  engine::GameObject* Spawn(std::string_view tag, const glm::vec3& position);
  engine::GameObject* Spawn(std::string_view tag, const glm::vec3& position, const glm::quat& rotation);
  engine::GameObject* Spawn(std::string_view tag, engine::Transform* parent);
  engine::GameObject* Spawn(std::string_view tag, const glm::vec3& position, engine::Transform* parent);
  engine::GameObject* Spawn(std::string_view tag, const glm::vec3& position, const glm::quat& rotation,
                            engine::Transform* parent);

  // Takes `count` objects and gives them straight back, so later spawns reuse them.
  void Prewarm(std::string_view tag, int count);

 private:
  std::string who_;
  std::unordered_map<std::string, std::unique_ptr<engine::ObjectPool<engine::GameObject>>> pools_;
};

// Logs the missing-tag error of a pool component.
void LogUnknownTag(const std::string& who, std::string_view tag);
void LogDuplicateTag(const std::string& who, std::string_view tag);

}  // namespace pooling
