// The engine's kept storage: routine frames and states come back from the block pool, and events
// change their lists in place outside a raise, so that a game that starts routines and subscribes
// every frame stops touching the heap once it has seen its busiest moment.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/BlockPool.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/routine/Routine.h"
#include "support/AllocationCounter.h"
#include "support/Headless.h"

namespace {

TEST(BlockPoolTest, AFreedBlockServesTheNextRequestOfItsSizeClassOnly) {
  struct Case {
    std::size_t first, second;
    bool same;
  };
  const Case cases[] = {
      {100, 100, true},    // the same size
      {97, 112, true},     // one class of 16 bytes
      {112, 113, false},   // neighbouring classes
      {8180, 8192, true},  // the largest class
  };
  for (const Case& c : cases) {
    void* a = engine::BlockPool::Allocate(c.first);
    engine::BlockPool::Free(a, c.first);
    void* b = engine::BlockPool::Allocate(c.second);
    EXPECT_EQ(a == b, c.same) << c.first << " then " << c.second;
    engine::BlockPool::Free(b, c.second);
  }
}

TEST(BlockPoolTest, LargeBlocksGoToTheHeapAndAreNotKept) {
  const std::size_t kept = engine::BlockPool::KeptBlocks();
  void* p = engine::BlockPool::Allocate(engine::BlockPool::kLargest + 1);
  ASSERT_NE(p, nullptr);
  engine::BlockPool::Free(p, engine::BlockPool::kLargest + 1);
  EXPECT_EQ(engine::BlockPool::KeptBlocks(), kept);
}

class KeptStorageTest : public testsupport::HeadlessTest {};

class Host : public engine::Component {};

engine::Routine Twice(int& steps) {
  ++steps;
  co_await engine::NextFrame();
  ++steps;
}

TEST_F(KeptStorageTest, RoutinesStartedEveryFrameStopAllocatingOnceWarm) {
  Host* host = engine::GameObject::Create("host")->AddComponent<Host>();
  int steps = 0;
  auto frame = [&] {
    host->StartCoroutine(Twice(steps));
    host->StartCoroutine(Twice(steps));
    RunFrames(1);
  };
  for (int i = 0; i < 20; ++i) frame();  // the list of routines and the pool reach their size
  testsupport::AllocationCounter counter;
  for (int i = 0; i < 50; ++i) frame();
  EXPECT_EQ(counter.Count(), 0u);
  EXPECT_EQ(steps, 2 * 2 * 70);  // every routine ran both steps (the second in the frame after its start)
}

TEST_F(KeptStorageTest, SubscribingAndUnsubscribingOutsideARaiseReuseTheList) {
  engine::Event<int> e;
  int sum = 0;
  const engine::EventToken keep = e.Add([&](int v) { sum += v; });
  for (int i = 0; i < 4; ++i) e.Remove(e.Add([&](int v) { sum += 100 * v; }));
  testsupport::AllocationCounter counter;
  for (int i = 0; i < 100; ++i) {
    const engine::EventToken t = e.Add([&](int v) { sum += 100 * v; });
    e.Raise(1);
    e.Remove(t);
  }
  EXPECT_EQ(counter.Count(), 0u);
  EXPECT_EQ(sum, 101 * 100);
  // A change made during a raise still waits for the next raise.
  std::vector<int> calls;
  e.Remove(keep);
  engine::EventToken second = 0;
  e.Add([&](int) {
    calls.push_back(1);
    e.Remove(second);
  });
  second = e.Add([&](int) { calls.push_back(2); });
  e.Raise(0);
  e.Raise(0);
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 1}));
}

// As a placement does: a subscription leaves from inside the raise it is called by (a one-shot
// handler), and a new one joins the next time. Neither the marking nor the compaction allocates.
TEST_F(KeptStorageTest, SubscriptionsRemovedDuringARaiseAllocateNothing) {
  // One pointer captured: small handlers are kept inside the function object.
  struct State {
    engine::Event<> e;
    engine::Subscriptions subs;
    engine::EventToken oneShot = 0;
    int calls = 0;
  } s;
  State* st = &s;
  auto subscribe = [st] {
    st->subs.Add(st->e, [st] { ++st->calls; });
    st->oneShot = st->e.Add([st] {
      ++st->calls;
      st->e.Remove(st->oneShot);
    });
  };
  s.e.Add([st] { st->subs.Clear(); });
  for (int i = 0; i < 4; ++i) {
    subscribe();
    s.e.Raise();
  }
  testsupport::AllocationCounter counter;
  for (int i = 0; i < 100; ++i) {
    subscribe();
    s.e.Raise();
    EXPECT_EQ(s.e.Count(), 1u);
  }
  EXPECT_EQ(counter.Count(), 0u);
  EXPECT_EQ(s.calls, 2 * 104);
}

}  // namespace
