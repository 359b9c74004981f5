/*
 * Keeps one object pool per tag and hands out whole game objects by that tag. Add builds a pool
 * from an entry, and Take, Release and Prewarm reach it through Find. An object leaves Take
 * inactive; each Spawn then places it and activates it last, so it becomes active only once it is
 * in position. A tag has to be added before it can be spawned, otherwise Take logs an error and
 * the spawn returns null.
 */
#include "common/TaggedObjectPools.h"

#include <vector>

#include "engine/core/Log.h"

namespace pooling {

void LogUnknownTag(const std::string& who, std::string_view tag) {
  engine::Debug::LogError(who + ": no pool with the tag \"" + std::string(tag) + "\"");
}

void LogDuplicateTag(const std::string& who, std::string_view tag) {
  engine::Debug::LogError(who + ": the tag \"" + std::string(tag) +
                          "\" is already registered; the entries after it are not set up");
}

// Stores the pool only after both checks pass, so a false return leaves pools_ as it was and the
// tags added earlier keep working. A repeated tag never replaces the pool already there.
bool TaggedObjectPools::Add(engine::Component* owner, const EntryView& entry) {
  if (pools_.count(entry.tag)) {
    LogDuplicateTag(who_, entry.tag);
    return false;
  }
  // The callbacks outlive this call while the entry holds mere references, so the prefab is
  // captured as a copy. The owner is captured as a Ref, and when that yields null a taken object
  // is just not reparented.
  engine::Ref<engine::Component> own(owner);
  engine::Prefab prefab = entry.prefab;
  auto pool = engine::ObjectPool<engine::GameObject>::Create(
      [prefab] { return prefab.Instantiate(nullptr); },
      [own](engine::GameObject* go) {
        if (engine::Component* o = own.Get()) go->transform()->SetParent(o->transform(), true);
        go->SetActive(false);
      },
      [](engine::GameObject* go) { go->SetActive(false); }, [](engine::GameObject* go) { engine::Destroy(go); },
      true, entry.softCap, entry.hardCap);
  if (!pool) {
    engine::Debug::LogError(who_ + ": the pool \"" + entry.tag + "\" was refused; the entries after it are not set up");
    return false;
  }
  pools_.emplace(entry.tag, std::move(pool));
  return true;
}

engine::ObjectPool<engine::GameObject>* TaggedObjectPools::Find(std::string_view tag) const {
  auto it = pools_.find(std::string(tag));
  return it == pools_.end() ? nullptr : it->second.get();
}

engine::GameObject* TaggedObjectPools::Take(std::string_view tag) {
  auto* pool = Find(tag);
  if (!pool) {
    LogUnknownTag(who_, tag);
    return nullptr;
  }
  return pool->Get();
}

void TaggedObjectPools::Release(std::string_view tag, engine::GameObject* object) {
  auto* pool = Find(tag);
  if (!pool) {
    LogUnknownTag(who_, tag);
    return;
  }
  pool->Release(object);
}

engine::GameObject* TaggedObjectPools::Spawn(std::string_view tag, const glm::vec3& position) {
  engine::GameObject* go = Take(tag);
  if (!go) return nullptr;
  go->transform()->SetPosition(position);
  go->SetActive(true);
  return go;
}

engine::GameObject* TaggedObjectPools::Spawn(std::string_view tag, const glm::vec3& position, const glm::quat& rotation) {
  engine::GameObject* go = Take(tag);
  if (!go) return nullptr;
  go->transform()->SetPosition(position);
  go->transform()->SetRotation(rotation);
  go->SetActive(true);
  return go;
}

engine::GameObject* TaggedObjectPools::Spawn(std::string_view tag, engine::Transform* parent) {
  engine::GameObject* go = Take(tag);
  if (!go) return nullptr;
  go->transform()->SetParent(parent, true);
  // Set after the parenting so that it counts from the new parent: the object lands on the
  // parent's origin wherever it was before.
  go->transform()->SetLocalPosition(glm::vec3(0.0f));
  go->SetActive(true);
  return go;
}

engine::GameObject* TaggedObjectPools::Spawn(std::string_view tag, const glm::vec3& position, engine::Transform* parent) {
  engine::GameObject* go = Take(tag);
  if (!go) return nullptr;
  go->transform()->SetPosition(position);
  go->transform()->SetParent(parent, true);
  go->SetActive(true);
  return go;
}

engine::GameObject* TaggedObjectPools::Spawn(std::string_view tag, const glm::vec3& position, const glm::quat& rotation,
                                             engine::Transform* parent) {
  engine::GameObject* go = Take(tag);
  if (!go) return nullptr;
  go->transform()->SetPosition(position);
  go->transform()->SetRotation(rotation);
  go->transform()->SetParent(parent, true);
  go->SetActive(true);
  return go;
}

void TaggedObjectPools::Prewarm(std::string_view tag, int count) {
  auto* pool = Find(tag);
  if (!pool) return;
  // Every object is held until the last one is taken. Releasing each at once could let the next
  // Get return the same one, so a count of 3 would warm one object instead of three. An unknown
  // tag is ignored here without a log line.
  std::vector<engine::GameObject*> taken;
  for (int i = 0; i < count; ++i)
    if (engine::GameObject* go = pool->Get()) taken.push_back(go);
  for (engine::GameObject* go : taken) pool->Release(go);
}

}  // namespace pooling
