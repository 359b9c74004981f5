#pragma once
// Tagged pools of particle effects. Every effect the pool makes deactivates its object when it
// stops and carries a ParticleCallBack, which gives it back to its pool when the object goes
// inactive; so a played effect returns by itself. A spawn takes the effect (which activates it),
// places it, and plays it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "common/ObjectPool.h"
#include "common/Singleton.h"
#include "engine/core/Prefab.h"
#include "engine/render/Color.h"
#include "engine/render/ParticleSystem.h"

namespace Utilities {

struct ParticleClass {
  std::string tag;
  engine::PrefabComponent<engine::ParticleSystem> prefab;
  std::int32_t softCap = 0;
  std::int32_t hardCap = 0;
  bool createAtStart = false;
};

// On every pooled effect's object: gives the effect back when the object is deactivated.
class ParticleCallBack : public engine::Component {
 public:
  std::string particleTag;

  engine::ParticleSystem* particle() const { return particle_.Get(); }
  void SetParticle_(engine::ParticleSystem* p) { particle_ = p; }

  void Awake() override;
  void OnDisable() override;

 private:
  engine::Ref<engine::ParticleSystem> particle_;
};

class ParticlePool : public Singleton<ParticlePool> {
 public:
  std::vector<ParticleClass> particles;

  void Awake() override;

  engine::ParticleSystem* Spawn(std::string_view poolTag, const glm::vec3& position);
  // Local scale first, then the world position.
  engine::ParticleSystem* Spawn(std::string_view poolTag, const glm::vec3& position, const glm::vec3& scale);
  engine::ParticleSystem* Spawn(std::string_view poolTag, const glm::vec3& position, const engine::Color& color);
  engine::ParticleSystem* Spawn(std::string_view poolTag, const glm::vec3& position, const glm::quat& rotation);
  engine::ParticleSystem* Spawn(std::string_view poolTag, engine::Transform* parent);
  engine::ParticleSystem* Spawn(std::string_view poolTag, const glm::vec3& position, engine::Transform* parent);
  engine::ParticleSystem* Spawn(std::string_view poolTag, const glm::vec3& position, const glm::quat& rotation,
                                engine::Transform* parent);
  void Release(engine::ParticleSystem* particle, std::string_view particleName);

  // The start colour of the effect and of every effect below it.
  static void ChangeParticleColor(engine::ParticleSystem* particle, const engine::Color& color);
  // The rule every template's copies follow: deactivate on stop, and carry a ParticleCallBack.
  static void ApplyTemplateRule(engine::ParticleSystem* particle);

  engine::ObjectPool<engine::ParticleSystem>* PoolOf(std::string_view tag) const;

 private:
  void Initialize();
  void CreateAtStart();
  engine::ParticleSystem* CreateFunction(const ParticleClass& entry);
  static void OnParticleGet(engine::ParticleSystem* p);
  static void OnParticleRelease(engine::ParticleSystem* p);
  static void OnParticleDestroy(engine::ParticleSystem* p);
  engine::ParticleSystem* Take(std::string_view poolTag);
  engine::ParticleSystem* Played(engine::ParticleSystem* p);

  bool initialized_ = false;
  std::unordered_map<std::string, std::unique_ptr<engine::ObjectPool<engine::ParticleSystem>>> _particleDictionary;
};

}  // namespace Utilities
