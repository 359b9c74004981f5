/*
 * Checks ParticlePool, which lends particle effects by tag and gets them back without help from
 * the caller. Each copy is set to disable its object when it stops and carries a ParticleCallBack
 * with its tag; deactivation, whether by stopping, by a manual release or by destruction, makes
 * that callback give the effect back. The pool therefore has to cope with a return that overlaps
 * another and with one that comes when the idle set is full. Placement, scale, colour, prewarming
 * and failed set-ups are covered as well.
 */
#include "common/ParticlePool.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "PoolFixture.h"

namespace {

using Utilities::ParticleCallBack;
using Utilities::ParticlePool;

class ParticlePoolTest : public pooltest::PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    // A short burst with a child effect; the template itself says nothing about pooling.
    engine::Prefabs::Register("Burst", [](engine::Transform* parent) {
      auto* go = engine::GameObject::Create("Burst", parent);
      go->AddComponentWith<engine::ParticleSystem>([](engine::ParticleSystem& p) {
        p.duration = 0.1f;
        p.startLifetime = 0.1f;
        // Off, so an effect found playing was started by the spawn and not by its own activation.
        p.playOnAwake = false;
      });
      auto* child = engine::GameObject::Create("Sparks", go->transform());
      child->AddComponentWith<engine::ParticleSystem>([](engine::ParticleSystem& p) { p.playOnAwake = false; });
      return go;
    });
  }
  void TearDown() override {
    // The prefab is registered per test and removed here, so its name does not reach tests that
    // have not set it up.
    engine::Prefabs::Unregister("Burst");
    PoolTest::TearDown();
  }
  ParticlePool* Make(int softCap = 0, int hardCap = 5, bool atStart = false) {
    return engine::GameObject::Create("Particles")->AddComponentWith<ParticlePool>(
        [&](ParticlePool& p) { p.particles = {{"Completed", "Burst", softCap, hardCap, atStart}}; });
  }
};

TEST_F(ParticlePoolTest, EveryCopyFollowsTheTemplateRule) {
  auto* pool = Make();
  engine::ParticleSystem* p = pool->Spawn("Completed", glm::vec3(0));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->stopAction, engine::ParticleSystemStopAction::Disable);
  auto* cb = p->GetComponent<ParticleCallBack>();
  ASSERT_NE(cb, nullptr);
  EXPECT_EQ(cb->particleTag, "Completed");
  EXPECT_EQ(cb->particle(), p);
  EXPECT_TRUE(p->isPlaying());
}

TEST_F(ParticlePoolTest, AnEffectThatStopsReturnsByItselfAndIsReused) {
  auto* pool = Make();
  engine::ParticleSystem* p = pool->Spawn("Completed", glm::vec3(1, 2, 3));
  // The root effect emits for 0.1 s and its particles live 0.1 s, so 0.5 s covers its stop, the
  // deactivation and the return.
  RunFor(0.5f);
  EXPECT_FALSE(p->gameObject()->activeSelf());
  EXPECT_EQ(pool->PoolOf("Completed")->CountInactive(), 1);
  EXPECT_EQ(pool->Spawn("Completed", glm::vec3(0)), p);
  EXPECT_TRUE(p->gameObject()->activeSelf());
  EXPECT_EQ(pool->PoolOf("Completed")->CountAll(), 1);
}

TEST_F(ParticlePoolTest, WithoutAPoolADeactivatedEffectIsLeftInactive) {
  auto* pool = Make();
  engine::ParticleSystem* p = pool->Spawn("Completed", glm::vec3(0));
  // A position spawn leaves the effect at the scene root, so it survives the pool. When it stops,
  // its callback finds no pool and must leave it be, without an error.
  engine::Destroy(pool->gameObject());
  RunFor(0.5f);
  EXPECT_FALSE(p->IsDestroyed());
  EXPECT_FALSE(p->gameObject()->activeSelf());
  EXPECT_EQ(log.Errors(), 0);
}

TEST_F(ParticlePoolTest, GivingBackByHandCountsOnceThoughTheDisableHookGivesBackToo) {
  auto* pool = Make();
  engine::ParticleSystem* p = pool->Spawn("Completed", glm::vec3(0));
  // Release deactivates the object, and the callback answers with a second release from within the
  // first. Stored twice, p would come back from both spawns below.
  pool->Release(p, "Completed");
  EXPECT_FALSE(p->gameObject()->activeSelf());
  EXPECT_EQ(pool->PoolOf("Completed")->CountInactive(), 1);
  EXPECT_EQ(pool->Spawn("Completed", glm::vec3(0)), p);
  EXPECT_NE(pool->Spawn("Completed", glm::vec3(0)), p);
  EXPECT_EQ(log.Errors(), 0);
}

TEST_F(ParticlePoolTest, SpawnsPlaceThenPlay) {
  auto* pool = Make();
  auto* parent = engine::GameObject::Create("Shelf")->transform();
  parent->SetPosition({0, 0, 4});
  const engine::Color red{1, 0, 0, 1};
  struct Case {
    const char* name;
    std::function<engine::ParticleSystem*()> spawn;
    glm::vec3 position;
    // Null stands for the scene root: unlike the whole-object pools, this one does not park a
    // spawn under itself.
    engine::Transform* parent;
  };
  const Case cases[] = {
      {"position", [&] { return pool->Spawn("Completed", glm::vec3(1, 0, 0)); }, {1, 0, 0}, nullptr},
      {"colour", [&] { return pool->Spawn("Completed", glm::vec3(2, 0, 0), red); }, {2, 0, 0}, nullptr},
      {"parent", [&] { return pool->Spawn("Completed", parent); }, {0, 0, 4}, parent},
      {"position, parent", [&] { return pool->Spawn("Completed", glm::vec3(3, 0, 0), parent); }, {3, 0, 0}, parent},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    engine::ParticleSystem* p = k.spawn();
    ASSERT_NE(p, nullptr);
    EXPECT_LT(glm::length(p->transform()->position() - k.position), 1e-4f);
    EXPECT_EQ(p->transform()->parent(), k.parent);
    EXPECT_TRUE(p->isPlaying());
    // Played with its children.
    EXPECT_TRUE(p->transform()->GetChild(0)->gameObject()->GetComponent<engine::ParticleSystem>()->isPlaying());
  }
}

TEST_F(ParticlePoolTest, ScaleComesBeforeThePositionAndColourReachesChildEffects) {
  auto* pool = Make();
  // Position comes first and scale second. The position must still read (1, 1, 1), not doubled,
  // after a scale of 2.
  engine::ParticleSystem* p = pool->Spawn("Completed", glm::vec3(1, 1, 1), glm::vec3(2, 2, 2));
  EXPECT_EQ(p->transform()->localScale(), glm::vec3(2));
  EXPECT_EQ(p->transform()->position(), glm::vec3(1));

  const engine::Color tint{0.2f, 0.4f, 0.6f, 1.0f};
  engine::ParticleSystem* q = pool->Spawn("Completed", glm::vec3(0), tint);
  for (auto* each : q->gameObject()->GetComponentsInChildren<engine::ParticleSystem>(true))
    EXPECT_EQ(each->startColor, tint);
}

TEST_F(ParticlePoolTest, PrewarmedEffectsWaitInactiveForTheirFirstUse) {
  auto* pool = Make(2, 5, true);
  EXPECT_EQ(pool->PoolOf("Completed")->CountInactive(), 2);
  pool->Spawn("Completed", glm::vec3(0));
  pool->Spawn("Completed", glm::vec3(0));
  // A total of 2 after two spawns means both came from the prewarmed set.
  EXPECT_EQ(pool->PoolOf("Completed")->CountAll(), 2);
}

TEST_F(ParticlePoolTest, UnknownTagsAndDuplicateEntriesAreLogged) {
  auto* pool = Make();
  EXPECT_EQ(pool->Spawn("PutTheBook", glm::vec3(0)), nullptr);
  pool->Release(nullptr, "PutTheBook");
  EXPECT_EQ(log.Errors(), 2);

  log.lines.clear();
  auto* twice = engine::GameObject::Create("P2")->AddComponentWith<ParticlePool>([](ParticlePool& p) {
    p.particles = {{"a", "Burst", 1, 5, true}, {"a", "Burst", 0, 5, false}, {"b", "Burst", 0, 5, false}};
  });
  EXPECT_EQ(log.Errors(), 1);
  ASSERT_NE(twice->PoolOf("a"), nullptr);
  EXPECT_EQ(twice->PoolOf("a")->CountAll(), 0);  // no pre-warm after a failed set-up
  EXPECT_EQ(twice->PoolOf("b"), nullptr);
}

TEST_F(ParticlePoolTest, DestroyingAnEffectThatIsOutGivesItBackSafely) {
  auto* shelf = engine::GameObject::Create("Shelf");  // made before the pool, so torn down first
  auto* pool = Make(0, 1);
  engine::ParticleSystem* idle = pool->Spawn("Completed", glm::vec3(0));
  engine::ParticleSystem* out = pool->Spawn("Completed", shelf->transform());
  pool->Release(idle, "Completed");  // the idle set is full now
  engine::Ref<engine::ParticleSystem> watch(out);
  // Destroying the shelf takes the effect under it along, and the disable hook returns that effect
  // in the middle of its destruction. The cap of 1 is already used up by idle, so the pool must
  // neither store the effect nor fail on it; the count stays at 1 and the next spawn yields idle.
  engine::Destroy(shelf);
  EXPECT_FALSE(watch);
  EXPECT_EQ(pool->PoolOf("Completed")->CountInactive(), 1);
  RunFrames(1);
  EXPECT_EQ(pool->Spawn("Completed", glm::vec3(0)), idle);
  engine::Engine::Reset();  // everything at once, effects out or not
  EXPECT_EQ(log.Errors(), 0);
}

}  // namespace
