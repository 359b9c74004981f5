/*
 * Hands out pre-made objects by tag, rotating each tag's ring so the object unused for longest
 * comes next. Awake fills the rings from Pools, and AddToPool can add more at any time. Each Spawn
 * overload gets an already active object from SpawnFromPool, then places it, and returns null if
 * there was none.
 */
#include "common/ObjectPooler.h"

#include "engine/core/Log.h"

namespace Quarn::Loft::Utilities {

namespace {
// Looks at a point one forward vector ahead of the object itself, so only the reference's
// direction matters, not where it stands. An object at (2,0,0) with a reference forward of (0,0,1)
// looks at (2,0,1).
void FaceAs(engine::Transform* t, const engine::Transform* reference) {
  glm::vec3 f = reference->forward();
  t->LookAt(t->position() + f);
}
}  // namespace

void ObjectPooler::Awake() { InitPool(); }

void ObjectPooler::InitPool() {
  // Loops over a copy, so a change to Pools while objects are being made cannot invalidate the
  // iteration.
  for (const Pool& pool : std::vector<Pool>(Pools)) AddToPool(pool.Tag, pool.Prefab, pool.Size);
}

void ObjectPooler::AddToPool(const std::string& poolTag, const engine::Prefab& prefab, std::int32_t count) {
  if (PoolDictionary.count(poolTag)) {
    engine::Debug::LogWarning(gameObject()->name + ": \"" + poolTag + "\" Tag has already exists! Skipped.", this);
    return;
  }
  std::deque<engine::Ref<engine::GameObject>> ring;
  // A count of 0 or less still registers the tag, with an empty ring; spawning from it then logs
  // that no object is left.
  for (std::int32_t i = 0; i < count; ++i) {
    engine::GameObject* go = prefab.Instantiate(transform());
    if (!go) break;  // an unknown template: logged once, the ring stays as far as it got
    go->SetActive(false);
    ring.emplace_back(go);
  }
  PoolDictionary.emplace(poolTag, std::move(ring));
}

engine::GameObject* ObjectPooler::SpawnFromPool(std::string_view poolTag) {
  auto it = PoolDictionary.find(std::string(poolTag));
  if (it == PoolDictionary.end()) {
    engine::Debug::LogError("ObjectPooler: no ring with the tag \"" + std::string(poolTag) + "\"", this);
    return nullptr;
  }
  auto& ring = it->second;
  // Members destroyed elsewhere drop out of the ring instead of being handed out.
  while (!ring.empty() && !ring.front()) ring.pop_front();
  if (ring.empty()) {
    engine::Debug::LogError("ObjectPooler: the ring \"" + std::string(poolTag) + "\" has no object left", this);
    return nullptr;
  }
  // A ring of A, B, C becomes B, C, A after one spawn, so the fourth spawn hands out A again. The
  // object is out of the ring while it is activated, so an enable hook that spawns the same tag
  // gets a different one.
  engine::Ref<engine::GameObject> next = ring.front();
  ring.pop_front();
  next->SetActive(true);
  ring.push_back(next);
  return next.Get();
}

engine::GameObject* ObjectPooler::Spawn(std::string_view poolTag, const glm::vec3& position) {
  engine::GameObject* go = SpawnFromPool(poolTag);
  if (!go) return nullptr;
  go->transform()->SetPosition(position);
  return go;
}

engine::GameObject* ObjectPooler::Spawn(std::string_view poolTag, const glm::vec3& position, const glm::quat& rotation) {
  engine::GameObject* go = SpawnFromPool(poolTag);
  if (!go) return nullptr;
  go->transform()->SetPosition(position);
  go->transform()->SetRotation(rotation);
  return go;
}

engine::GameObject* ObjectPooler::Spawn(std::string_view poolTag, engine::Transform* parent) {
  engine::GameObject* go = SpawnFromPool(poolTag);
  if (!go) return nullptr;
  go->transform()->SetParent(parent, true);
  go->transform()->SetLocalPosition(glm::vec3(0.0f));
  // Without a parent there is no direction to copy, and the rotation is not set here.
  if (parent) FaceAs(go->transform(), parent);
  return go;
}

engine::GameObject* ObjectPooler::Spawn(std::string_view poolTag, const glm::vec3& position, engine::Transform* parent) {
  engine::GameObject* go = SpawnFromPool(poolTag);
  if (!go) return nullptr;
  go->transform()->SetPosition(position);
  if (parent) FaceAs(go->transform(), parent);
  go->transform()->SetParent(parent, true);
  return go;
}

engine::GameObject* ObjectPooler::Spawn(std::string_view poolTag, const glm::vec3& position, const glm::quat& rotation,
                                        engine::Transform* parent) {
  engine::GameObject* go = SpawnFromPool(poolTag);
  if (!go) return nullptr;
  go->transform()->SetPosition(position);
  go->transform()->SetRotation(rotation);
  go->transform()->SetParent(parent, true);
  return go;
}

}  // namespace Quarn::Loft::Utilities
