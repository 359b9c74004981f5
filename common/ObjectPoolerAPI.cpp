/*
 * Builds one pool per configured entry on waking, then passes spawns and releases by tag to the
 * shared tagged-pool helper. The placement and release rules live in that helper, so this class
 * adds only configuration and setup order.
 */
#include "common/ObjectPoolerAPI.h"

void ObjectPoolerAPI::Awake() {
  // Clears first, so waking again rebuilds from the current list. If Add refuses an entry, Awake
  // returns at once: later entries get no pool, and nothing is pre-warmed, not even the pools
  // already added.
  _gameObjectDic.Reset();
  for (const auto& entry : poolObjects)
    if (!_gameObjectDic.Add(this, {entry.tag, entry.prefab, entry.softCap, entry.hardCap})) return;
  // The pre-warmed objects go straight back, so the first spawns reuse them.
  for (const auto& entry : poolObjects)
    if (entry.createAtStart) _gameObjectDic.Prewarm(entry.tag, entry.softCap);
}

engine::GameObject* ObjectPoolerAPI::Spawn(std::string_view poolTag, const glm::vec3& position) {
  return _gameObjectDic.Spawn(poolTag, position);
}
engine::GameObject* ObjectPoolerAPI::Spawn(std::string_view poolTag, const glm::vec3& position, const glm::quat& rotation) {
  return _gameObjectDic.Spawn(poolTag, position, rotation);
}
engine::GameObject* ObjectPoolerAPI::Spawn(std::string_view poolTag, engine::Transform* parent) {
  return _gameObjectDic.Spawn(poolTag, parent);
}
engine::GameObject* ObjectPoolerAPI::Spawn(std::string_view poolTag, const glm::vec3& position, engine::Transform* parent) {
  return _gameObjectDic.Spawn(poolTag, position, parent);
}
engine::GameObject* ObjectPoolerAPI::Spawn(std::string_view poolTag, const glm::vec3& position, const glm::quat& rotation,
                                           engine::Transform* parent) {
  return _gameObjectDic.Spawn(poolTag, position, rotation, parent);
}
void ObjectPoolerAPI::ReleasePooledObject(std::string_view poolTag, engine::GameObject* pooledObject) {
  _gameObjectDic.Release(poolTag, pooledObject);
}
