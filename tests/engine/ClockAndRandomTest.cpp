/*
 * Checks the engine's clock and its random numbers. The clock tests step frames under different
 * time scales and compare scaled game time with real time. The random tests draw many values and
 * check the bounds, then reseed to show that a sequence repeats.
 */
#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <set>
#include <string>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Engine.h"
#include "support/Headless.h"
#include "support/LogRecorder.h"

namespace {
using engine::Random;
using engine::Time;

class ClockTest : public testsupport::HeadlessTest {};

// One second at each scale gives 1 + 0.5 + 0 = 1.5 seconds of game time against 3 of real time.
// Frames are counted even at scale 0, 60 to the second, hence 180.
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
  // Integer ranges leave out the upper bound, so 5 must not appear, while the float checks above
  // allow both ends. An empty range such as 7 to 7 gives its lower bound.
  EXPECT_EQ(seen, (std::set<int>{2, 3, 4}));
  EXPECT_EQ(Random::Range(7, 7), 7);

  Random::InitState(99);
  int a = Random::Range(0, 1000000);
  float b = Random::value();
  // The draws must repeat in the same order after reseeding, because each one advances the shared
  // generator.
  Random::InitState(99);
  EXPECT_EQ(Random::Range(0, 1000000), a);
  EXPECT_EQ(Random::value(), b);
}

TEST_F(ClockTest, ANegativeOrNonNumberTimeScaleIsRefused) {
  testsupport::LogRecorder log;
  Time::timeScale = 0.5f;
  for (float bad : {-1.0f, -0.01f, std::numeric_limits<float>::quiet_NaN()}) {
    Time::timeScale = bad;
    EXPECT_EQ(static_cast<float>(Time::timeScale), 0.5f);
  }
  // One error for each refused value. Zero is a valid scale, as the last lines show.
  EXPECT_EQ(log.Errors(), 3);
  float before = Time::time;
  RunFrames(10);
  EXPECT_GT(Time::time, before);  // never backwards
  Time::timeScale = 0.0f;
  EXPECT_EQ(static_cast<float>(Time::timeScale), 0.0f);
}

TEST_F(ClockTest, RealTimeFollowsTheWallClockWhenTheGameStepIsClamped) {
  // A window after a 5 s stall: the game steps 0.1 s, real time takes all 5.
  engine::Engine::Tick(0.1f, 5.0);
  EXPECT_NEAR(Time::time, 0.1f, 1e-6f);
  EXPECT_NEAR(Time::realtimeSinceStartup, 5.0f, 1e-6f);
  EXPECT_NEAR(Time::unscaledDeltaTime, 5.0f, 1e-6f);
  EXPECT_NEAR(Time::deltaTime, 0.1f, 1e-6f);
}

TEST_F(ClockTest, IntegerRangesWiderThanIntMaxStayInRange) {
  struct Case {
    int a, b;
  };
  // INT_MAX - INT_MIN is 4294967295, which overflows an int, and even INT_MIN to 0 spans one more
  // than INT_MAX. With the bounds swapped, the first is still included and the second still left
  // out.
  for (Case c : {Case{INT_MIN, INT_MAX}, Case{INT_MAX, INT_MIN}, Case{-2000000000, 2000000000}, Case{INT_MIN, 0}}) {
    SCOPED_TRACE(std::to_string(c.a) + ".." + std::to_string(c.b));
    bool sawNegative = false, sawPositive = false;
    for (int i = 0; i < 5000; ++i) {
      int v = Random::Range(c.a, c.b);
      if (c.a < c.b) {
        ASSERT_GE(v, c.a);
        ASSERT_LT(v, c.b);
      } else {
        ASSERT_GT(v, c.b);
        ASSERT_LE(v, c.a);
      }
      sawNegative |= v < 0;
      sawPositive |= v > 0;
    }
    EXPECT_TRUE(sawNegative);
    // The range from INT_MIN to 0 holds no positive number, so that check is skipped for it.
    if (c.b > 0 || c.a > 0) {
      EXPECT_TRUE(sawPositive);
    }
  }
}

}  // namespace
