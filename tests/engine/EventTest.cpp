#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Event.h"

namespace {

TEST(EventTest, HandlersRunInOrderOverTheListAsItWasWhenTheRaiseBegan) {
  engine::Event<int> e;
  std::vector<int> calls;
  // Declared ahead and captured by reference, because the first handler needs a token that exists
  // only after the second Add.
  engine::EventToken second = 0;
  e.Add([&](int v) {
    calls.push_back(v * 10 + 1);
    e.Add([&](int w) { calls.push_back(w * 10 + 9); });  // not in this raise
    e.Remove(second);                                     // still called in this raise
  });
  second = e.Add([&](int v) { calls.push_back(v * 10 + 2); });
  e.Raise(1);
  EXPECT_EQ(calls, (std::vector<int>{11, 12}));
  calls.clear();
  // The second handler is gone now and the one added in the first raise answers with 29. The one
  // added during this raise stays silent.
  e.Raise(2);
  EXPECT_EQ(calls, (std::vector<int>{21, 29}));
}

TEST(EventTest, RemoveByTokenAndHasSubscribers) {
  engine::Event<> e;
  int n = 0;
  EXPECT_FALSE(e.HasSubscribers());
  auto a = e.Add([&] { ++n; });
  auto b = e.Add([&] { n += 10; });
  e.Remove(a);
  e.Remove(a);  // unknown token: nothing happens
  e.Raise();
  EXPECT_EQ(n, 10);
  e.Remove(b);
  EXPECT_FALSE(e.HasSubscribers());
}

TEST(EventTest, SubscriptionsLeaveTogetherAndSurviveTheEventGoingFirst) {
  engine::Event<int> keep;
  auto gone = std::make_unique<engine::Event<int>>();
  int n = 0;
  {
    engine::Subscriptions subs;
    subs.Add(keep, [&](int v) { n += v; });
    subs.Add(*gone, [&](int v) { n += v; });
    // The event dies before the subscriptions do, so their destructor must not touch it.
    gone.reset();
    keep.Raise(1);
    EXPECT_EQ(n, 1);
  }
  keep.Raise(1);
  EXPECT_EQ(n, 1);
  EXPECT_FALSE(keep.HasSubscribers());
}

// Removal during a raise only marks the entry: every raise begun before the removal still calls it,
// none begun after it does, and its captures go when the outermost raise ends.
TEST(EventTest, RemovalsDuringNestedRaisesFollowEachRaisesOwnList) {
  engine::Event<int> e;
  std::vector<int> calls;
  auto capture = std::make_shared<int>(7);
  std::weak_ptr<int> seen = capture;
  engine::EventToken removed = 0;
  e.Add([&](int depth) {
    calls.push_back(depth * 10 + 1);
    if (depth == 0) {
      e.Raise(1);              // begun before the removal: calls the second handler
      e.Remove(removed);
      e.Raise(2);              // begun after it: does not
      EXPECT_FALSE(seen.expired());  // the outer raise is still walking it
      EXPECT_EQ(e.Count(), 1u);
    }
  });
  removed = e.Add([&, capture = std::move(capture)](int depth) { calls.push_back(depth * 10 + *capture); });
  e.Raise(0);
  EXPECT_EQ(calls, (std::vector<int>{1, 11, 17, 21, 7}));
  EXPECT_TRUE(seen.expired());
  EXPECT_EQ(e.Count(), 1u);
  e.Remove(removed);  // already gone: nothing happens
  calls.clear();
  e.Raise(3);
  EXPECT_EQ(calls, (std::vector<int>{31}));
}

// Handlers added during a raise, more than the list has room for, while the handler that adds them
// runs: the raise walks its own entries to the end, a nested raise begun after the additions sees
// them, and a clear during the raise leaves the raise as it was.
TEST(EventTest, AdditionsAndAClearDuringARaiseLeaveItsEntriesInPlace) {
  engine::Event<int> e;
  std::vector<int> calls;
  bool nested = false;
  e.Add([&](int v) {
    calls.push_back(v);
    if (v != 0) return;
    for (int i = 0; i < 40; ++i) e.Add([&, i](int w) { calls.push_back(w * 1000 + i); });
    nested = true;
    e.Raise(1);
    e.Clear();
    EXPECT_FALSE(e.HasSubscribers());
    e.Raise(2);  // after the clear: nothing
  });
  e.Add([&](int v) { calls.push_back(v * 100 + 1); });
  e.Raise(0);
  ASSERT_TRUE(nested);
  std::vector<int> want{0};
  want.push_back(1);  // the nested raise: the first handler, the second, the forty new ones
  want.push_back(101);
  for (int i = 0; i < 40; ++i) want.push_back(1000 + i);
  want.push_back(1);  // the outer raise goes on with the second handler (not the new ones)
  EXPECT_EQ(calls, want);
  EXPECT_FALSE(e.HasSubscribers());
  calls.clear();
  e.Raise(5);
  EXPECT_TRUE(calls.empty());
}

}  // namespace
