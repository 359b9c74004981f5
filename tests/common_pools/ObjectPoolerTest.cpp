/*
 * Checks ObjectPooler, which keeps a ring of copies per tag and hands them out in turn, whether or
 * not the earlier user is done with them. With all copies in use, the oldest is moved to the new
 * place. A spawn activates first and places afterwards, so enable hooks see the old position.
 * Copies destroyed elsewhere leave the ring, and an emptied ring yields null.
 */
#include "common/ObjectPooler.h"

#include <gtest/gtest.h>

#include "PoolFixture.h"

namespace {

using pooltest::Probe;
using Quarn::Loft::Utilities::ObjectPooler;

class ObjectPoolerTest : public pooltest::PoolTest {
 protected:
  ObjectPooler* Make(int size) {
    return engine::GameObject::Create("Pooler")->AddComponentWith<ObjectPooler>(
        [&](ObjectPooler& p) { p.Pools = {{"MoneyIcon", "Probe", size}}; });
  }
};

TEST_F(ObjectPoolerTest, ARingOfThreeSpawnedFourTimesHandsOutTheFirstAgain) {
  auto* pooler = Make(3);
  engine::GameObject* got[4];
  // Four spawns on three copies wrap around, so the fourth takes the first copy and moves it from
  // x = 0 to x = 3.
  for (int i = 0; i < 4; ++i) got[i] = pooler->Spawn("MoneyIcon", glm::vec3(float(i), 0, 0));
  EXPECT_NE(got[0], got[1]);
  EXPECT_NE(got[1], got[2]);
  EXPECT_EQ(got[3], got[0]);
  // Still active from its first use: taken over where it stands, no new enable.
  EXPECT_EQ(got[0]->GetComponent<Probe>()->enables, 2);
  EXPECT_EQ(got[0]->transform()->position(), glm::vec3(3, 0, 0));
  EXPECT_EQ(pooler->transform()->childCount(), 3);
}

TEST_F(ObjectPoolerTest, ActivationComesBeforePlacement) {
  auto* pooler = Make(1);
  engine::GameObject* go = pooler->Spawn("MoneyIcon", glm::vec3(4, 5, 6));
  auto* probe = go->GetComponent<Probe>();
  EXPECT_EQ(probe->positionAtEnable, glm::vec3(0));  // where it waited, under the pooler
  EXPECT_EQ(go->transform()->position(), glm::vec3(4, 5, 6));
}

TEST_F(ObjectPoolerTest, SpawnUnderAParentFacesAsTheParent) {
  auto* pooler = Make(2);
  auto* parent = engine::GameObject::Create("Panel")->transform();
  parent->SetPosition({10, 0, 0});
  parent->SetRotation(pooltest::Yaw(90));
  engine::GameObject* a = pooler->Spawn("MoneyIcon", parent);
  EXPECT_EQ(a->transform()->parent(), parent);
  EXPECT_LT(glm::length(a->transform()->localPosition()), 1e-5f);
  EXPECT_LT(glm::length(a->transform()->forward() - parent->forward()), 1e-4f);

  engine::GameObject* b = pooler->Spawn("MoneyIcon", glm::vec3(1, 2, 3), parent);
  EXPECT_EQ(b->transform()->parent(), parent);
  EXPECT_LT(glm::length(b->transform()->position() - glm::vec3(1, 2, 3)), 1e-4f);
  EXPECT_LT(glm::length(b->transform()->forward() - parent->forward()), 1e-4f);
}

TEST_F(ObjectPoolerTest, ADuplicateTagIsSkippedWithItsWarning) {
  auto* pooler = Make(2);
  pooler->AddToPool("MoneyIcon", "Other", 5);
  ASSERT_EQ(log.Warnings(), 1);
  EXPECT_EQ(log.lines.back().text, "Pooler: \"MoneyIcon\" Tag has already exists! Skipped.");
  // The refused entry asked for five copies of another template; the ring still has two and still
  // yields a Probe, so it was neither extended nor replaced.
  EXPECT_EQ(pooler->PoolDictionary.at("MoneyIcon").size(), 2u);
  EXPECT_NE(pooler->Spawn("MoneyIcon", glm::vec3(0))->GetComponent<Probe>(), nullptr);
}

TEST_F(ObjectPoolerTest, AddToPoolWorksBeforeThePoolerWakes) {
  auto* go = engine::GameObject::Create("Pooler", nullptr, false);
  auto* pooler = go->AddComponent<ObjectPooler>();
  // The object is inactive, so the pooler has not woken yet. The ring is built on the spot, and
  // waking later must leave it in place.
  pooler->AddToPool("Early", "Probe", 2);
  EXPECT_EQ(pooler->PoolDictionary.at("Early").size(), 2u);
  go->SetActive(true);
  EXPECT_NE(pooler->Spawn("Early", glm::vec3(0)), nullptr);
}

TEST_F(ObjectPoolerTest, UnknownTagsAndLostObjectsYieldNothing) {
  auto* pooler = Make(2);
  EXPECT_EQ(pooler->Spawn("Nope", glm::vec3(0)), nullptr);
  EXPECT_EQ(log.Errors(), 1);
  // A ring object destroyed by someone else drops out of the ring.
  engine::GameObject* first = pooler->Spawn("MoneyIcon", glm::vec3(0));
  engine::GameObject* second = pooler->Spawn("MoneyIcon", glm::vec3(0));
  engine::Destroy(first);
  RunFrames(1);
  EXPECT_EQ(pooler->Spawn("MoneyIcon", glm::vec3(0)), second);
  EXPECT_EQ(pooler->Spawn("MoneyIcon", glm::vec3(0)), second);
  // No frame runs before the next spawn, so the pooler has to recognise a destroyed object at
  // once. The empty ring is the second error; losing one copy of two logged nothing.
  engine::Destroy(second);
  EXPECT_EQ(pooler->Spawn("MoneyIcon", glm::vec3(0)), nullptr);
  EXPECT_EQ(log.Errors(), 2);
}

}  // namespace
