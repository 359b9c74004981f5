/*
 * Lends particle effects by tag, places and plays them, and takes them back when their object is
 * disabled. A spawn takes an effect from its tag's pool, which activates it, then sets the
 * transform and starts playback. Each effect carries a ParticleCallBack with its pool's tag; the
 * stop action disables the object, and the callback's disable hook then releases it. Callers
 * therefore need not release an effect that stops by itself.
 */
#include "common/ParticlePool.h"

#include "common/TaggedObjectPools.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace Utilities {

// Keeps a particle already set by ApplyTemplateRule and searches only when there is none.
void ParticleCallBack::Awake() {
  if (!particle_) particle_ = GetComponent<engine::ParticleSystem>();
}

// Also runs when the pool itself deactivates an effect during a release. That nested Release is
// harmless, because the pool ignores an element it is already releasing.
void ParticleCallBack::OnDisable() {
  if (particleTag.empty()) return;  // not made by a pool
  if (ParticlePool* pool = ParticlePool::Instance()) pool->Release(particle_.Get(), particleTag);
}

// Sets up the automatic return: stopping disables the object, which triggers OnDisable. Applying
// it twice adds no second callback, because an existing one is reused.
void ParticlePool::ApplyTemplateRule(engine::ParticleSystem* particle) {
  if (!particle) return;
  particle->stopAction = engine::ParticleSystemStopAction::Disable;
  engine::GameObject* go = particle->gameObject();
  ParticleCallBack* cb = go->GetComponent<ParticleCallBack>();
  if (!cb) cb = go->AddComponentWith<ParticleCallBack>([&](ParticleCallBack& c) { c.SetParticle_(particle); });
  // Covers a callback that came with the template and has no particle yet.
  if (!cb->particle()) cb->SetParticle_(particle);
}

void ParticlePool::Awake() {
  Initialize();
  if (initialized_) CreateAtStart();
}

// Stops at the first duplicate tag or refused pool. Earlier pools remain usable, but initialized_
// stays false and Awake skips the pre-warming.
void ParticlePool::Initialize() {
  _particleDictionary.clear();
  initialized_ = false;
  for (const auto& entry : particles) {
    if (_particleDictionary.count(entry.tag)) {
      pooling::LogDuplicateTag("ParticlePool", entry.tag);
      return;
    }
    // The factory keeps its own copy of the entry, so the tag and prefab it uses do not follow
    // later edits to the list.
    auto pool = engine::ObjectPool<engine::ParticleSystem>::Create(
        [this, entry] { return CreateFunction(entry); }, &OnParticleGet, &OnParticleRelease, &OnParticleDestroy, true,
        entry.softCap, entry.hardCap);
    if (!pool) {
      engine::Debug::LogError("ParticlePool: the pool \"" + entry.tag + "\" was refused; the entries after it are not set up", this);
      return;
    }
    _particleDictionary.emplace(entry.tag, std::move(pool));
  }
  initialized_ = true;
}

// A null result reaches the pool's Get, which logs it and returns null to the spawn.
engine::ParticleSystem* ParticlePool::CreateFunction(const ParticleClass& entry) {
  engine::ParticleSystem* p = entry.prefab.Instantiate(nullptr);
  if (!p) return nullptr;
  // Templates are builders, so the rule is applied to what they build, before the pool lends it.
  ApplyTemplateRule(p);
  // The callback exists by now because ApplyTemplateRule has just ensured it. The tag is what lets
  // OnDisable find the right pool.
  p->GetComponent<ParticleCallBack>()->particleTag = entry.tag;
  return p;
}

void ParticlePool::CreateAtStart() {
  // The pre-warmed effects go straight back (inactive), instead of staying out unplayed.
  for (const auto& entry : particles) {
    if (!entry.createAtStart) continue;
    auto* pool = PoolOf(entry.tag);
    if (!pool) continue;
    // Takes the whole batch before releasing: with softCap 2 and an empty pool, two effects are
    // made and both end up idle. Releasing inside the first loop would reuse a single effect.
    std::vector<engine::ParticleSystem*> taken;
    for (int i = 0; i < entry.softCap; ++i)
      if (engine::ParticleSystem* p = pool->Get()) taken.push_back(p);
    for (engine::ParticleSystem* p : taken) pool->Release(p);
  }
}

// Activation happens on taking, so an enable hook runs before the spawn has placed the effect.
void ParticlePool::OnParticleGet(engine::ParticleSystem* p) { p->gameObject()->SetActive(true); }
void ParticlePool::OnParticleRelease(engine::ParticleSystem* p) { p->gameObject()->SetActive(false); }
// Destroys the whole object, not just its particle component.
void ParticlePool::OnParticleDestroy(engine::ParticleSystem* p) { engine::Destroy(p->gameObject()); }

engine::ObjectPool<engine::ParticleSystem>* ParticlePool::PoolOf(std::string_view tag) const {
  auto it = _particleDictionary.find(std::string(tag));
  return it == _particleDictionary.end() ? nullptr : it->second.get();
}

engine::ParticleSystem* ParticlePool::Take(std::string_view poolTag) {
  auto* pool = PoolOf(poolTag);
  if (!pool) {
    pooling::LogUnknownTag("ParticlePool", poolTag);
    return nullptr;
  }
  return pool->Get();
}

// The effect must not be null; each Spawn returns early before reaching this.
engine::ParticleSystem* ParticlePool::Played(engine::ParticleSystem* p) {
  p->Play();
  return p;
}

engine::ParticleSystem* ParticlePool::Spawn(std::string_view poolTag, const glm::vec3& position) {
  engine::ParticleSystem* p = Take(poolTag);
  if (!p) return nullptr;
  p->transform()->SetPosition(position);
  return Played(p);
}

engine::ParticleSystem* ParticlePool::Spawn(std::string_view poolTag, const glm::vec3& position, const glm::vec3& scale) {
  engine::ParticleSystem* p = Take(poolTag);
  if (!p) return nullptr;
  // The pool callbacks do not reset the scale, so it stays on the effect until something sets it
  // again.
  p->transform()->SetLocalScale(scale);
  p->transform()->SetPosition(position);
  return Played(p);
}

engine::ParticleSystem* ParticlePool::Spawn(std::string_view poolTag, const glm::vec3& position, const engine::Color& color) {
  engine::ParticleSystem* p = Take(poolTag);
  if (!p) return nullptr;
  ChangeParticleColor(p, color);
  p->transform()->SetPosition(position);
  return Played(p);
}

engine::ParticleSystem* ParticlePool::Spawn(std::string_view poolTag, const glm::vec3& position, const glm::quat& rotation) {
  engine::ParticleSystem* p = Take(poolTag);
  if (!p) return nullptr;
  p->transform()->SetPosition(position);
  p->transform()->SetRotation(rotation);
  return Played(p);
}

engine::ParticleSystem* ParticlePool::Spawn(std::string_view poolTag, engine::Transform* parent) {
  engine::ParticleSystem* p = Take(poolTag);
  if (!p) return nullptr;
  // The parent comes first because the zero position is local to it.
  p->transform()->SetParent(parent, true);
  p->transform()->SetLocalPosition(glm::vec3(0.0f));
  return Played(p);
}

engine::ParticleSystem* ParticlePool::Spawn(std::string_view poolTag, const glm::vec3& position, engine::Transform* parent) {
  engine::ParticleSystem* p = Take(poolTag);
  if (!p) return nullptr;
  p->transform()->SetPosition(position);
  p->transform()->SetParent(parent, true);
  p->gameObject()->SetActive(true);
  return Played(p);
}

engine::ParticleSystem* ParticlePool::Spawn(std::string_view poolTag, const glm::vec3& position, const glm::quat& rotation,
                                            engine::Transform* parent) {
  engine::ParticleSystem* p = Take(poolTag);
  if (!p) return nullptr;
  p->transform()->SetPosition(position);
  p->transform()->SetRotation(rotation);
  p->transform()->SetParent(parent, true);
  p->gameObject()->SetActive(true);
  return Played(p);
}

// Reports an unknown tag before a missing effect. An effect released under another pool's tag is
// refused by that pool, which accepts only what it made.
void ParticlePool::Release(engine::ParticleSystem* particle, std::string_view particleName) {
  auto* pool = PoolOf(particleName);
  if (!pool) {
    pooling::LogUnknownTag("ParticlePool", particleName);
    return;
  }
  if (!particle) {
    engine::Debug::LogError("ParticlePool: release of a missing effect", this);
    return;
  }
  pool->Release(particle);
}

// Sets the same colour on every particle system the child search finds, so an effect built from
// several systems changes as one.
void ParticlePool::ChangeParticleColor(engine::ParticleSystem* particle, const engine::Color& color) {
  if (!particle) return;
  for (engine::ParticleSystem* p : particle->gameObject()->GetComponentsInChildren<engine::ParticleSystem>(true))
    p->startColor = color;
}

}  // namespace Utilities
