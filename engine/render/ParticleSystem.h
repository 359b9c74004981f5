#pragma once
// Particle effects. A played effect emits for `duration` seconds (again and again when looping) and
// is alive until its last particle has died; when it comes to rest after playing, its stop action
// runs (deactivating its object is the one the pools rely on). The particles are simulated with the
// effect's own generator, so effects never draw from the game's global random sequence.
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/render/Color.h"
#include "engine/render/Material.h"

namespace engine {

enum class ParticleSystemStopAction { None, Disable, Destroy, Callback };
enum class ParticleSystemStopBehavior { StopEmittingAndClear, StopEmitting };

struct Particle {
  glm::vec3 position{0.0f};  // world space
  glm::vec3 velocity{0.0f};
  float age = 0.0f;
  float lifetime = 1.0f;
  float size = 1.0f;
  Color color = Colors::white;
};

class ParticleSystem : public Component {
 public:
  // ---- authored ----
  float duration = 5.0f;
  bool loop = false;
  bool playOnAwake = true;
  float startDelay = 0.0f;
  float startLifetime = 1.0f;
  float startSpeed = 5.0f;
  float startSize = 1.0f;
  // A single constant colour given to every new particle.
  Color startColor = Colors::white;
  float gravityModifier = 0.0f;
  float rateOverTime = 10.0f;  // particles per second while emitting
  int burstCount = 0;          // particles emitted at once when a cycle starts
  int maxParticles = 1000;
  float shapeRadius = 0.0f;    // particles start within this sphere around the object
  bool useUnscaledTime = false;
  ParticleSystemStopAction stopAction = ParticleSystemStopAction::None;
  std::uint32_t randomSeed = 0;  // 0: a seed of its own per effect
  MaterialPtr material;

  // ---- controls (withChildren: every effect among the descendants too) ----
  void Play(bool withChildren = true);
  void Stop(bool withChildren = true,
            ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
  void Pause(bool withChildren = true);
  void Clear(bool withChildren = true);
  // Advances the effect by `t` seconds at once (restart: from the beginning).
  void Simulate(float t, bool withChildren = true, bool restart = true);

  bool isPlaying() const { return state_ == State::Playing; }
  bool isEmitting() const;
  bool isPaused() const { return state_ == State::Paused; }
  bool isStopped() const { return state_ == State::Stopped; }
  bool IsAlive(bool withChildren = true) const;
  int particleCount() const { return static_cast<int>(particles_.size()); }
  float time() const { return cycleTime_; }
  const std::vector<Particle>& particles() const { return particles_; }

  // Raised when the effect comes to rest with the stop action Callback.
  Event<ParticleSystem*> stopped;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  enum class State { Stopped, Playing, Paused, Stopping };
  void PlaySelf();
  void StopSelf(ParticleSystemStopBehavior behavior);
  void Step(float dt);
  void Emit(int count);
  float NextFloat();  // [0, 1)
  void Rest();
  std::vector<ParticleSystem*> Family(bool withChildren);

  State state_ = State::Stopped;
  float delayLeft_ = 0.0f;
  float cycleTime_ = 0.0f;
  float emitDebt_ = 0.0f;
  bool burstDone_ = false;
  std::uint32_t rng_ = 0;
  std::vector<Particle> particles_;
};

}  // namespace engine
