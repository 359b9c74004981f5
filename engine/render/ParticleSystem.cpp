/*
 * Steps particle effects on the CPU as a small state machine. Playing emits and moves particles,
 * Stopping only moves what is left, Paused freezes both, and Stopped does nothing. Play, Stop and
 * Pause merely change that state for one effect or its family; Step, driven by Update or Simulate,
 * does the emitting, ageing and removal. Once a Stopping effect has no particles, Step ends in
 * Rest, which runs the stop action.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
// Keeps a cycle's length above zero, since Step takes a remainder by it when looping.
constexpr float kMinDuration = 0.05f;
std::uint32_t g_seedCounter = 0x9e3779b9u;
}  // namespace

void ParticleSystem::Awake() {
  // Without an authored seed, each effect advances the shared counter, so effects created together
  // get different patterns.
  rng_ = randomSeed != 0 ? randomSeed : (g_seedCounter += 0x6d2b79f5u);
  // Zero is a fixed point of the xorshift in NextFloat: every later draw would be 0.
  if (rng_ == 0) rng_ = 1;
}

void ParticleSystem::OnEnable() {
  if (playOnAwake) PlaySelf();
}

void ParticleSystem::OnDisable() {
  // An effect whose object goes inactive stops and loses its particles, without its stop action.
  state_ = State::Stopped;
  particles_.clear();
}

std::vector<ParticleSystem*> ParticleSystem::Family(bool withChildren) {
  if (!withChildren) return {this};
  std::vector<ParticleSystem*> all = gameObject()->GetComponentsInChildren<ParticleSystem>(true);
  if (std::find(all.begin(), all.end(), this) == all.end()) all.insert(all.begin(), this);
  return all;
}

void ParticleSystem::Play(bool withChildren) {
  // Every effect spawned plays its family: walked in place, with no list made (PlaySelf only sets
  // its own state), in Family's order: a system the walk skips (destroyed) comes first.
  if (!withChildren) return PlaySelf();
  if (IsDestroyed() || gameObject()->IsDestroyed()) PlaySelf();
  gameObject()->ForEachComponentInChildren<ParticleSystem>([](ParticleSystem* p) { p->PlaySelf(); }, true);
}

void ParticleSystem::PlaySelf() {
  // A second Play does not restart a running effect, and one on a paused effect resumes where it
  // was. From Stopping it starts a new cycle but keeps the particles still in flight.
  if (state_ == State::Playing) return;
  if (state_ == State::Paused) {
    state_ = State::Playing;
    return;
  }
  // Still zero only when Awake has not run yet.
  if (rng_ == 0) rng_ = randomSeed != 0 ? randomSeed : (g_seedCounter += 0x6d2b79f5u);
  state_ = State::Playing;
  delayLeft_ = std::max(0.0f, startDelay);
  cycleTime_ = 0.0f;
  emitDebt_ = 0.0f;
  burstDone_ = false;
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
  for (ParticleSystem* p : Family(withChildren)) p->StopSelf(behavior);
}

void ParticleSystem::StopSelf(ParticleSystemStopBehavior behavior) {
  if (state_ == State::Stopped) return;
  if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) particles_.clear();
  // Comes to rest (and runs its stop action) in its next step, once no particle is left.
  state_ = State::Stopping;
}

void ParticleSystem::Pause(bool withChildren) {
  for (ParticleSystem* p : Family(withChildren))
    if (p->state_ == State::Playing) p->state_ = State::Paused;
}

void ParticleSystem::Clear(bool withChildren) {
  for (ParticleSystem* p : Family(withChildren)) p->particles_.clear();
}

void ParticleSystem::Simulate(float t, bool withChildren, bool restart) {
  for (ParticleSystem* p : Family(withChildren)) {
    if (restart) {
      // PlaySelf ignores an effect that is already playing and only resumes a paused one, so the
      // state is reset first.
      p->state_ = State::Stopped;
      p->particles_.clear();
      p->PlaySelf();
    }
    float left = std::max(0.0f, t);
    // Time is cut into steps of at most 0.1 s: 0.25 runs as 0.1, 0.1 and 0.05. A step can run the
    // stop action, which may destroy the effect, hence the check each time round.
    while (left > 0.0f && !p->IsDestroyed()) {
      float dt = std::min(left, 0.1f);
      p->Step(dt);
      left -= dt;
    }
  }
}

bool ParticleSystem::isEmitting() const { return state_ == State::Playing && delayLeft_ <= 0.0f; }

bool ParticleSystem::IsAlive(bool withChildren) const {
  if (state_ != State::Stopped || !particles_.empty()) return true;
  if (!withChildren) return false;
  for (ParticleSystem* p : gameObject()->GetComponentsInChildren<ParticleSystem>(true))
    if (p != this && (p->state_ != State::Stopped || !p->particles_.empty())) return true;
  return false;
}

void ParticleSystem::Update() { Step(useUnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime); }

float ParticleSystem::NextFloat() {
  // xorshift32
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // The top 24 bits over 2^24 fit a float exactly, so the result never rounds up to 1.
  return static_cast<float>(rng_ >> 8) / 16777216.0f;
}

void ParticleSystem::Emit(int count) {
  const glm::vec3 origin = transform()->position();
  // Particles over the cap are dropped, not postponed: Step has already taken them off its debt.
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < std::max(0, maxParticles); ++i) {
    // A direction on the unit sphere, then a start point inside the shape's sphere.
    float z = NextFloat() * 2.0f - 1.0f;
    float a = NextFloat() * 6.2831853f;
    float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    glm::vec3 dir{r * std::cos(a), r * std::sin(a), z};
    Particle p;
    // The cube root spreads starts evenly through the volume instead of crowding the centre: a
    // draw of 0.125 lands at half the radius.
    p.position = origin + dir * (shapeRadius * std::cbrt(NextFloat()));
    p.velocity = dir * startSpeed;
    p.lifetime = std::max(0.001f, startLifetime);
    p.size = startSize;
    p.color = startColor;
    particles_.push_back(p);
  }
}

void ParticleSystem::Step(float dt) {
  // Stopping passes, so that remaining particles can finish.
  if (state_ == State::Paused || state_ == State::Stopped || dt < 0.0f) return;
  if (state_ == State::Playing) {
    float live = dt;  // the part of this step after the start delay
    if (delayLeft_ > 0.0f) {
      delayLeft_ -= dt;
      // With 0.04 s of delay left and a step of 0.1, the remaining 0.06 counts as emitting time.
      live = delayLeft_ > 0.0f ? 0.0f : -delayLeft_;
      delayLeft_ = std::max(0.0f, delayLeft_);
    }
    if (delayLeft_ <= 0.0f) {
      if (!burstDone_) {
        burstDone_ = true;
        Emit(burstCount);
      }
      const float cycle = std::max(kMinDuration, duration);
      float emitTime = std::min(live, cycle - cycleTime_);
      // Carries fractions of a particle between steps. At 10 per second and 0.016 s steps the debt
      // grows by 0.16; the seventh step reaches 1.12, emits one and keeps 0.12.
      emitDebt_ += std::max(0.0f, rateOverTime) * std::max(0.0f, emitTime);
      int n = static_cast<int>(emitDebt_);
      emitDebt_ -= static_cast<float>(n);
      Emit(n);
      cycleTime_ += live;
      if (cycleTime_ >= cycle) {
        if (loop) {
          cycleTime_ = std::fmod(cycleTime_, cycle);
          burstDone_ = false;
        } else {
          cycleTime_ = cycle;
          state_ = State::Stopping;
        }
      }
    }
  }
  const glm::vec3 gravity{0.0f, -9.81f * gravityModifier, 0.0f};
  // Particles emitted above also move and age by the full step.
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  // Kept last, because the stop action may deactivate the object or call handlers that change this
  // effect.
  if (state_ == State::Stopping && particles_.empty()) Rest();
}

void ParticleSystem::Rest() {
  // Set before the action, so a handler that plays the effect again is not overwritten.
  state_ = State::Stopped;
  switch (stopAction) {
    case ParticleSystemStopAction::None:
      break;
    case ParticleSystemStopAction::Disable:
      gameObject()->SetActive(false);
      break;
    case ParticleSystemStopAction::Destroy:
      engine::Destroy(gameObject());
      break;
    case ParticleSystemStopAction::Callback:
      stopped.Raise(this);
      break;
  }
}

}  // namespace engine
