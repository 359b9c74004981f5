/*
 * Checks the coroutine waits, timers, singleton lookup and small maths and time helpers on a
 * headless engine whose frames the tests step by hand. The fixture clears the static pools, caches
 * and instances and makes a host object. A test then starts routines on the host or timers on the
 * shared TimerManager, runs a chosen stretch of time and compares counters, pool sizes or frame
 * numbers. Routines and timer actions write into the test's locals by reference, so those locals
 * must outlive the frames that run them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/BetterWaitForSeconds.h"
#include "common/Helper.h"
#include "common/Singleton.h"
#include "common/TimeUtilities.h"
#include "common/Timer.h"
#include "common/WaiterHelpers.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "support/Headless.h"

namespace {
using Quarn::Loft::Utilities::Timer;

class Host : public engine::Component {};
class Manager : public Singleton<Manager> {};

class CommonTest : public testsupport::HeadlessTest {
 protected:
  Host* host = nullptr;
  // The pools, caches and instances are statics that outlive a test, so exact counts such as 10
  // created waits hold only when each test starts from a reset.
  void SetUp() override {
    HeadlessTest::SetUp();
    BetterWaitForSeconds::ResetStatics_();
    Main::Scripts::Utilities::WaiterHelpers::ResetStatics_();
    Timer::ResetStatics_();
    TimerManager::ResetStatics_();
    Manager::ResetStatics_();
    host = engine::GameObject::Create("host")->AddComponent<Host>();
  }
  // Steps of a quarter second are exact in binary, so firing times can be compared exactly.
  static void Quarters(int n) { engine::Engine::RunFrames(n, 0.25f); }
};

// done is a reference kept in the coroutine's frame, so the counter must outlive the routine. It
// goes up only after the wait has ended, which tells a finished routine from a stopped one.
engine::Routine PooledWait(float s, int& done) {
  co_await BetterWaitForSeconds::Wait(s);
  ++done;
}

TEST_F(CommonTest, ZeroWaitEndsOnItsFirstCheckAndGoesBackToItsStack) {
  int done = 0;
  host->StartCoroutine(PooledWait(0.0f, done));
  // StartCoroutine runs the routine up to its first co_await, so one of the five premade waits is
  // out before a frame has passed.
  EXPECT_EQ(BetterWaitForSeconds::waitForSecondsPool().size(), 4u);
  RunFrames(1);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(BetterWaitForSeconds::waitForSecondsPool().size(), 5u);
}

TEST_F(CommonTest, SixWaitsInFlightUseTheFivePremadeAndOneNew) {
  int done = 0;
  for (int i = 0; i < 6; ++i) host->StartCoroutine(PooledWait(0.5f, done));
  EXPECT_TRUE(BetterWaitForSeconds::waitForSecondsPool().empty());
  EXPECT_EQ(BetterWaitForSeconds::CreatedCount_(), 11u);  // 6 game-time, 5 real-time
  RunFor(0.6f);
  EXPECT_EQ(done, 6);
  EXPECT_EQ(BetterWaitForSeconds::waitForSecondsPool().size(), 6u);
}

// Loops without end, so it finishes only by being stopped, and it is then still holding a wait.
engine::Routine PooledWaits(bool realTime, int& done) {
  for (;;) {
    if (realTime) co_await BetterWaitForSeconds::WaitRealtime(10.0f);
    else co_await BetterWaitForSeconds::Wait(10.0f);
    ++done;
  }
}

// Each turn takes one wait of each kind and stops both routines, by single stops on odd turns and
// by StopAllCoroutines on even ones. If a stop lost its wait, 1000 turns would need 2000 waits
// instead of the 10 premade.
TEST_F(CommonTest, StoppedRoutinesGiveTheirPooledWaitsBack) {
  int done = 0;
  for (int i = 0; i < 1000; ++i) {
    auto game = host->StartCoroutine(PooledWaits(false, done));
    auto real = host->StartCoroutine(PooledWaits(true, done));
    if (i % 2) {
      host->StopCoroutine(game);
      host->StopCoroutine(real);
    } else {
      host->StopAllCoroutines();
    }
  }
  EXPECT_EQ(BetterWaitForSeconds::CreatedCount_(), 10u);
  EXPECT_EQ(BetterWaitForSeconds::waitForSecondsPool().size(), 5u);
  EXPECT_EQ(BetterWaitForSeconds::waitForSecondsRealtimePool().size(), 5u);
  EXPECT_EQ(done, 0);
}

TEST_F(CommonTest, ResettingThePoolsKeepsTheWaitsRoutinesAreParkedOn) {
  int done = 0;
  host->StartCoroutine(PooledWait(0.5f, done));
  host->StartCoroutine(PooledWait(0.5f, done));
  // The reset refills the pool with five new waits but must not free the two in use, since their
  // routines still read them. When those end they return as well: 5 + 2 = 7.
  BetterWaitForSeconds::ResetStatics_();
  EXPECT_EQ(BetterWaitForSeconds::waitForSecondsPool().size(), 5u);
  RunFor(0.6f);  // both parked waits are read again here
  EXPECT_EQ(done, 2);
  EXPECT_EQ(BetterWaitForSeconds::waitForSecondsPool().size(), 7u);
}

TEST_F(CommonTest, RealTimeWaitIgnoresTheTimeScale) {
  bool done = false;
  // The flag is a parameter, not a capture: parameters are stored in the coroutine's frame, while
  // the lambda object is gone at the end of this statement and its captures would go with it.
  host->StartCoroutine([](bool& d) -> engine::Routine {
    co_await BetterWaitForSeconds::WaitRealtime(0.5f);
    d = true;
  }(done));
  engine::Time::timeScale = 0.0f;
  RunFor(0.6f);
  EXPECT_TRUE(done);
}

TEST_F(CommonTest, CachedWaitsAreSharedPerExactDuration) {
  using Main::Scripts::Utilities::WaiterHelpers;
  EXPECT_EQ(&WaiterHelpers::GetWait(0.5f), &WaiterHelpers::GetWait(0.5f));
  EXPECT_NE(&WaiterHelpers::GetWait(0.5f), &WaiterHelpers::GetWait(0.50001f));
  EXPECT_EQ(&WaiterHelpers::GetWaitRealTime(1.0f), &WaiterHelpers::GetWaitRealTime(1.0f));
  EXPECT_EQ(WaiterHelpers::WaitDictionary().size(), 2u);
}

TEST_F(CommonTest, DelayedCalls) {
  int a = 0, b = 0;
  host->StartCoroutine(Main::Scripts::Utilities::WaiterHelpers::InvokeAction([&] { ++a; }, 1.0f));
  auto h = host->StartCoroutine(Helper::InvokeAction([&] { ++b; }, 1.0f));
  host->StartCoroutine(Main::Scripts::Utilities::WaiterHelpers::InvokeAction(nullptr, 0.5f));  // no action: fine
  // Three quarters make 0.75 s, so no action may have run; the fourth reaches exactly 1.0 s and
  // both run by then.
  Quarters(3);
  EXPECT_EQ(a + b, 0);
  Quarters(1);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  EXPECT_TRUE(h.IsRunning());  // Helper lasts one more frame
  Quarters(1);
  EXPECT_FALSE(h.IsRunning());
}

// One row of the firing table, for an interval of 1 s. The end comes one full interval after the
// last action, so two iterations act at 1 and 2 and end at 3. Zero iterations skip the action but
// still wait one interval, and -1 gives no end.
struct TimerCase {
  const char* name;
  int iteration;
  bool triggerImmediately;
  std::vector<std::string> expected;  // "A@t" action, "E@t" end, times in seconds
};

TEST_F(CommonTest, TimerFiringTimes) {
  const std::vector<TimerCase> cases = {
      {"two iterations", 2, false, {"A@1", "A@2", "E@3"}},
      {"immediately, one iteration", 1, true, {"A@0", "E@1"}},
      {"zero iterations", 0, false, {"E@1"}},
      {"without end", -1, false, {"A@1", "A@2", "A@3", "A@4"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    double start = engine::Time::timeAsDouble();
    auto stamp = [&](const char* what) {
      // The cast cuts to whole seconds, and the 0.01 keeps a value a hair under 2 from reading as
      // 1. A firing at 1.75 would also read as 1, so the stamps check the second, not the frame.
      got.push_back(std::string(what) + "@" + std::to_string(int(engine::Time::timeAsDouble() - start + 0.01)));
    };
    auto t = Timer::Create([&] { stamp("A"); }, 1.0f, c.iteration, c.triggerImmediately);
    t->OnTimerEnds = [&] { stamp("E"); };
    Quarters(16);
    EXPECT_EQ(got, c.expected) << c.name;
    // The actions refer to this turn's got, so the timer must not outlive the turn. Only the
    // endless one is still running here; for the others this call comes after their end.
    t->DestroySelf();
  }
}

// Each wait starts in the frame where the one before ended, so waits that came one frame late
// would add up to 61, 122, 183.
engine::Routine WaitsASecond(std::vector<int>& frames, bool pooled) {
  for (int i = 0; i < 3; ++i) {
    if (pooled) co_await BetterWaitForSeconds::Wait(1.0f);
    else co_await engine::WaitForSeconds(1.0f);
    frames.push_back(engine::Time::frameCount);
  }
}

TEST_F(CommonTest, TimersAndWaitsEndOnTheSameFrameAtTheEngineStep) {
  // At the engine's own 1/60 s step, one second is 60 frames for a timer and for both waits.
  std::vector<int> timer, wait, pooled, slow;
  Timer::Create([&] { timer.push_back(engine::Time::frameCount); }, 1.0f, 3);
  // A long interval adds up 1800 float steps, so rounding that cost a frame would show here.
  Timer::Create([&] { slow.push_back(engine::Time::frameCount); }, 30.0f, 1);
  host->StartCoroutine(WaitsASecond(wait, false));
  host->StartCoroutine(WaitsASecond(pooled, true));
  RunFrames(60 * 31);
  const std::vector<int> expected{60, 120, 180};
  EXPECT_EQ(timer, expected);
  EXPECT_EQ(wait, expected);
  EXPECT_EQ(pooled, expected);
  EXPECT_EQ(slow, (std::vector<int>{1800}));
}

// One timer's throwing action: before, it skipped the rest of the manager's pass, threw again
// next frame and the manager was disabled (a good 0.1 s timer then fired 0 times in 1 s).
TEST_F(CommonTest, AThrowingTimerActionStopsNoOtherTimer) {
  std::vector<std::string> exceptions, errors;
  engine::Subscriptions subs;
  subs.Add(engine::Application::logMessageReceived, [&](const std::string& m, const engine::StackTrace&, engine::LogType t) {
    if (t == engine::LogType::Exception) exceptions.push_back(m);
    if (t == engine::LogType::Error) errors.push_back(m);
  });
  int before = 0, after = 0, thrown = 0, ended = 0;
  Timer::Create([&] { ++before; }, 0.1f, "before");
  auto bad = Timer::Create([&] { ++thrown, throw std::runtime_error("boom"); }, 0.25f, "faulty");
  Timer::Create([&] { ++after; }, 0.1f, "after");
  auto once = Timer::Create([] { throw std::runtime_error("last"); }, 0.1f, "once", 1);
  once->OnTimerEnds = [&] { ++ended, throw std::runtime_error("end boom"); };
  RunFor(1.0f);
  EXPECT_EQ(before, 10);
  EXPECT_EQ(after, 10);
  EXPECT_EQ(thrown, 2);  // at 0.25 s and 0.5 s; stopped after its second throw
  EXPECT_FALSE(Timer::IsFuncActive("faulty"));
  EXPECT_EQ(ended, 1);  // its one iteration threw, and it still ended on time
  EXPECT_FALSE(Timer::IsFuncActive("once"));
  EXPECT_TRUE(TimerManager::Instance()->enabled());
  // Two come from the faulty timer, one from the action of once and one from its end handler.
  ASSERT_EQ(exceptions.size(), 4u);
  EXPECT_EQ(std::count_if(exceptions.begin(), exceptions.end(),
                          [](const std::string& m) { return m.find("Timer \"faulty\": its action threw: boom") == 0; }),
            2);
  EXPECT_EQ(errors.size(), 1u);
}

TEST_F(CommonTest, ATimerOnAManagerThatIsNoLongerTheInstanceEndsOnce) {
  int ends = 0;
  auto* first = TimerManager::Instance();
  auto t = Timer::Create([] {}, 0.5f, 0);
  t->OnTimerEnds = [&] { ++ends; };
  auto* second = engine::GameObject::Create("second")->AddComponent<TimerManager>();
  ASSERT_EQ(TimerManager::Instance(), second);
  // t was made on the first manager and must be taken off that list, not off the current
  // instance's. Left there it could end again: 2 s has room for four intervals of 0.5 s.
  RunFor(2.0f);
  EXPECT_EQ(ends, 1);
  EXPECT_TRUE(first->_timers().empty());
  auto stopped = Timer::Create([] {}, 0.5f);  // on the second manager now
  engine::GameObject::Create("third")->AddComponent<TimerManager>();
  Timer::RemoveTimer(stopped);
  EXPECT_TRUE(second->_timers().empty());
}

TEST_F(CommonTest, TimerCarriesOvershootAndFiresAtMostOncePerFrame) {
  int fired = 0;
  auto t = Timer::Create([&] { ++fired; }, 0.1f);
  engine::Engine::RunFrames(1, 0.25f);  // 2.5 periods in one frame
  EXPECT_EQ(fired, 1);
  // interval counts down: 0.1 - 0.25 = -0.15, and one period added back leaves -0.05. As that is
  // still below zero, the timer fires again after only 0.01 s more.
  EXPECT_NEAR(t->interval, -0.05f, 1e-5f);
  engine::Engine::RunFrames(1, 0.01f);
  EXPECT_EQ(fired, 2);
}

TEST_F(CommonTest, NamedTimersStopOldestFirstOrAll) {
  auto older = Timer::Create([] {}, 1.0f, std::string("spin"));
  auto newer = Timer::Create([] {}, 1.0f, std::string("spin"));
  Timer::StopTimer("spin");
  EXPECT_EQ(Timer::GetTimer("spin"), newer);
  Timer::Create([] {}, 1.0f, std::string("spin"));
  Timer::StopAllTimers("spin");
  EXPECT_FALSE(Timer::IsFuncActive("spin"));
  Timer::StopTimer("nobody");  // no such timer: nothing happens
  EXPECT_EQ(Timer::GetTimer("nobody"), nullptr);
  auto replaced = Timer::Create([] {}, 1.0f, std::string("x"));
  auto fresh = Timer::Create([] {}, 1.0f, std::string("x"), true);
  EXPECT_EQ(TimerManager::Instance()->_timers().size(), 1u);
  EXPECT_EQ(Timer::GetTimer("x"), fresh);
}

TEST_F(CommonTest, RemovalDuringThePassNeitherSkipsNorRepeats) {
  std::vector<std::string> calls;
  std::shared_ptr<Timer> a, b, c;
  a = Timer::Create([&] { calls.push_back("a"); }, 0.25f, std::string("a"));
  // b is captured by reference because it is assigned only after Create returns; a copy would
  // still be empty. The action takes out its own entry and an earlier one while the list is being
  // walked, yet c must run exactly once.
  b = Timer::Create([&] {
        calls.push_back("b");
        b->DestroySelf();
        Timer::RemoveTimer(a);  // one already updated this pass
        Timer::Create([&] { calls.push_back("new"); }, 0.0f, std::string("new"), 0);
      },
                    0.25f, std::string("b"));
  c = Timer::Create([&] { calls.push_back("c"); }, 0.25f, std::string("c"));
  Quarters(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_FALSE(Timer::IsFuncActive("new"));  // created and updated in the same pass, iteration 0: ended
  EXPECT_TRUE(Timer::IsFuncActive("c"));
  EXPECT_FALSE(Timer::IsFuncActive("a"));
}

TEST_F(CommonTest, TimerManagerIsCreatedOnceAndAgainAfterDestruction) {
  auto* m = TimerManager::Instance();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->gameObject()->name, "TimerManager");
  EXPECT_EQ(TimerManager::Instance(), m);
  Timer::Create([] {}, 1.0f);
  engine::Destroy(m->gameObject());
  auto* again = TimerManager::Instance();
  EXPECT_NE(again, m);
  EXPECT_TRUE(again->_timers().empty());
}

TEST_F(CommonTest, SingletonFindsTheActiveInstanceAndNeverCreatesOne) {
  EXPECT_EQ(Manager::Instance(), nullptr);
  auto* off = engine::GameObject::Create("off", nullptr, false)->AddComponent<Manager>();
  EXPECT_EQ(Manager::Instance(), nullptr);
  off->gameObject()->SetActive(true);
  EXPECT_EQ(Manager::Instance(), off);
  engine::Destroy(off->gameObject());
  // A remembered instance must not outlive its object, so the lookup gives null again and not a
  // stale pointer.
  EXPECT_EQ(Manager::Instance(), nullptr);
  auto* next = engine::GameObject::Create("next")->AddComponent<Manager>();
  EXPECT_EQ(Manager::Instance(), next);
}

// Inputs outside the range clamp to the nearer output end: 20 gives 200 and -5 gives 100. An empty
// input range, 4 to 4, gives outMin instead of a division by zero. A reversed range works too: (2
// - 10) / (0 - 10) = 0.8.
TEST(MathHelpersTest, ClampedRemap) {
  struct Case {
    float v, inMin, inMax, outMin, outMax, expected;
  };
  for (Case c : {Case{5, 0, 10, 100, 200, 150}, Case{20, 0, 10, 100, 200, 200}, Case{3, 4, 4, 0, 1, 0},
                 Case{-5, 0, 10, 100, 200, 100}, Case{2, 10, 0, 0, 1, 0.8f}})
    EXPECT_FLOAT_EQ(MathHelpers::Map(c.v, c.inMin, c.inMax, c.outMin, c.outMax), c.expected) << c.v;
}

// The bounds also pin the unit: in seconds the value would be near 1.7e9 and in microseconds near
// 1.7e15, both outside.
TEST(TimeUtilitiesTest, TimestampIsUnixMilliseconds) {
  double t = TimeUtilities::Timestamp();
  EXPECT_GT(t, 1.7e12);  // after November 2023
  EXPECT_LT(t, 4.1e12);  // before 2100
}

}  // namespace
