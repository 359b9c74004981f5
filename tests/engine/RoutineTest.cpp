/*
 * Runs coroutines on a headless engine and checks in which frame each kind of wait lets them go
 * on, and what ends them early. The routines report through references to the fixture's log or to
 * a test's local flag, so what is there after a given number of frames shows how far each one got.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/routine/Routine.h"
#include "support/Headless.h"

namespace {
using engine::Routine;

class Host : public engine::Component {};

// The engine asks keepWaiting once per frame and resumes the routine on the first false.
// Countdown{3} counts to 2, 1, then 0, so it ends in the third frame; a poll at the co_await
// itself would end it one frame early.
struct Countdown {
  int left;
  bool keepWaiting() { return --left > 0; }
};

class RoutineTest : public testsupport::HeadlessTest {
 protected:
  Host* host = nullptr;
  std::vector<std::string> log;
  void SetUp() override {
    HeadlessTest::SetUp();
    host = engine::GameObject::Create("host")->AddComponent<Host>();
  }
};

Routine Steps(std::vector<std::string>& log) {
  log.push_back("a");
  co_await engine::NextFrame();
  log.push_back("b");
  co_await engine::NextFrame();
  log.push_back("c");
}

TEST_F(RoutineTest, FirstStepRunsInsideStartCoroutineThenOneStepPerFrame) {
  auto h = host->StartCoroutine(Steps(log));
  EXPECT_EQ(log, (std::vector<std::string>{"a"}));
  EXPECT_TRUE(h.IsRunning());
  RunFrames(1);
  EXPECT_EQ(log.size(), 2u);
  RunFrames(1);
  EXPECT_EQ(log.size(), 3u);
  EXPECT_FALSE(h.IsRunning());
}

TEST_F(RoutineTest, DeactivatingTheObjectStopsButDisablingTheComponentDoesNot) {
  auto h = host->StartCoroutine(Steps(log));
  host->SetEnabled(false);
  RunFrames(1);
  EXPECT_EQ(log.size(), 2u);
  host->gameObject()->SetActive(false);
  EXPECT_FALSE(h.IsRunning());
  // Reactivating the object does not revive a stopped routine: "c" stays out of the log.
  host->gameObject()->SetActive(true);
  RunFrames(3);
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(RoutineTest, DestroyStopsAndInactiveObjectCannotStart) {
  auto h = host->StartCoroutine(Steps(log));
  engine::Destroy(host->gameObject());
  EXPECT_FALSE(h.IsRunning());
  auto* off = engine::GameObject::Create("off", nullptr, false)->AddComponent<Host>();
  // Starting on an inactive object gives an empty handle and runs not even the first step, which
  // would log a second "a".
  auto h2 = off->StartCoroutine(Steps(log));
  EXPECT_FALSE(h2);
  EXPECT_EQ(log.size(), 1u);
}

Routine WaitGame(float s, bool& done) {
  co_await engine::WaitForSeconds(s);
  done = true;
}
Routine WaitReal(float s, bool& done) {
  co_await engine::WaitForSecondsRealtime(s);
  done = true;
}

TEST_F(RoutineTest, GameTimeWaitStallsAtTimeScaleZeroRealTimeWaitDoesNot) {
  bool game = false, real = false;
  host->StartCoroutine(WaitGame(0.5f, game));
  host->StartCoroutine(WaitReal(0.5f, real));
  engine::Time::timeScale = 0.0f;
  RunFor(1.0f);
  EXPECT_FALSE(game);
  EXPECT_TRUE(real);
  engine::Time::timeScale = 1.0f;
  RunFor(0.5f);
  EXPECT_TRUE(game);
}

TEST_F(RoutineTest, WaitForSecondsEndsOnTheFirstFrameAtOrPastItsTime) {
  struct Case {
    float seconds;
    int frames;  // frames at 1/60 s until it ends
  };
  // A zero wait still costs one frame, and 0.26 s is 15.6 frames, so it ends on the 16th. The cap
  // of 200 turns a wait that never ends into a failed count instead of a hang.
  for (Case c : {Case{0.0f, 1}, Case{0.5f, 30}, Case{1.0f, 60}, Case{0.26f, 16}}) {
    bool done = false;
    host->StartCoroutine(WaitGame(c.seconds, done));
    int frames = 0;
    while (!done && frames < 200) {
      RunFrames(1);
      ++frames;
    }
    EXPECT_EQ(frames, c.frames) << "seconds " << c.seconds;
  }
}

Routine Until(std::function<bool()> p, std::vector<std::string>& log, const char* tag) {
  co_await engine::WaitUntil(std::move(p));
  log.push_back(tag);
}
Routine While(std::function<bool()> p, std::vector<std::string>& log, const char* tag) {
  co_await engine::WaitWhile(std::move(p));
  log.push_back(tag);
}
Routine Custom(std::vector<std::string>& log) {
  co_await Countdown{3};
  log.push_back("custom");
}
Routine EndOfFrame(std::vector<std::string>& log) {
  co_await engine::WaitForEndOfFrame();
  log.push_back("end");
}

TEST_F(RoutineTest, ConditionWaitsAndCustomWaitObjects) {
  bool flag = false;
  host->StartCoroutine(Until([&] { return flag; }, log, "until"));
  host->StartCoroutine(While([&] { return !flag; }, log, "while"));
  host->StartCoroutine(Custom(log));
  RunFrames(2);
  EXPECT_EQ(log, (std::vector<std::string>{}));
  // One change satisfies both predicates, and the countdown reaches zero in the same frame, so the
  // log also shows the three resuming in start order.
  flag = true;
  RunFrames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"until", "while", "custom"}));
}

TEST_F(RoutineTest, EndOfFrameWaitEndsInTheSameFrameAfterUpdates) {
  host->StartCoroutine(EndOfFrame(log));
  EXPECT_TRUE(log.empty());
  RunFrames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"end"}));
}

Routine Inner(std::vector<std::string>& log) {
  log.push_back("inner start");
  co_await engine::NextFrame();
  co_await engine::NextFrame();
  log.push_back("inner end");
}
Routine Outer(std::vector<std::string>& log) {
  co_await Inner(log);
  log.push_back("outer resumed");
}
Routine WaitHandle(engine::Coroutine other, std::vector<std::string>& log) {
  co_await other;
  log.push_back("waiter resumed");
}

// Inner's two waits take two frames; Outer goes on within the second, so the await costs no frame
// of its own.
TEST_F(RoutineTest, AwaitingARoutineResumesAsSoonAsItEnds) {
  host->StartCoroutine(Outer(log));
  EXPECT_EQ(log, (std::vector<std::string>{"inner start"}));
  RunFrames(1);
  EXPECT_EQ(log.size(), 1u);
  RunFrames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"inner start", "inner end", "outer resumed"}));
}

TEST_F(RoutineTest, AwaitingAHandleAndStoppingIt) {
  auto steps = host->StartCoroutine(Steps(log));
  host->StartCoroutine(WaitHandle(steps, log));
  host->StopCoroutine(steps);
  // No frame has run since the stop, so StopCoroutine itself resumed the waiter: being stopped
  // releases an awaiting routine just as finishing does.
  EXPECT_EQ(log, (std::vector<std::string>{"a", "waiter resumed"}));
  EXPECT_FALSE(steps.IsRunning());
}

Routine StopsItself(Host* host, std::vector<std::string>& log) {
  log.push_back("before");
  // The stop does not unwind the running body; it takes effect at the next co_await. Here that
  // happens inside StartCoroutine, before the test has its handle.
  host->StopAllCoroutines();
  log.push_back("runs to its next wait");
  co_await engine::NextFrame();
  log.push_back("never");
}

TEST_F(RoutineTest, StoppingFromInsideEndsAtTheNextWait) {
  auto h = host->StartCoroutine(StopsItself(host, log));
  RunFrames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"before", "runs to its next wait"}));
  EXPECT_FALSE(h.IsRunning());
}

Routine Throws() {
  co_await engine::NextFrame();
  throw std::runtime_error("boom");
}

TEST_F(RoutineTest, AThrowingRoutineEndsAndTheFrameGoesOn) {
  auto h = host->StartCoroutine(Throws());
  // The throw comes in the first frame and must be caught inside the engine: an exception leaving
  // RunFrames would fail the test before the second frame.
  RunFrames(2);
  EXPECT_FALSE(h.IsRunning());
}

}  // namespace
