/*
 * Checks the event type's rules: what handlers see when the list changes during a raise, removal
 * by token, and subscriptions that end with their owner.
 */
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

}  // namespace
