#include <gtest/gtest.h>

#include <set>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "support/Headless.h"

namespace {
using engine::Random;
using engine::Time;

class ClockTest : public testsupport::HeadlessTest {};

TEST_F(ClockTest, GameTimeFollowsTheScaleRealTimeDoesNot) {
  RunFor(1.0f);
  Time::timeScale = 0.5f;
  RunFor(1.0f);
  Time::timeScale = 0.0f;
  RunFor(1.0f);
  EXPECT_NEAR(Time::time, 1.5f, 1e-4f);
  EXPECT_NEAR(Time::unscaledTime, 3.0f, 1e-4f);
  EXPECT_NEAR(Time::realtimeSinceStartup, 3.0f, 1e-4f);
  EXPECT_EQ(Time::deltaTime, 0.0f);
  EXPECT_EQ(Time::frameCount, 180);
}

TEST_F(ClockTest, RandomRangesAndRepeatability) {
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    int v = Random::Range(2, 5);
    ASSERT_GE(v, 2);
    ASSERT_LT(v, 5);
    seen.insert(v);
    float f = Random::Range(-1.0f, 1.0f);
    ASSERT_GE(f, -1.0f);
    ASSERT_LE(f, 1.0f);
    float u = Random::value();
    ASSERT_GE(u, 0.0f);
    ASSERT_LE(u, 1.0f);
  }
  EXPECT_EQ(seen, (std::set<int>{2, 3, 4}));
  EXPECT_EQ(Random::Range(7, 7), 7);

  Random::InitState(99);
  int a = Random::Range(0, 1000000);
  float b = Random::value();
  Random::InitState(99);
  EXPECT_EQ(Random::Range(0, 1000000), a);
  EXPECT_EQ(Random::value(), b);
}

}  // namespace
