/*
 * Runs particle effects over simulated time and checks when they emit, when they count as playing
 * or alive, and what happens once they end. Make sets up an effect that waits for Play, with
 * short-lived particles so that the end comes soon. The stop action waits until emission has ended
 * and the last particle has died, so the tests step past the duration and then past the lifetime.
 */
#include "engine/render/ParticleSystem.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Random.h"
#include "support/Headless.h"

namespace {

using engine::ParticleSystem;
using engine::ParticleSystemStopAction;

class ParticleEffectTest : public testsupport::HeadlessTest {
 protected:
  ParticleSystem* Make(float duration, bool loop, ParticleSystemStopAction action) {
    auto* go = engine::GameObject::Create("Effect");
    // The fields are set through the callback, so playOnAwake is already false when the component
    // wakes and nothing plays before Play is called.
    return go->AddComponentWith<ParticleSystem>([&](ParticleSystem& p) {
      p.duration = duration;
      p.loop = loop;
      p.startLifetime = 0.2f;
      p.rateOverTime = 60.0f;
      p.burstCount = 5;
      p.playOnAwake = false;
      p.stopAction = action;
    });
  }
};

TEST_F(ParticleEffectTest, AnEffectPlaysForItsDurationThenRunsItsStopActionOnceItsParticlesDie) {
  ParticleSystem* p = Make(0.5f, false, ParticleSystemStopAction::Disable);
  EXPECT_FALSE(p->isPlaying());
  p->Play();
  EXPECT_TRUE(p->isPlaying());
  RunFrames(2);
  EXPECT_GE(p->particleCount(), 5);  // the burst, then the rate
  RunFor(0.45f);
  EXPECT_TRUE(p->gameObject()->activeSelf());
  RunFor(0.1f);  // past the duration: no more emission, particles still alive
  EXPECT_FALSE(p->isPlaying());
  EXPECT_TRUE(p->IsAlive());
  EXPECT_TRUE(p->gameObject()->activeSelf());
  // Emission ends at 0.5 seconds and a particle lives 0.2, so none is left after 0.7; by now more
  // than 0.8 have passed.
  RunFor(0.25f);  // the last particles have died
  EXPECT_FALSE(p->gameObject()->activeSelf());
  EXPECT_EQ(p->particleCount(), 0);
}

TEST_F(ParticleEffectTest, StopActions) {
  struct Case {
    ParticleSystemStopAction action;
    bool active, destroyed, raised;
  };
  const Case cases[] = {
      {ParticleSystemStopAction::None, true, false, false},
      {ParticleSystemStopAction::Disable, false, false, false},
      {ParticleSystemStopAction::Destroy, false, true, false},
      {ParticleSystemStopAction::Callback, true, false, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.action));
    ParticleSystem* p = Make(5.0f, true, k.action);
    // The Ref turns false once the object is destroyed, which a plain pointer could not show.
    engine::Ref<engine::GameObject> go(p->gameObject());
    int raised = 0;
    p->stopped.Add([&](ParticleSystem* s) { raised += s == p ? 1 : 0; });
    p->Play();
    // Longer than the 5 second duration, so the loop has to start over at least once.
    RunFor(6.0f);
    EXPECT_TRUE(p->isPlaying());  // a looping effect plays on
    p->Stop();
    // Stop ends emission only; the action needs the remaining particles to live out their 0.2
    // seconds first.
    RunFor(0.3f);
    EXPECT_EQ(!go, k.destroyed);
    if (go) {
      EXPECT_EQ(go->activeSelf(), k.active);
    }
    EXPECT_EQ(raised, k.raised ? 1 : 0);
  }
}

TEST_F(ParticleEffectTest, ChildrenPlayAndStopWithTheirParentUnlessAskedOtherwise) {
  ParticleSystem* parent = Make(1.0f, true, ParticleSystemStopAction::None);
  auto* childGo = engine::GameObject::Create("Child", parent->transform());
  auto* child = childGo->AddComponentWith<ParticleSystem>([](ParticleSystem& p) { p.playOnAwake = false; });
  parent->Play(false);
  EXPECT_FALSE(child->isPlaying());
  // The parent is already playing, yet the call must still reach the child.
  parent->Play();
  EXPECT_TRUE(child->isPlaying());
  parent->Stop();
  EXPECT_FALSE(child->isPlaying());
}

TEST_F(ParticleEffectTest, DeactivationClearsWithoutTheStopActionAndEnablePlaysOnAwake) {
  ParticleSystem* p = Make(1.0f, false, ParticleSystemStopAction::Destroy);
  // The component has already woken, so this changes only what the next activation does.
  p->playOnAwake = true;
  p->Play();
  RunFrames(3);
  p->gameObject()->SetActive(false);
  EXPECT_FALSE(p->isPlaying());
  EXPECT_EQ(p->particleCount(), 0);
  // The stop action is Destroy, so a surviving component proves that deactivation did not run it.
  EXPECT_FALSE(p->IsDestroyed());
  p->gameObject()->SetActive(true);
  EXPECT_TRUE(p->isPlaying());
}

TEST_F(ParticleEffectTest, EffectsDoNotDrawFromTheGamesRandomSequence) {
  engine::Random::InitState(7);
  float expected[3] = {engine::Random::value(), engine::Random::value(), engine::Random::value()};
  engine::Random::InitState(7);
  ParticleSystem* p = Make(1.0f, true, ParticleSystemStopAction::None);
  p->Play();
  RunFrames(10);
  // Without live particles the comparison below would prove nothing, as no random values would
  // have been needed.
  ASSERT_GT(p->particleCount(), 0);
  for (float e : expected) EXPECT_EQ(engine::Random::value(), e);
}

}  // namespace
