/*
 * Checks the generic pool with plain ints and with engine objects. Get hands out an idle element
 * or calls the factory; Release runs the give-back callback and then stores the element or, with
 * the idle set full, passes it to the destroy callback. The fixture's counters record those
 * callbacks, so a test can compare what was made, lent, returned and destroyed.
 */
#include "common/ObjectPool.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "support/Headless.h"
#include "support/LogRecorder.h"

namespace {

using engine::ObjectPool;

struct Counters {
  int created = 0, got = 0, released = 0, destroyed = 0;
};

std::unique_ptr<ObjectPool<int>> IntPool(Counters& c, std::vector<std::unique_ptr<int>>& store, int maxSize) {
  // The pool deals in raw pointers while store owns the ints, so the destroy callback just counts
  // and a pointer stays valid for comparison afterwards. The callbacks refer to c and store, which
  // must outlive the pool.
  return ObjectPool<int>::Create(
      [&] {
        ++c.created;
        store.push_back(std::make_unique<int>(c.created));
        return store.back().get();
      },
      [&](int*) { ++c.got; }, [&](int*) { ++c.released; }, [&](int*) { ++c.destroyed; }, true, 2, maxSize);
}

class ObjectPoolTest : public testsupport::HeadlessTest {
 protected:
  testsupport::LogRecorder log;
  Counters c;
  std::vector<std::unique_ptr<int>> store;
};

TEST_F(ObjectPoolTest, CreatesWheneverNothingIsIdleHoweverManyAreLent) {
  auto pool = IntPool(c, store, 2);
  std::vector<int*> lent;
  for (int i = 0; i < 7; ++i) lent.push_back(pool->Get());
  EXPECT_EQ(c.created, 7);
  EXPECT_EQ(c.got, 7);
  EXPECT_EQ(pool->CountActive(), 7);
  // Given back, the idle one is handed out again before anything new is made.
  pool->Release(lent[3]);
  EXPECT_EQ(pool->Get(), lent[3]);
  EXPECT_EQ(c.created, 7);
}

TEST_F(ObjectPoolTest, GivingBackBeyondTheIdleCapDestroysTheSurplus) {
  auto pool = IntPool(c, store, 2);
  int* a = pool->Get();
  int* b = pool->Get();
  int* extra = pool->Get();
  pool->Release(a);
  pool->Release(b);
  EXPECT_EQ(c.destroyed, 0);
  pool->Release(extra);
  EXPECT_EQ(c.released, 3);  // the give-back callback runs first, for the surplus too
  EXPECT_EQ(c.destroyed, 1);
  EXPECT_EQ(pool->CountInactive(), 2);
  EXPECT_EQ(pool->CountAll(), 2);
}

TEST_F(ObjectPoolTest, RefusesToBeBuiltWithoutRoomForAnIdleObject) {
  for (int maxSize : {0, -3}) {
    SCOPED_TRACE(maxSize);
    EXPECT_EQ(IntPool(c, store, maxSize), nullptr);
    EXPECT_TRUE(log.Contains("Max Size must be greater than 0"));
  }
}

TEST_F(ObjectPoolTest, AnElementIsIdleOnceEvenWhenGivenBackTwice) {
  auto pool = IntPool(c, store, 5);
  int* a = pool->Get();
  pool->Release(a);
  pool->Release(a);
  EXPECT_EQ(log.Errors(), 1);
  EXPECT_EQ(pool->CountInactive(), 1);
  EXPECT_EQ(pool->Get(), a);
  // The Get before this took the one idle entry, so this one must make a new element; had the
  // double release stored it twice, two users would share it.
  EXPECT_NE(pool->Get(), a);
}

TEST_F(ObjectPoolTest, AGiveBackCallbackThatGivesBackAgainCountsOnce) {
  // Declared empty first because the callback captures it by reference. The nested release, made
  // while the first is still under way, is dropped without an error, unlike the repeated one in
  // the test before.
  std::unique_ptr<ObjectPool<int>> pool;
  pool = ObjectPool<int>::Create(
      [&] {
        store.push_back(std::make_unique<int>(0));
        return store.back().get();
      },
      {}, [&](int* e) { pool->Release(e); }, {}, true, 1, 5);
  int* a = pool->Get();
  pool->Release(a);
  EXPECT_EQ(pool->CountInactive(), 1);
  EXPECT_EQ(log.Errors(), 0);
}

TEST_F(ObjectPoolTest, AnIdleObjectDestroyedElsewhereIsNotHandedOut) {
  auto pool = ObjectPool<engine::GameObject>::Create([] { return engine::GameObject::Create("pooled"); },
                                                     [](engine::GameObject* go) { go->SetActive(true); },
                                                     [](engine::GameObject* go) { go->SetActive(false); },
                                                     [](engine::GameObject* go) { engine::Destroy(go); });
  engine::GameObject* a = pool->Get();
  pool->Release(a);
  engine::Destroy(a);
  RunFrames(1);  // its memory is gone now
  // The idle entry refers to freed memory here, so the pool has to notice that without following
  // the pointer, drop the entry from its count and make a new object.
  engine::GameObject* b = pool->Get();
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(b->IsDestroyed());
  EXPECT_EQ(pool->CountAll(), 1);
}

TEST_F(ObjectPoolTest, AFactoryThatMakesNothingYieldsNothing) {
  auto pool = ObjectPool<int>::Create([]() -> int* { return nullptr; }, [&](int*) { ++c.got; });
  EXPECT_EQ(pool->Get(), nullptr);
  EXPECT_EQ(c.got, 0);
  EXPECT_EQ(pool->CountAll(), 0);
  EXPECT_EQ(log.Errors(), 1);
}

}  // namespace
