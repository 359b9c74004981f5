/*
 * Keeps tagged pools of reusable objects in two separate dictionaries, one for whole game objects
 * and one for components. Setup builds the pools from the configured entries and then fills those
 * marked for creation at start. Game object calls are passed on to the object dictionary, while
 * component calls look up their pool here. A component can be released into its pool at once or
 * recycled, in which case it waits in a list and joins its pool in a later frame. That list is
 * worked through at the start of the next take or recycle, not by a per-frame update.
 */
#include "common/GenericObjectPool.h"

#include "engine/core/Time.h"

namespace Main::Scripts::CairnSortAlgorithm::Utilities {

void GenericObjectPool::Awake() {
  Initialize();
  if (initialized_) CreateAtStart();
}

// Stops at the first entry that is refused. Pools made before it stay usable, but initialized_
// remains false, so Awake skips the filling at start. A tag has to be unique only within its own
// dictionary.
void GenericObjectPool::Initialize() {
  _objectPoolDictionary.Reset();
  _scriptPoolDictionary.clear();
  // Waiting entries point at the pools just cleared, so they must not outlive them.
  _recycled.clear();
  initialized_ = false;
  for (const auto& entry : objectPools)
    if (!_objectPoolDictionary.Add(this, {entry.tag, entry.prefab, entry.softCap, entry.hardCap})) return;
  // The pool callback holds a checked reference instead of a bare pointer, so it skips the
  // re-parenting if this component is already gone.
  engine::Ref<engine::Component> self(this);
  for (const auto& entry : scriptPools) {
    if (_scriptPoolDictionary.count(entry.tag)) {
      pooling::LogDuplicateTag("GenericObjectPool", entry.tag);
      return;
    }
    auto pool = engine::ObjectPool<engine::Component>::Create(
        [this, entry] { return CreateFunctionSc(entry); },
        [self](engine::Component* c) {
          if (engine::Component* owner = self.Get()) c->transform()->SetParent(owner->transform(), true);
          c->gameObject()->SetActive(false);
        },
        [](engine::Component* c) { c->gameObject()->SetActive(false); },
        [](engine::Component* c) { engine::Destroy(c->gameObject()); }, true, entry.softCap, entry.hardCap);
    if (!pool) {
      engine::Debug::LogError("GenericObjectPool: the pool \"" + entry.tag + "\" was refused; the entries after it are not set up", this);
      return;
    }
    _scriptPoolDictionary.emplace(entry.tag, std::move(pool));
  }
  initialized_ = true;
}

engine::Component* GenericObjectPool::CreateFunctionSc(const Pool<engine::Component>& entry) {
  return entry.prefab.Instantiate(nullptr);
}

void GenericObjectPool::CreateAtStart() {
  // The pre-warmed objects go straight back, so the first spawns reuse them.
  for (const auto& entry : objectPools)
    if (entry.createAtStart) _objectPoolDictionary.Prewarm(entry.tag, entry.softCap);
  for (const auto& entry : scriptPools) {
    if (!entry.createAtStart) continue;
    auto* pool = ScriptPoolOf(entry.tag);
    if (!pool) continue;
    // All are taken before any goes back. Releasing each one straight away would let the next Get
    // return the same object; with a softCap of 3, this way three different ones end up in the
    // pool.
    std::vector<engine::Component*> taken;
    for (int i = 0; i < entry.softCap; ++i)
      if (engine::Component* c = pool->Get()) taken.push_back(c);
    for (engine::Component* c : taken) pool->Release(c);
  }
}

engine::ObjectPool<engine::Component>* GenericObjectPool::ScriptPoolOf(std::string_view tag) const {
  auto it = _scriptPoolDictionary.find(std::string(tag));
  return it == _scriptPoolDictionary.end() ? nullptr : it->second.get();
}

// Waiting components from earlier frames join first, so they can be reused before the pool has to
// make new ones. The result comes back inactive, and is null for an unknown tag.
engine::Component* GenericObjectPool::TakeComponent(std::string_view poolTag) {
  JoinRecycled();
  auto* pool = ScriptPoolOf(poolTag);
  if (!pool) {
    pooling::LogUnknownTag("GenericObjectPool", poolTag);
    return nullptr;
  }
  return pool->Get();
}

engine::GameObject* GenericObjectPool::Spawn(std::string_view poolTag, const glm::vec3& position) {
  return _objectPoolDictionary.Spawn(poolTag, position);
}
engine::GameObject* GenericObjectPool::Spawn(std::string_view poolTag, const glm::vec3& position, const glm::quat& rotation) {
  return _objectPoolDictionary.Spawn(poolTag, position, rotation);
}
engine::GameObject* GenericObjectPool::Spawn(std::string_view poolTag, engine::Transform* parent) {
  return _objectPoolDictionary.Spawn(poolTag, parent);
}
engine::GameObject* GenericObjectPool::Spawn(std::string_view poolTag, const glm::vec3& position, engine::Transform* parent) {
  return _objectPoolDictionary.Spawn(poolTag, position, parent);
}
engine::GameObject* GenericObjectPool::Spawn(std::string_view poolTag, const glm::vec3& position, const glm::quat& rotation,
                                             engine::Transform* parent) {
  return _objectPoolDictionary.Spawn(poolTag, position, rotation, parent);
}

void GenericObjectPool::ReleasePooledObject(std::string_view poolTag, engine::GameObject* pooledObject) {
  _objectPoolDictionary.Release(poolTag, pooledObject);
}

// Goes into the pool within this call, so the same object can be taken again in the same frame;
// RecyclePooledObject holds it back until a later one.
void GenericObjectPool::ReleasePooledObject(std::string_view poolTag, engine::Component* pooledObject) {
  auto* pool = ScriptPoolOf(poolTag);
  if (!pool) {
    pooling::LogUnknownTag("GenericObjectPool", poolTag);
    return;
  }
  pool->Release(pooledObject);
}

namespace {
// As the factory leaves a new one: a root at the origin (the spawn then parents and places it).
void PlaceAsNew(engine::Transform* t) {
  t->SetParent(nullptr, false);
  t->SetLocalPosition(glm::vec3(0.0f));
  // glm takes w first, so this is the identity rotation.
  t->SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  t->SetLocalScale(glm::vec3(1.0f));
}
}  // namespace

// Returns true when the object is waiting for reuse, false when it was null, already destroyed, or
// not made by the pool under this tag. In that last case its game object is destroyed here, so the
// caller must not use it after either result.
bool GenericObjectPool::RecyclePooledObject(std::string_view poolTag, engine::Component* pooledObject, Reset reset) {
  if (!pooledObject || pooledObject->IsDestroyed()) return false;
  for (const Recycled& r : _recycled)
    if (r.object.Get() == pooledObject) return true;  // given back already this frame
  JoinRecycled();
  engine::GameObject* go = pooledObject->gameObject();
  auto* pool = ScriptPoolOf(poolTag);
  if (!pool || !pool->Made(pooledObject)) {
    engine::Destroy(go);
    return false;
  }
  go->SetActive(false);
  go->ReissueHandles_();
  pool->Reissued(pooledObject);
  // Detached while it waits, so destroying its former parent does not take it along.
  go->transform()->SetParent(nullptr, false);
  if (_recycled.capacity() == 0) _recycled.reserve(64);  // a clear gives back several at once
  _recycled.push_back({engine::Ref<engine::Component>(pooledObject), pool, reset, engine::Time::frameCount});
  return true;
}

// Releases entries from earlier frames and closes the gaps in place. With A and C from frame 9 and
// B and D from frame 10, a call in frame 10 releases A and C, moves B and D to positions 0 and 1,
// and erases the rest.
void GenericObjectPool::JoinRecycled() {
  if (_recycled.empty() || _joining) return;
  _joining = true;  // a reset or a give-back callback that comes back here finds nothing to do
  const int now = engine::Time::frameCount;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < _recycled.size(); ++i) {
    Recycled& r = _recycled[i];
    if (r.frame == now) {
      if (kept != i) _recycled[kept] = std::move(r);
      ++kept;
      continue;
    }
    engine::Component* c = r.object.Get();
    if (!c) continue;  // destroyed meanwhile (with its scene)
    PlaceAsNew(c->transform());
    // The reset runs after the placing and before the release, so it can override the default
    // transform and is done before anyone can take the object again.
    if (r.reset) r.reset(c);
    r.pool->Release(c);
  }
  _recycled.erase(_recycled.begin() + static_cast<std::ptrdiff_t>(kept), _recycled.end());
  _joining = false;
}

}  // namespace Main::Scripts::CairnSortAlgorithm::Utilities
