/*
 * Checks the tagged object pools: objects are lent by tag, placed before they are activated, taken
 * back, and kept idle up to a bound. The typed suite runs the same rules on GenericObjectPool and
 * ObjectPoolerAPI through two traits types, and the plain fixture covers GenericObjectPool's
 * component pools, failed set-ups and recycling. Entries are filled in by the AddComponentWith
 * callback, because set-up reads them before that call returns. A Probe on the lent object records
 * how often, where and under which parent it was enabled, which lets the tests see the order of
 * the steps.
 */
#include "common/GenericObjectPool.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/ObjectPoolerAPI.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/tween/TweenShortcuts.h"
#include "PoolFixture.h"
#include "support/LogRecorder.h"

namespace {

using Main::Scripts::CairnSortAlgorithm::Utilities::GenericObjectPool;
using pooltest::Other;
using pooltest::Probe;
using pooltest::Yaw;

// q and -q are the same rotation, hence the abs. The bound lets about 1.6 degrees through, since
// the dot product is the cosine of half the angle between them.
bool SameRotation(const glm::quat& a, const glm::quat& b) { return std::abs(glm::dot(a, b)) > 0.9999f; }
bool Near(const glm::vec3& a, const glm::vec3& b) { return glm::length(a - b) < 1e-4f; }

// The two components with whole-object pools follow the same rules.
struct GenericTraits {
  using Pool = GenericObjectPool;
  static Pool* Make(int softCap, int hardCap, bool createAtStart) {
    auto* go = engine::GameObject::Create("Pools");
    return go->AddComponentWith<Pool>([&](Pool& p) { p.objectPools = {{"probe", "Probe", softCap, hardCap, createAtStart}}; });
  }
  static engine::ObjectPool<engine::GameObject>* Container(Pool* p) { return p->ObjectPoolOf("probe"); }
};
// Maps the same calls onto this pool's own names. Another kind of pool joins the typed tests by
// offering Pool, Make and Container and being listed in Kinds.
struct ApiTraits {
  using Pool = ObjectPoolerAPI;
  static Pool* Make(int softCap, int hardCap, bool createAtStart) {
    auto* go = engine::GameObject::Create("Pools");
    return go->AddComponentWith<Pool>([&](Pool& p) { p.poolObjects = {{"probe", "Probe", softCap, hardCap, createAtStart}}; });
  }
  static engine::ObjectPool<engine::GameObject>* Container(Pool* p) { return p->PoolOf("probe"); }
};

template <class Traits>
class WholeObjectPoolTest : public pooltest::PoolTest {};
using Kinds = ::testing::Types<GenericTraits, ApiTraits>;
TYPED_TEST_SUITE(WholeObjectPoolTest, Kinds);

TYPED_TEST(WholeObjectPoolTest, EverySpawnPlacesThenActivates) {
  using Pool = typename TypeParam::Pool;
  // Nothing is given back between the cases, so each spawn makes a new object; a reused one would
  // have been enabled more than twice.
  auto* pool = TypeParam::Make(0, 5, false);
  auto* parent = engine::GameObject::Create("Parent")->transform();
  parent->SetPosition({5, 0, 0});
  // The turned parent makes an inherited rotation visible, since a spawn without a rotation
  // argument is expected to end at the identity.
  parent->SetRotation(Yaw(90));
  const glm::vec3 p{1, 2, 3};
  const glm::quat r = Yaw(30);
  const glm::quat none(1, 0, 0, 0);
  struct Case {
    const char* name;
    std::function<engine::GameObject*(Pool*)> spawn;
    glm::vec3 position;
    bool underParent;
    glm::quat rotation;
  };
  const Case cases[] = {
      {"position", [&](Pool* c) { return c->Spawn("probe", p); }, p, false, none},
      {"position, rotation", [&](Pool* c) { return c->Spawn("probe", p, r); }, p, false, r},
      // The rotation is left alone: not the parent's.
      {"parent", [&](Pool* c) { return c->Spawn("probe", parent); }, {5, 0, 0}, true, none},
      {"position, parent", [&](Pool* c) { return c->Spawn("probe", p, parent); }, p, true, none},
      {"position, rotation, parent", [&](Pool* c) { return c->Spawn("probe", p, r, parent); }, p, true, r},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    engine::GameObject* go = k.spawn(pool);
    ASSERT_NE(go, nullptr);
    EXPECT_TRUE(go->activeInHierarchy());
    EXPECT_TRUE(Near(go->transform()->position(), k.position));
    EXPECT_TRUE(SameRotation(go->transform()->rotation(), k.rotation));
    engine::Transform* expectedParent = k.underParent ? parent : pool->transform();
    EXPECT_EQ(go->transform()->parent(), expectedParent);
    // Enabled once when made at the scene root, and again only after it was placed.
    auto* probe = go->template GetComponent<Probe>();
    EXPECT_EQ(probe->enables, 2);
    EXPECT_TRUE(Near(probe->positionAtEnable, k.position));
    EXPECT_EQ(probe->parentAtEnable, expectedParent);
  }
}

TYPED_TEST(WholeObjectPoolTest, IdleCapBoundsOnlyTheIdleSet) {
  auto* pool = TypeParam::Make(0, 2, false);
  engine::GameObject* lent[3];
  // Three are lent although the bound is 2: lent objects do not count against it.
  for (auto*& go : lent) go = pool->Spawn("probe", glm::vec3(0));
  EXPECT_NE(lent[0], lent[1]);
  EXPECT_NE(lent[1], lent[2]);
  // The Ref turns empty when its object is destroyed, which makes the loss visible after the loop.
  engine::Ref<engine::GameObject> last(lent[2]);
  for (auto* go : lent) pool->ReleasePooledObject("probe", go);
  EXPECT_FALSE(lent[0]->activeSelf());
  EXPECT_FALSE(last);  // the third give-back found two idle and destroyed its object
  EXPECT_EQ(TypeParam::Container(pool)->CountInactive(), 2);
  // A reused object keeps its last parent while idle and is parked under the pool again when taken.
  auto* elsewhere = engine::GameObject::Create("Elsewhere")->transform();
  engine::GameObject* again = pool->Spawn("probe", elsewhere);
  pool->ReleasePooledObject("probe", again);
  EXPECT_EQ(again->transform()->parent(), elsewhere);
  // Two objects are idle at this point, so getting this one back shows that the last given back is
  // lent first.
  EXPECT_EQ(pool->Spawn("probe", glm::vec3(0)), again);
  EXPECT_EQ(again->transform()->parent(), pool->transform());
}

TYPED_TEST(WholeObjectPoolTest, PrewarmedObjectsAreReusedBySpawns) {
  auto* pool = TypeParam::Make(3, 5, true);
  EXPECT_EQ(TypeParam::Container(pool)->CountInactive(), 3);
  // Counted after the pre-warm, so three spawns may add nothing and the fourth, with no idle
  // object left, adds exactly one.
  const std::size_t live = engine::Engine::LiveObjectCount();
  for (int i = 0; i < 3; ++i) pool->Spawn("probe", glm::vec3(0));
  EXPECT_EQ(engine::Engine::LiveObjectCount(), live);
  pool->Spawn("probe", glm::vec3(0));
  EXPECT_EQ(engine::Engine::LiveObjectCount(), live + 1);
}

TYPED_TEST(WholeObjectPoolTest, AnUnknownTagIsLoggedAndNothingIsMade) {
  auto* pool = TypeParam::Make(0, 5, false);
  const std::size_t live = engine::Engine::LiveObjectCount();
  EXPECT_EQ(pool->Spawn("nope", glm::vec3(0)), nullptr);
  EXPECT_EQ(pool->Spawn("nope", pool->transform()), nullptr);
  // The pool's own object is handed in under the unknown tag. The refusal must leave it alone,
  // neither deactivated nor destroyed, as the last check shows.
  pool->ReleasePooledObject("nope", pool->gameObject());
  // log sits in a base that depends on TypeParam, so the compiler finds it only through this->.
  EXPECT_EQ(this->log.Errors(), 3);
  EXPECT_TRUE(this->log.Contains("\"nope\""));
  EXPECT_EQ(engine::Engine::LiveObjectCount(), live);
  EXPECT_TRUE(pool->gameObject()->activeSelf());
}

class GenericObjectPoolTest : public pooltest::PoolTest {
 protected:
  GenericObjectPool* Make(std::function<void(GenericObjectPool&)> init) {
    return engine::GameObject::Create("Pools")->AddComponentWith<GenericObjectPool>(init);
  }
  // Names Probe as the wanted component whatever the prefab is, so a test can build a mismatched
  // entry by passing a prefab without one.
  static GenericObjectPool::Pool<engine::Component> Script(std::string tag, std::string prefab, int soft = 0, int hard = 5,
                                                           bool atStart = false) {
    return {std::move(tag), engine::PrefabComponent<engine::Component>::Of<Probe>(std::move(prefab)), soft, hard, atStart};
  }
};

TEST_F(GenericObjectPoolTest, ComponentSpawnsPlaceInTheirOwnOrder) {
  auto* pool = Make([](GenericObjectPool& p) { p.scriptPools = {Script("probe", "Probe")}; });
  auto* parent = engine::GameObject::Create("Parent")->transform();
  parent->SetPosition({5, 0, 0});
  parent->SetRotation(Yaw(90));
  // The scale and the turn together tell a local position from a world one.
  parent->SetLocalScale(glm::vec3(2.0f));
  const glm::vec3 p{1, 2, 3};
  const glm::quat r = Yaw(30);
  const glm::quat none(1, 0, 0, 0);
  struct Case {
    const char* name;
    std::function<Probe*()> spawn;
    glm::vec3 position;
    engine::Transform* parent;
    glm::quat rotation;
  };
  const Case cases[] = {
      {"parent", [&] { return pool->Spawn<Probe>("probe", parent); }, {5, 0, 0}, parent, none},
      {"position", [&] { return pool->Spawn<Probe>("probe", p); }, p, pool->transform(), none},
      {"position, rotation", [&] { return pool->Spawn<Probe>("probe", p, r); }, p, pool->transform(), r},
      {"position, parent", [&] { return pool->Spawn<Probe>("probe", p, parent); }, p, parent, none},
      {"position, rotation, parent", [&] { return pool->Spawn<Probe>("probe", p, r, parent); }, p, parent, r},
      // A local position (scaled and turned by the parent), but a world rotation.
      {"local position", [&] { return pool->SpawnWithLocalPos<Probe>("probe", {1, 0, 0}, r, parent); },
       parent->TransformPoint({1, 0, 0}), parent, r},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Probe* probe = k.spawn();
    ASSERT_NE(probe, nullptr);
    EXPECT_TRUE(probe->gameObject()->activeInHierarchy());
    EXPECT_TRUE(Near(probe->transform()->position(), k.position));
    EXPECT_TRUE(SameRotation(probe->transform()->rotation(), k.rotation));
    EXPECT_EQ(probe->transform()->parent(), k.parent);
    EXPECT_EQ(probe->enables, 2);
    EXPECT_TRUE(Near(probe->positionAtEnable, k.position));
  }
  // Worked out by hand: {1, 0, 0} scaled by 2 is {2, 0, 0}, turned by 90 degrees about y it is {0,
  // 0, -2}, and the parent's {5, 0, 0} is added. This keeps the last case from resting on
  // TransformPoint alone.
  EXPECT_TRUE(Near(parent->TransformPoint({1, 0, 0}), {5, 0, -2}));
}

TEST_F(GenericObjectPoolTest, OneTagNamesTwoPoolsInTheTwoLists) {
  auto* pool = Make([](GenericObjectPool& p) {
    p.objectPools = {{"shared", "Other", 0, 5, false}};
    p.scriptPools = {Script("shared", "Probe")};
  });
  // Spawn without a type argument looks in objectPools and with one in scriptPools, so one tag may
  // stand in both lists.
  engine::GameObject* whole = pool->Spawn("shared", glm::vec3(0));
  Probe* part = pool->Spawn<Probe>("shared", glm::vec3(0));
  ASSERT_NE(whole, nullptr);
  ASSERT_NE(part, nullptr);
  EXPECT_NE(whole->GetComponent<Other>(), nullptr);
  EXPECT_EQ(whole->GetComponent<Probe>(), nullptr);
  // The argument's type chooses the list: a component pointer goes back to the script pool.
  pool->ReleasePooledObject("shared", part);
  EXPECT_EQ(pool->ScriptPoolOf("shared")->CountInactive(), 1);
  EXPECT_EQ(pool->ObjectPoolOf("shared")->CountInactive(), 0);
}

TEST_F(GenericObjectPoolTest, ABaseTypeFitsAndAWrongTypeIsRefusedAfterTheTake) {
  auto* pool = Make([](GenericObjectPool& p) { p.scriptPools = {Script("probe", "Probe")}; });
  engine::Component* asBase = pool->Spawn<engine::Component>("probe", glm::vec3(0));
  ASSERT_NE(asBase, nullptr);
  EXPECT_NE(dynamic_cast<Probe*>(asBase), nullptr);

  // The type is checked after the take, so the caller gets null while the object counts as active:
  // one from the spawn above and one from this call make 2.
  EXPECT_EQ(pool->Spawn<Other>("probe", glm::vec3(0)), nullptr);
  EXPECT_EQ(log.Errors(), 1);
  // The object was taken and activated, and stays lent.
  EXPECT_EQ(pool->ScriptPoolOf("probe")->CountActive(), 2);
  EXPECT_EQ(pool->ScriptPoolOf("probe")->CountInactive(), 0);
}

// Set-up registers objectPools first, then scriptPools, and stops at the first entry it refuses.
// Pools before that entry still lend and later ones do not exist. The pre-warm is skipped even for
// the good entry "a", which asks for 2 objects, so its CountAll is 0 until the first spawn.
TEST_F(GenericObjectPoolTest, ADuplicateTagStopsTheSetUpAtThatEntry) {
  struct Case {
    const char* name;
    std::function<void(GenericObjectPool&)> init;
    std::vector<std::string> wholeTags, scriptTags;  // what must work afterwards
    std::vector<std::string> missingTags;
  };
  const Case cases[] = {
      {"in objectPools",
       [](GenericObjectPool& p) {
         p.objectPools = {{"a", "Probe", 2, 5, true}, {"a", "Probe", 0, 5, false}, {"b", "Probe", 0, 5, false}};
         p.scriptPools = {Script("c", "Probe")};
       },
       {"a"}, {}, {"b", "c"}},
      {"in scriptPools",
       [](GenericObjectPool& p) {
         p.objectPools = {{"a", "Probe", 2, 5, true}};
         p.scriptPools = {Script("c", "Probe"), Script("c", "Probe"), Script("d", "Probe")};
       },
       {"a"}, {"c"}, {"d"}},
      {"an idle cap of 0",
       [](GenericObjectPool& p) {
         p.objectPools = {{"a", "Probe", 2, 5, true}, {"z", "Probe", 0, 0, false}, {"b", "Probe", 0, 5, false}};
       },
       {"a"}, {}, {"z", "b"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Cleared so that an error from an earlier case cannot satisfy this one's check.
    log.lines.clear();
    auto* pool = Make(k.init);
    EXPECT_GE(log.Errors(), 1);
    for (const auto& t : k.wholeTags) {
      ASSERT_NE(pool->ObjectPoolOf(t), nullptr) << t;
      EXPECT_EQ(pool->ObjectPoolOf(t)->CountAll(), 0) << "no pre-warm after a failed set-up";
      EXPECT_NE(pool->Spawn(t, glm::vec3(0)), nullptr);
    }
    for (const auto& t : k.scriptTags) EXPECT_NE(pool->Spawn<Probe>(t, glm::vec3(0)), nullptr) << t;
    // Both lists are asked, since a missing tag may have been meant for either.
    for (const auto& t : k.missingTags) {
      EXPECT_EQ(pool->ObjectPoolOf(t), nullptr) << t;
      EXPECT_EQ(pool->ScriptPoolOf(t), nullptr) << t;
    }
    engine::Destroy(pool->gameObject());
  }
}

TEST_F(GenericObjectPoolTest, ATemplateWithoutTheNamedComponentLendsNothing) {
  // The entry wants a Probe, but the Other prefab has none. That comes out only once a copy
  // exists, so the copy has to be destroyed again.
  auto* pool = Make([](GenericObjectPool& p) { p.scriptPools = {Script("probe", "Other")}; });
  const std::size_t live = engine::Engine::LiveObjectCount();
  EXPECT_EQ(pool->Spawn<Probe>("probe", glm::vec3(0)), nullptr);
  RunFrames(1);
  EXPECT_EQ(engine::Engine::LiveObjectCount(), live);  // the useless copy is gone again
  EXPECT_GE(log.Errors(), 1);
}

TEST_F(GenericObjectPoolTest, AGiveBackUnderTheWrongTagIsRefused) {
  // Hides the fixture's log, so the count covers only what is logged from here on.
  testsupport::LogRecorder log;
  auto* pool = Make([](GenericObjectPool& p) { p.objectPools = {{"a", "Probe", 0, 5, false}, {"b", "Other", 0, 5, false}}; });
  engine::GameObject* fromA = pool->Spawn("a", glm::vec3(0.0f));
  ASSERT_NE(fromA, nullptr);
  pool->ReleasePooledObject("b", fromA);
  EXPECT_EQ(log.Errors(), 1);
  EXPECT_EQ(pool->ObjectPoolOf("b")->CountInactive(), 0);
  // Had b's pool accepted fromA, this spawn would have handed it out, as idle objects are lent
  // before new ones are made.
  engine::GameObject* fromB = pool->Spawn("b", glm::vec3(0.0f));
  ASSERT_NE(fromB, nullptr);
  EXPECT_NE(fromB, fromA);
  EXPECT_EQ(fromB->GetComponent<Probe>(), nullptr);  // b's own template, not a's object
  pool->ReleasePooledObject("a", fromA);  // the right tag still takes it back
  EXPECT_EQ(pool->ObjectPoolOf("a")->CountInactive(), 1);
}

TEST_F(GenericObjectPoolTest, IsTheScenesSingleInstance) {
  auto* pool = Make([](GenericObjectPool& p) { p.objectPools = {{"a", "Probe", 0, 5, false}}; });
  EXPECT_EQ(GenericObjectPool::Instance(), pool);
}

// A recycled object goes as a destroyed one would for everyone who knew it (inactive, its handles
// empty, off its parent, a tween linked to it ended) and is not handed out again in its frame; from
// the next frame on it is, placed as a new one with its reset run. A stranger is destroyed instead;
// one beyond the pool's bound is destroyed when it joins.
TEST_F(GenericObjectPoolTest, ARecycledObjectGoesAtOnceAndComesBackAsNewAfterItsFrame) {
  // The reset callback captures nothing and counts through a static, which is set to 0 below in
  // case the test runs more than once in a process.
  static int resets = 0;
  resets = 0;
  auto* pool = Make([](GenericObjectPool& p) { p.scriptPools = {Script("probe", "Probe", 0, 1)}; });
  auto* parent = engine::GameObject::Create("Parent")->transform();
  Probe* a = pool->Spawn<Probe>("probe", glm::vec3(1, 2, 3), Yaw(40), parent);
  ASSERT_NE(a, nullptr);
  // The zero scale, like the turn and the parent above, is state that must not survive into the
  // next use.
  a->transform()->SetLocalScale(glm::vec3(0.0f));
  const engine::Ref<Probe> handle(a);
  const engine::Ref<engine::GameObject> objectHandle(a->gameObject());
  // Left running, this tween would drag the object towards {9, 9, 9} after it had been lent again.
  engine::Tween tween = engine::LocalMoveTo(a->transform(), glm::vec3(9.0f), 1.0f).SetLink(a->gameObject());

  // The callback is kept, not run: resets is still 0 after the give-back and is 1 once the object
  // has been lent again.
  EXPECT_TRUE(pool->RecyclePooledObject("probe", a, [](engine::Component*) { ++resets; }));
  // Entering the object a second time could let it be lent to two callers at once. This call
  // passes no callback, and the first one's still runs.
  EXPECT_TRUE(pool->RecyclePooledObject("probe", a));  // given back already: nothing more
  EXPECT_FALSE(handle);
  EXPECT_FALSE(objectHandle);
  EXPECT_FALSE(tween.IsActive());
  // The object itself lives on; it is the handles taken before the give-back that are cut off.
  EXPECT_FALSE(a->IsDestroyed());
  EXPECT_FALSE(a->gameObject()->activeSelf());
  EXPECT_EQ(a->transform()->parent(), nullptr);
  EXPECT_TRUE(parent->Children_().empty());
  // a is waiting and not yet idle, so the pool has to make another.
  Probe* b = pool->Spawn<Probe>("probe", glm::vec3(0.0f));  // the same frame: a new one
  ASSERT_NE(b, nullptr);
  EXPECT_NE(b, a);
  EXPECT_EQ(resets, 0);

  RunFrames(1);
  Probe* again = pool->Spawn<Probe>("probe", glm::vec3(4, 0, 0));
  EXPECT_EQ(again, a);
  EXPECT_EQ(resets, 1);
  EXPECT_TRUE(Near(a->transform()->position(), {4, 0, 0}));
  EXPECT_TRUE(SameRotation(a->transform()->rotation(), glm::quat(1, 0, 0, 0)));
  EXPECT_TRUE(Near(a->transform()->localScale(), glm::vec3(1.0f)));
  EXPECT_TRUE(a->gameObject()->activeSelf());
  EXPECT_TRUE(engine::Ref<Probe>(a));  // new handles see it

  // Two given back, room for one idle: the second is destroyed when they join.
  EXPECT_TRUE(pool->RecyclePooledObject("probe", a));
  EXPECT_TRUE(pool->RecyclePooledObject("probe", b));
  const engine::Ref<Probe> second(b);  // taken after the give-back: it follows b from here on
  RunFrames(1);
  // The handle still holds after the frame and is empty only after the next spawn, so it is the
  // spawn that lets the waiting objects join and drops the one too many.
  EXPECT_TRUE(second);
  EXPECT_EQ(pool->Spawn<Probe>("probe", glm::vec3(0.0f)), a);  // they join in the order given back
  EXPECT_FALSE(second);                                         // beyond the bound: destroyed
  // a is the one left, now lent; the destroyed b is no longer counted.
  EXPECT_EQ(pool->ScriptPoolOf("probe")->CountAll(), 1);

  // Not this pool's: destroyed, as before recycling existed.
  auto* stranger = engine::GameObject::Create("Stranger")->AddComponent<Probe>();
  const engine::Ref<Probe> strangerHandle(stranger);
  // False tells the caller that the pool did not take the object. It is destroyed at once, with no
  // frame run, so the caller must let go of it after either result.
  EXPECT_FALSE(pool->RecyclePooledObject("probe", stranger));
  EXPECT_FALSE(strangerHandle);
  EXPECT_TRUE(stranger->IsDestroyed());
}

}  // namespace
