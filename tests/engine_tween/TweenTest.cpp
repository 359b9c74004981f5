/*
 * Steps tweens frame by frame on a headless engine and checks the values they write, the frame
 * they end on, and which callbacks run. Durations are turned into whole frames with F, so most
 * checks land on an exact fraction of a tween, where the expected value can be worked out by hand.
 * A Tween is a handle: tests keep it to ask whether the tween still runs, while the tween itself
 * writes to a Transform or to a local through captured references. The shared fixture gathers
 * warnings and errors from the log in problems, which the tests on bad input and on destroyed
 * transforms read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenShortcuts.h"
#include "support/Headless.h"

namespace {

using namespace engine;

// Frames of the fixed 1/60 s step in `seconds`.
int F(float seconds) { return static_cast<int>(std::lround(seconds * 60.0f)); }

// Listens to the log for the length of each test. The listener is added after the base set-up and
// taken off before the base tear-down.
class TweenTest : public testsupport::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    // The lambda holds `this`, so the token has to be kept and removed before the fixture goes
    // away.
    logToken_ = Application::logMessageReceived.Add([this](const std::string& msg, const engine::StackTrace&, LogType type) {
      // Exceptions are left out on purpose of the filter: they arrive as LogType::Exception, and
      // the test on throwing callbacks collects them with a listener of its own.
      if (type == LogType::Error || type == LogType::Warning) problems.push_back(msg);
    });
  }
  void TearDown() override {
    Application::logMessageReceived.Remove(logToken_);
    HeadlessTest::TearDown();
  }
  static Transform* Make(const char* name = "t") { return GameObject::Create(name)->transform(); }

  std::vector<std::string> problems;

 private:
  EventToken logToken_ = 0;
};

// Folds degrees from 0 to 360 into -180 to 180, so that 350 becomes -10 and a small negative turn
// compares as one. Exactly 180 stays 180.
float SignedAngle(float deg) { return deg > 180.0f ? deg - 360.0f : deg; }

TEST_F(TweenTest, LocalMoveWithOutBackPassesTheEndAndComesBackOnTime) {
  Transform* t = Make();
  Tween tw = LocalMoveTo(t, {1, 0, 0}, 0.4f).SetEase(Ease::OutBack);
  float peak = 0.0f;
  // 0.4 s is 24 frames and the loop runs 23 of them, leaving the tween one frame short of its end
  // for the IsActive check below.
  for (int i = 1; i < F(0.4f); ++i) {
    RunFrames(1);
    peak = std::max(peak, t->localPosition().x);
    // Frame 12 of 24 is half time. The move goes from 0 to 1, so x equals the ease's own output
    // there.
    if (i == F(0.2f)) {
      EXPECT_NEAR(t->localPosition().x, ease::Evaluate(Ease::OutBack, 0.5f), 1e-4f);
    }
  }
  EXPECT_TRUE(tw.IsActive()) << "one frame early";
  // OutBack overshoots by about a tenth. The bound is a little lower because the peak may fall
  // between two frames.
  EXPECT_GT(peak, 1.09f);
  RunFrames(1);
  EXPECT_FALSE(tw.IsActive());
  EXPECT_EQ(t->localPosition(), glm::vec3(1, 0, 0));
}

TEST_F(TweenTest, JumpRisesItsHeightAboveTheStraightPath) {
  struct Case {
    int jumps;
    float at;      // fraction of the duration
    float height;  // above the straight path
  };
  // Each jump is a parabola, 4 * height * p * (1 - p) with p the fraction of that jump. One jump
  // at 0.25 gives 4 * 4 * 0.25 * 0.75 = 3; with two jumps, 0.25 is the top of the first and 0.5 is
  // the landing between them.
  const std::vector<Case> cases = {{1, 0.5f, 4.0f}, {1, 0.25f, 3.0f}, {2, 0.25f, 4.0f}, {2, 0.5f, 0.0f}, {1, 1.0f, 0.0f}};
  for (const Case& c : cases) {
    Transform* t = Make();
    // Start and end share y = 1, so a height measured from zero instead of from the path would
    // fail.
    t->SetLocalPosition({0, 1, 0});
    LocalJumpTo(t, {2, 1, 4}, 4.0f, c.jumps, 1.0f).SetEase(Ease::Linear);
    RunFrames(F(c.at));
    glm::vec3 straight = glm::vec3(0, 1, 0) + glm::vec3(2, 0, 4) * c.at;
    EXPECT_NEAR(t->localPosition().x, straight.x, 1e-4f) << c.jumps << " jumps at " << c.at;
    EXPECT_NEAR(t->localPosition().z, straight.z, 1e-4f) << c.jumps << " jumps at " << c.at;
    EXPECT_NEAR(t->localPosition().y - straight.y, c.height, 1e-3f) << c.jumps << " jumps at " << c.at;
    // Most cases stop before the tween's end, so the leftover is dropped before the next one.
    Tweens::Clear();
  }
}

TEST_F(TweenTest, JumpWithInOutSinePeaksAtHalfTime) {
  Transform* t = Make();
  // The ease drives the whole path. InOutSine gives 0.5 at frame 15 of 30, so the height is at its
  // top of 4 just as z is halfway, at 1.
  LocalJumpTo(t, {0, 0, 2}, 4.0f, 1, 0.5f).SetEase(Ease::InOutSine);
  RunFrames(F(0.25f));
  EXPECT_NEAR(t->localPosition().y, 4.0f, 1e-4f);
  EXPECT_NEAR(t->localPosition().z, 1.0f, 1e-4f);
}

TEST_F(TweenTest, CompletingATargetJumpsItsTweensToTheEndWithoutCallbacks) {
  Transform* a = Make("a");
  Transform* b = Make("b");
  int completed = 0;
  LocalMoveTo(a, {3, 0, 0}, 1.0f).OnComplete([&] { ++completed; });
  ScaleTo(a, 2.0f, 1.0f).SetLoops(3, LoopType::Yoyo).OnComplete([&] { ++completed; });
  Tween other = LocalMoveTo(b, {5, 0, 0}, 1.0f).OnComplete([&] { ++completed; });
  RunFrames(10);

  // The result counts the tweens completed: the move and the scale of a, not the move of b.
  EXPECT_EQ(CompleteTweens(a), 2);
  EXPECT_EQ(a->localPosition(), glm::vec3(3, 0, 0));
  EXPECT_EQ(a->localScale(), glm::vec3(2.0f));  // three yoyo loops end at the far end
  EXPECT_EQ(completed, 0);
  EXPECT_FALSE(Tweens::IsTweening(a));
  EXPECT_TRUE(other.IsActive());
  // b has already run 10 of its 60 frames, so 60 more take it well past its end; the count of 1
  // shows it completes once.
  RunFrames(F(1.0f));
  EXPECT_EQ(completed, 1);  // only b's, at its natural end
}

TEST_F(TweenTest, CompleteWithCallbacksRunsThemOnce) {
  Transform* a = Make();
  int completed = 0, steps = 0;
  LocalMoveTo(a, {1, 0, 0}, 1.0f).SetLoops(2).OnStepComplete([&] { ++steps; }).OnComplete([&] { ++completed; });
  // No frame has run yet, so both loops are still ahead. Completing with callbacks reports a step
  // for each of them, then one completion.
  EXPECT_EQ(Tweens::Complete(a, true), 1);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(steps, 2);
  // The tween is over after the first call, so the second finds nothing to complete and returns 0.
  EXPECT_EQ(Tweens::Complete(a, true), 0);
  EXPECT_EQ(completed, 1);
}

// A Complete from the tween's own callbacks, while it completes, is ignored: before, it started the
// completion over without end (a stack overflow).
TEST_F(TweenTest, CompleteFromItsOwnCallbacksRunsEachOnce) {
  for (const char* where : {"OnUpdate", "OnStepComplete", "OnComplete"}) {
    SCOPED_TRACE(where);
    Transform* a = Make();
    int updates = 0, steps = 0, completed = 0, killed = 0;
    // Declared before the tween is built because the callbacks capture it by reference. They read
    // it only when they run, by which time it holds the real handle.
    Tween t;
    // Calls Complete again from just the one callback named by this pass, so each re-entry point
    // is tried on its own.
    auto again = [&](const char* name) {
      if (std::string(name) == where) t.Complete(true);
    };
    t = LocalMoveTo(a, {1, 0, 0}, 1.0f)
            .SetLoops(2)
            .OnUpdate([&] { ++updates, again("OnUpdate"); })
            .OnStepComplete([&] { ++steps, again("OnStepComplete"); })
            .OnComplete([&] { ++completed, again("OnComplete"); })
            .OnKill([&] { ++killed; });
    t.Complete(true);
    // One completion means one update, however many loops it skips, while the steps count both
    // loops.
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(killed, 1);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FLOAT_EQ(a->localPosition().x, 1.0f);
  }
  // Reached in the tween stage too: a tween that ends naturally and completes itself from OnComplete.
  Transform* b = Make();
  int completed = 0;
  Tween u;
  // The 6-frame tween ends by itself here, and its callback tries both ways back in: through the
  // handle and through the target.
  u = LocalMoveTo(b, {2, 0, 0}, 0.1f).OnComplete([&] {
    ++completed;
    u.Complete(true);
    Tweens::Complete(b, true);
  });
  RunFrames(F(0.5f));
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(u.IsActive());
}

// A throw in a tween's own code is logged with the tween named, ends that tween, and neither the
// frame nor the other tweens notice: before, it left Engine::Tick and froze every tween for good.
TEST_F(TweenTest, AThrowInATweenEndsThatTweenOnly) {
  // Counts LateUpdate calls. A frame cut short by an escaping exception would leave the count
  // below the 120 frames run.
  class Late : public Component {
   public:
    int lates = 0;
    void LateUpdate() override { ++lates; }
  };
  std::vector<std::string> exceptions;
  EventToken token = Application::logMessageReceived.Add([&](const std::string& msg, const StackTrace&, LogType type) {
    if (type == LogType::Exception) exceptions.push_back(msg);
  });
  for (const char* where : {"OnStart", "OnUpdate", "OnStepComplete", "OnComplete", "OnKill", "setter"}) {
    SCOPED_TRACE(where);
    exceptions.clear();
    auto* late = GameObject::Create("late")->AddComponent<Late>();
    Transform* good = Make("good");
    GameObject* owner = GameObject::Create("owner");
    // Throws only where the name matches this pass, so each pass has a single faulty spot and the
    // log must hold a single exception.
    auto boom = [where](const char* name) {
      if (std::string(name) == where) throw std::runtime_error(std::string("boom in ") + name);
    };
    float value = 0.0f;
    int completedAfter = 0;
    Tween bad = Tweens::To([&] { return value; },
                           [&](float v) {
                             value = v;
                             // Waits until the value is past the middle, so that the throw comes
                             // from a tween already running and not from its first write.
                             if (v > 0.5f) boom("setter");
                           },
                           1.0f, 0.5f)
                    .SetLoops(2)
                    .SetTarget(owner)
                    .SetId("faulty")
                    .OnStart([&] { boom("OnStart"); })
                    .OnUpdate([&] { boom("OnUpdate"); })
                    .OnStepComplete([&] { boom("OnStepComplete"); })
                    .OnComplete([&] { boom("OnComplete"); })
                    .OnKill([&] { boom("OnKill"); });
    // Lasts 90 frames against the 60 of the faulty tween's two loops, so it is still running
    // whenever the throw comes and must finish unharmed.
    LocalMoveTo(good, {1, 0, 0}, 1.5f).OnComplete([&] { ++completedAfter; });
    RunFrames(F(2.0f));
    EXPECT_FALSE(bad.IsActive());
    EXPECT_EQ(completedAfter, 1);
    EXPECT_FLOAT_EQ(good->localPosition().x, 1.0f);
    EXPECT_EQ(late->lates, F(2.0f));
    // Exactly one entry: a tween left alive after its throw could log again on a later frame.
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_NE(exceptions[0].find(std::string("boom in ") + where), std::string::npos) << exceptions[0];
    // The object given to SetTarget and the id given to SetId must both appear in the message, so
    // that a log reader can find the tween.
    EXPECT_NE(exceptions[0].find("'owner'"), std::string::npos) << exceptions[0];
    EXPECT_NE(exceptions[0].find("\"faulty\""), std::string::npos) << exceptions[0];
    // Tweens made after it still run.
    Transform* later = Make("later");
    LocalMoveTo(later, {3, 0, 0}, 0.2f);
    RunFrames(F(0.5f));
    EXPECT_FLOAT_EQ(later->localPosition().x, 3.0f);
    // The callbacks refer to locals of this pass, so nothing may run on into the next. The log
    // listener has to survive the reset, because the next pass still counts exceptions through it.
    Engine::Reset();
  }
  // Thrown from a Complete called by game code: the caller goes on, the tween is ended.
  Transform* c = Make("completed");
  Tween t = LocalMoveTo(c, {1, 0, 0}, 1.0f).OnComplete([] { throw std::runtime_error("late boom"); });
  // The exception must not come out of this call; the test has no catch, so an escaping one would
  // fail it.
  t.Complete(true);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(Tweens::TotalActiveTweens(), 0);
  Application::logMessageReceived.Remove(token);
}

TEST_F(TweenTest, LinkedTweenDiesWithItsObjectAtOnce) {
  Transform* t = Make("item");
  GameObject* owner = GameObject::Create("owner");
  float value = 0.0f;
  int callbacks = 0;
  // Linked to the object it moves, while the next tween writes to a plain float and is tied to an
  // object it otherwise has nothing to do with.
  Tween own = LocalMoveTo(t, {1, 0, 0}, 1.0f).SetLink(t->gameObject()).OnComplete([&] { ++callbacks; });
  Tween linked = Tweens::To([&] { return value; }, [&](float v) { value = v; }, 10.0f, 1.0f)
                     .SetLink(owner)
                     .OnComplete([&] { ++callbacks; })
                     .OnKill([&] { ++callbacks; });
  RunFrames(6);
  // Taken after a few frames, so that any later write to value would show.
  float frozen = value;
  Destroy(owner);
  Destroy(t->gameObject());
  // No frame runs between Destroy and these checks: the link ends the tween within the call.
  EXPECT_FALSE(linked.IsActive());
  EXPECT_FALSE(own.IsActive());
  EXPECT_EQ(Tweens::TotalActiveTweens(), 0);
  RunFrames(F(1.0f));
  EXPECT_EQ(value, frozen);
  // Covers OnKill as well as OnComplete. Death through a link is silent, unlike a Kill call, which
  // does run OnKill.
  EXPECT_EQ(callbacks, 0);

  // Linked to a child: destroying an ancestor takes it too.
  GameObject* root = GameObject::Create("root");
  GameObject* child = GameObject::Create("child", root->transform());
  int money = 0;
  Tween byChild = Tweens::To([&] { return money; }, [&](float v) { money = static_cast<int>(v); }, 100, 1.0f)
                      .SetLink(child);
  RunFrames(1);
  Destroy(root);
  EXPECT_FALSE(byChild.IsActive());
}

TEST_F(TweenTest, TweenOfADestroyedTransformStopsQuietly) {
  Transform* t = Make();
  // There is no SetLink here, so the tween itself has to notice that its target is gone, and stop
  // without a warning or an error.
  Tween tw = MoveTo(t, {1, 1, 1}, 1.0f);
  RunFrames(2);
  Destroy(t->gameObject());
  RunFrames(5);  // the transform's memory is gone after the first of these
  EXPECT_FALSE(tw.IsActive());
  EXPECT_TRUE(problems.empty());
}

TEST_F(TweenTest, FromSetsTheStartAtOnceAndAnimatesBack) {
  Transform* t = Make();
  // From without a value swaps the ends: the given 1.15 becomes the start and the present scale of
  // 1 the end. Delay and duration make 6 + 9 = 15 frames.
  ScaleTo(t, 1.15f, 0.15f).From().SetEase(Ease::InBack).SetDelay(0.1f);
  EXPECT_EQ(t->localScale(), glm::vec3(1.15f)) << "before any frame and despite the delay";
  RunFrames(F(0.25f));
  EXPECT_EQ(t->localScale(), glm::vec3(1.0f));

  Transform* u = Make();
  u->SetLocalPosition({0, 0, 7});
  // From with a value replaces the present position as the start, z = 7 included, and leaves the
  // given end alone. Halfway, y is 2.5.
  LocalMoveTo(u, glm::vec3(0.0f), 0.5f).From(glm::vec3(0, 5, 0)).SetEase(Ease::Linear);
  EXPECT_EQ(u->localPosition(), glm::vec3(0, 5, 0));
  RunFrames(F(0.25f));
  EXPECT_NEAR(u->localPosition().y, 2.5f, 1e-4f);
  RunFrames(F(0.25f));
  EXPECT_EQ(u->localPosition(), glm::vec3(0.0f));
}

TEST_F(TweenTest, RealTimeTweenRunsWhileGameTimeIsStopped) {
  float real = 0.0f, game = 0.0f;
  Tween r = Tweens::To([&] { return real; }, [&](float v) { real = v; }, 1.0f, 0.5f).SetEase(Ease::Linear).SetUpdate(true);
  Tweens::To([&] { return game; }, [&](float v) { game = v; }, 1.0f, 0.5f).SetEase(Ease::Linear);
  // Stops game time for both tweens. Only the one with SetUpdate(true) goes on, reaching 0.5 after
  // 15 of its 30 frames.
  Time::timeScale = 0.0f;
  RunFrames(F(0.25f));
  EXPECT_NEAR(real, 0.5f, 1e-4f);
  EXPECT_EQ(game, 0.0f);
  RunFrames(F(0.25f));
  EXPECT_FALSE(r.IsActive());
  EXPECT_EQ(real, 1.0f);
}

TEST_F(TweenTest, OwnTimeScaleAndGlobalTimeScaleSpeedATweenUp) {
  float a = 0.0f, b = 0.0f;
  // At twice the speed, 1 s of tween takes 30 frames.
  Tween fast = Tweens::To([&] { return a; }, [&](float v) { a = v; }, 1.0f, 1.0f).SetTimeScale(2.0f);
  Tween slow = Tweens::To([&] { return b; }, [&](float v) { b = v; }, 1.0f, 1.0f);
  RunFrames(F(0.5f));
  EXPECT_FALSE(fast.IsActive());
  EXPECT_TRUE(slow.IsActive());
  // The slow tween has 0.5 s left, which the doubled global scale covers in 15 frames.
  Tweens::timeScale = 2.0f;
  RunFrames(F(0.25f));
  EXPECT_FALSE(slow.IsActive());
}

TEST_F(TweenTest, LoopsRestartYoyoAndAddUp) {
  struct Case {
    LoopType type;
    int loops;
    std::vector<std::pair<float, float>> samples;  // (seconds, x)
  };
  // With a 1 s loop from 0 to 1, time 1.25 is a quarter into the second loop: Restart gives 0.25,
  // Yoyo is on its way back at 0.75. Incremental starts each loop where the last one ended, so
  // 2.25 gives 2.25.
  const std::vector<Case> cases = {
      {LoopType::Restart, 2, {{0.5f, 0.5f}, {1.25f, 0.25f}, {2.0f, 1.0f}}},
      {LoopType::Yoyo, 2, {{0.5f, 0.5f}, {1.0f, 1.0f}, {1.25f, 0.75f}, {2.0f, 0.0f}}},
      {LoopType::Incremental, 3, {{0.5f, 0.5f}, {1.5f, 1.5f}, {2.25f, 2.25f}, {3.0f, 3.0f}}},
  };
  for (const Case& c : cases) {
    Transform* t = Make();
    int steps = 0;
    MoveXTo(t, 1.0f, 1.0f).SetEase(Ease::Linear).SetLoops(c.loops, c.type).OnStepComplete([&] { ++steps; });
    float at = 0.0f;
    for (auto [seconds, x] : c.samples) {
      // Sample times count from the start of the tween, so only the difference is run: from 0.5 to
      // 1.25 is 45 frames.
      RunFrames(F(seconds - at));
      at = seconds;
      EXPECT_NEAR(t->position().x, x, 1e-4f) << "loop type " << static_cast<int>(c.type) << " at " << seconds;
    }
    // The last loop counts as a step too, besides ending the tween.
    EXPECT_EQ(steps, c.loops);
    EXPECT_FALSE(Tweens::IsTweening(t));
  }
}

TEST_F(TweenTest, EndlessLoopsKeepGoingUntilKilled) {
  Transform* t = Make();
  Tween spin = LocalRotateTo(t, {0, 360, 0}, 3.0f, RotateMode::FastBeyond360).SetEase(Ease::Linear).SetLoops(-1);
  // 7.5 s is two and a half turns of 3 s: two loops done and 180 degrees into the third.
  RunFrames(F(7.5f));
  EXPECT_TRUE(spin.IsActive());
  EXPECT_EQ(spin.CompletedLoops(), 2);
  EXPECT_NEAR(t->localEulerAngles().y, 180.0f, 1e-2f);
  spin.Kill();
  EXPECT_FALSE(spin.IsActive());
}

TEST_F(TweenTest, StartValueIsReadWhenTheDelayEnds) {
  Transform* t = Make();
  MoveXTo(t, 10.0f, 1.0f).SetDelay(0.5f).SetEase(Ease::Linear);
  RunFrames(F(0.25f));
  EXPECT_EQ(t->position().x, 0.0f);
  // Moved during the delay. The tween starts from 6, not 0, so half of its 1 s gives 6 + 4 * 0.5 =
  // 8; a start read at creation would give 5.
  t->SetPosition({6, 0, 0});
  RunFrames(F(0.25f) + F(0.5f));
  EXPECT_NEAR(t->position().x, 8.0f, 1e-3f);
}

TEST_F(TweenTest, RelativeEndCountsFromTheStart) {
  Transform* t = Make();
  t->SetLocalPosition({1, 2, 3});
  // The given vector is an offset here: (1, 2, 3) + (1, 0, 0) is the end.
  LocalMoveTo(t, {1, 0, 0}, 0.5f).SetRelative();
  RunFrames(F(0.5f));
  EXPECT_EQ(t->localPosition(), glm::vec3(2, 2, 3));
}

TEST_F(TweenTest, KillByIdAndTargetCompleteAllAndClear) {
  Transform* a = Make("a");
  Transform* b = Make("b");
  int kills = 0, completes = 0;
  // A copy of the handle reaches the same tween, so the callbacks set here hold for the caller's
  // tween.
  auto count = [&](Tween tw) { tw.OnKill([&] { ++kills; }).OnComplete([&] { ++completes; }); };
  count(LocalMoveTo(a, {1, 0, 0}, 1.0f).SetId("FingerMove"));
  count(ScaleTo(b, 2.0f, 1.0f).SetId("FingerMove"));
  count(LocalMoveTo(b, {0, 1, 0}, 1.0f));
  // An id reaches across targets and kinds of tween: one move of a and one scale of b.
  EXPECT_EQ(Tweens::Kill("FingerMove"), 2);
  EXPECT_EQ(kills, 2);
  EXPECT_EQ(a->localPosition(), glm::vec3(0.0f)) << "killed where it stood";
  EXPECT_EQ(Tweens::TotalActiveTweens(), 1);

  count(LocalMoveTo(a, {4, 0, 0}, 1.0f).SetId("MoneyAnimation"));
  // With true, the tween is put at its end before it is killed. OnComplete still does not run, as
  // the count of completes below shows.
  EXPECT_EQ(Tweens::Kill("MoneyAnimation", true), 1);
  EXPECT_EQ(a->localPosition(), glm::vec3(4, 0, 0));
  EXPECT_EQ(completes, 0);

  count(LocalMoveTo(a, {5, 0, 0}, 1.0f));
  // Two are left: the new move of a and the move of b that never had an id.
  EXPECT_EQ(Tweens::CompleteAll(), 2);
  EXPECT_EQ(a->localPosition(), glm::vec3(5, 0, 0));
  EXPECT_EQ(b->localPosition(), glm::vec3(0, 1, 0));
  EXPECT_EQ(completes, 0);

  // Set back to zero so that the check below sees only what Clear does.
  kills = 0;
  count(LocalMoveTo(a, {6, 0, 0}, 1.0f));
  Tweens::Clear();
  EXPECT_EQ(Tweens::TotalActiveTweens(), 0);
  EXPECT_EQ(kills, 0) << "Clear runs no callback";
  EXPECT_EQ(Tweens::Kill("nobody"), 0);
}

TEST_F(TweenTest, StaleHandleDoesNotReachTheTweenThatReusedItsSlot) {
  Transform* t = Make();
  Tween first = MoveXTo(t, 1.0f, 1.0f);
  first.Kill();
  RunFrames(1);  // the slot is recycled
  Tween second = MoveXTo(t, 2.0f, 1.0f);
  // These calls go through the old handle and must do nothing. If they reached the second tween,
  // it would be killed, completed or delayed by 5 s.
  first.Kill();
  first.Complete();
  first.SetDelay(5.0f);
  EXPECT_TRUE(second.IsActive());
  EXPECT_EQ(second.Delay(), 0.0f);
  RunFrames(F(1.0f));
  EXPECT_EQ(t->position().x, 2.0f);
}

TEST_F(TweenTest, PausedTweenHoldsItsPlace) {
  Transform* t = Make();
  Tween tw = MoveXTo(t, 1.0f, 1.0f).SetEase(Ease::Linear);
  RunFrames(F(0.25f));
  tw.Pause();
  RunFrames(F(0.5f));
  EXPECT_NEAR(t->position().x, 0.25f, 1e-4f);
  EXPECT_FALSE(tw.IsPlaying());
  tw.Play();
  // 15 frames before the pause and 45 after it make up the 60 of the tween; the 30 spent paused do
  // not count.
  RunFrames(F(0.75f));
  EXPECT_FALSE(tw.IsActive());
}

TEST_F(TweenTest, RotationModes) {
  // Fast: from 350 to 0 about z turns the short way, through 355.
  Transform* a = Make("a");
  a->SetLocalEulerAngles({0, 0, 350});
  LocalRotateTo(a, {0, 0, 0}, 0.1f).SetEase(Ease::Linear);
  // Three of six frames. The long way round would be at 175 here.
  RunFrames(3);
  EXPECT_NEAR(a->localEulerAngles().z, 355.0f, 1e-2f);

  // Beyond 360: a whole turn passes the half turn.
  Transform* b = Make("b");
  RotateTo(b, {0, 360, 0}, 1.0f, RotateMode::FastBeyond360).SetEase(Ease::Linear);
  RunFrames(F(0.5f));
  EXPECT_NEAR(b->eulerAngles().y, 180.0f, 1e-2f);
  RunFrames(F(0.5f));
  // A quaternion and its negative are the same rotation, so the absolute value of the dot product
  // is compared; near 1 means equal.
  EXPECT_GT(std::abs(glm::dot(b->rotation(), glm::quat(1, 0, 0, 0))), 0.9999f);

  // Local axis add: the turn is about the object's own axes, after its present rotation.
  Transform* c = Make("c");
  c->SetLocalEulerAngles({0, 90, 0});
  glm::quat start = c->localRotation();
  LocalRotateTo(c, {0, 0, 540}, 1.0f, RotateMode::LocalAxisAdd).SetEase(Ease::Linear);
  RunFrames(F(0.5f));
  // Half of 540 is 270. The turn stands on the right of the product, which applies it about the
  // object's own axes.
  EXPECT_GT(std::abs(glm::dot(c->localRotation(), start * EulerToQuat({0, 0, 270}))), 0.9999f);
  RunFrames(F(0.5f));
  // 540 degrees end at the same place as 180.
  EXPECT_GT(std::abs(glm::dot(c->localRotation(), start * EulerToQuat({0, 0, 180}))), 0.9999f);

  // World axis add: about the world axes, before the present rotation.
  Transform* d = Make("d");
  d->SetEulerAngles({90, 0, 0});
  glm::quat dStart = d->rotation();
  RotateTo(d, {0, 90, 0}, 0.5f, RotateMode::WorldAxisAdd);
  RunFrames(F(0.5f));
  // The turn stands on the left here, which applies it about the world axes.
  EXPECT_GT(std::abs(glm::dot(d->rotation(), EulerToQuat({0, 90, 0}) * dStart)), 0.9999f);
}

TEST_F(TweenTest, WorldEulerSweepFlipsAboutAWorldAxis) {
  Transform* parent = Make("parent");
  // With the parent turned, local and world angles differ, so a sweep written to the local
  // rotation would miss the values below.
  parent->SetEulerAngles({0, 45, 0});
  Transform* item = Make("item");
  item->SetParent(parent);
  SweepEulerAngles(item, glm::vec3(0.0f), glm::vec3(0, 0, -180), 0.225f).SetEase(Ease::Linear);
  // 0.225 s is 13.5 frames, so the end falls between two frames. Seven give 7 / 13.5 of the sweep,
  // about -93.3 degrees; the next seven pass the end and must stop on it.
  RunFrames(7);
  EXPECT_NEAR(SignedAngle(item->eulerAngles().z), -180.0f * 7.0f / 13.5f, 1e-2f);
  RunFrames(7);
  EXPECT_GT(std::abs(glm::dot(item->rotation(), EulerToQuat({0, 0, 180}))), 0.9999f);
}

TEST_F(TweenTest, PunchSwingsOutAndBackAndEndsWhereItStarted) {
  Transform* t = Make();
  // 2 vibrations over 0.2 s: keys at 4 and 8 frames (out by the punch, back by half of half of it).
  PunchScale(t, glm::vec3(0.4f), 0.2f, 2, 0.5f);
  // The first number is the frames to run since the key before, not since the start. The second
  // key is 1 - 0.4 * 0.5 * 0.5 = 0.9.
  const std::vector<std::pair<int, float>> keys = {{4, 1.4f}, {4, 0.9f}, {4, 1.0f}};
  for (auto [frames, expected] : keys) {
    RunFrames(frames);
    EXPECT_NEAR(t->localScale().x, expected, 1e-4f);
  }
  EXPECT_FALSE(Tweens::IsTweening(t));

  Transform* u = Make();
  // With no elasticity the swing back stops at the start instead of passing it, so the scale stays
  // between 1 and 1.8.
  PunchScale(u, glm::vec3(0.8f), 0.5f, 5, 0.0f);
  float low = 10.0f, high = 0.0f;
  for (int i = 0; i < F(0.5f); ++i) {
    RunFrames(1);
    low = std::min(low, u->localScale().x);
    high = std::max(high, u->localScale().x);
  }
  EXPECT_GE(low, 1.0f - 1e-5f) << "no elasticity: never below the start";
  EXPECT_NEAR(high, 1.8f, 1e-4f);
  EXPECT_EQ(u->localScale(), glm::vec3(1.0f));
}

TEST_F(TweenTest, ShakeRotationAlternatesFadesAndReturns) {
  Transform* t = Make();
  t->SetLocalEulerAngles({0, 0, 30});
  // 6 vibrations over 0.7 s: 7 segments of 6 frames; keys 1 to 6 reach 20 * (7 - k) / 6 at most.
  ShakeRotation(t, 0.7f, glm::vec3(0, 0, 20), 6, 10.0f, true);
  // Zero matches neither sign, so the first key may go either way; after it, each must be opposite
  // to the one before.
  float previousSign = 0.0f;
  for (int k = 1; k <= 6; ++k) {
    RunFrames(6);
    glm::vec3 e = t->localEulerAngles();
    float offset = SignedAngle(e.z) - 30.0f;
    float reach = 20.0f * static_cast<float>(7 - k) / 6.0f;
    EXPECT_LE(std::abs(offset), reach + 1e-3f) << "key " << k;
    // A randomness of 10 may take at most 10 / 180 off the reach. At key 1 the offset lies between
    // about 18.9 and 20, at key 6 the reach is down to 3.33.
    EXPECT_GE(std::abs(offset), reach * (1.0f - 10.0f / 180.0f) - 1e-3f) << "key " << k;
    EXPECT_NEAR(SignedAngle(e.x), 0.0f, 1e-3f);
    EXPECT_NEAR(SignedAngle(e.y), 0.0f, 1e-3f);
    float sign = offset > 0 ? 1.0f : -1.0f;
    EXPECT_NE(sign, previousSign) << "key " << k;
    previousSign = sign;
  }
  // The seventh segment has no swing of its own; it leads back to the starting 30 degrees.
  RunFrames(6);
  EXPECT_NEAR(t->localEulerAngles().z, 30.0f, 1e-3f);
  EXPECT_FALSE(Tweens::IsTweening(t));
}

TEST_F(TweenTest, GenericTweensOfEveryValueType) {
  float money = 100.0f;
  glm::vec2 anchored{0.0f};
  glm::vec4 colour{1, 1, 1, 1};
  glm::vec3 euler{0.0f};
  int updates = 0;
  Tweens::To([&] { return money; }, [&](float v) { money = v; }, 40.0f, 1.5f)
      .SetEase(Ease::OutCubic)
      .OnUpdate([&] { ++updates; });
  Tweens::To([&] { return anchored; }, [&](glm::vec2 v) { anchored = v; }, glm::vec2(0, 320), 1.0f).SetEase(Ease::Linear);
  Tweens::To([&] { return colour; }, [&](const glm::vec4& v) { colour = v; }, glm::vec4(1, 1, 1, 0), 1.0f)
      .SetEase(Ease::Linear);
  Tweens::To([&] { return euler; }, [&](glm::vec3 v) { euler = v; }, glm::vec3(0, 0, 180), 1.0f).SetEase(Ease::Linear);
  RunFrames(F(0.75f));
  // Half of 1.5 s. OutCubic gives 1 - 0.5^3 = 0.875 there, so money is 100 - 52.5 = 47.5. The
  // three linear tweens of 1 s are at 0.75.
  EXPECT_NEAR(money, 100.0f - 60.0f * ease::Evaluate(Ease::OutCubic, 0.5f), 1e-3f);
  EXPECT_NEAR(anchored.y, 240.0f, 1e-3f);
  EXPECT_NEAR(colour.a, 0.25f, 1e-4f);
  EXPECT_NEAR(euler.z, 135.0f, 1e-3f);
  RunFrames(F(0.75f));
  EXPECT_EQ(money, 40.0f);
  // One update per frame, the last one included: 90.
  EXPECT_EQ(updates, F(1.5f));
}

// Stands in for a curve: SetEase takes an object with an Evaluate method as well as a callable.
struct TwoStepCurve {
  float Evaluate(float t) const { return t < 0.5f ? 0.0f : 1.0f; }
};

TEST_F(TweenTest, CurveAndFunctionEases) {
  float a = 0.0f, b = 0.0f;
  Tweens::To([&] { return a; }, [&](float v) { a = v; }, 8.0f, 1.0f).SetEase(TwoStepCurve{});
  Tweens::To([&] { return b; }, [&](float v) { b = v; }, 8.0f, 1.0f).SetEase([](float t) { return t * t * t; });
  RunFrames(F(0.25f));
  EXPECT_EQ(a, 0.0f);
  // The function cubes the time: 0.25^3 is 1/64 of the way to 8.
  EXPECT_NEAR(b, 8.0f / 64.0f, 1e-4f);
  RunFrames(F(0.5f));
  EXPECT_EQ(a, 8.0f);
}

// Its routine starts a tween, waits for it and notes when and where it went on. A resumedFrame of
// -1 means it is still waiting.
class Waiter : public Component {
 public:
  Transform* target = nullptr;
  int resumedFrame = -1;
  float xWhenResumed = -1.0f;
  Routine Run() {
    Tween tw = MoveXTo(target, 1.0f, 0.25f);
    co_await tw.WaitForCompletion();
    resumedFrame = Time::frameCount;
    xWhenResumed = target->position().x;
  }
};

TEST_F(TweenTest, RoutineWaitsForCompletionOrKill) {
  auto* go = GameObject::Create("waiter");
  auto* w = go->AddComponent<Waiter>();
  w->target = Make();
  int startFrame = Time::frameCount;
  w->StartCoroutine(w->Run());
  RunFrames(F(0.25f));
  EXPECT_EQ(w->resumedFrame, -1);
  RunFrames(1);
  // The tween needs 15 frames, and the routine goes on in the frame after it.
  EXPECT_EQ(w->resumedFrame, startFrame + F(0.25f) + 1);
  EXPECT_EQ(w->xWhenResumed, 1.0f);

  auto* w2 = go->AddComponent<Waiter>();
  w2->target = Make();
  w2->StartCoroutine(w2->Run());
  RunFrames(2);
  KillTweens(w2->target);
  RunFrames(1);
  // A killed tween must release its waiter too. This check comes first because the unset x of -1
  // would pass the next one by itself.
  EXPECT_NE(w2->resumedFrame, -1);
  EXPECT_LT(w2->xWhenResumed, 1.0f);
}

class Starter : public Component {
 public:
  int madeAt = -1, endedAt = -1;
  void Update() override {
    // Makes one tween only, on the first Update, so the two frame numbers belong together.
    if (madeAt >= 0) return;
    madeAt = Time::frameCount;
    MoveXTo(transform(), 1.0f, 0.25f).OnComplete([this] { endedAt = Time::frameCount; });
  }
};

TEST_F(TweenTest, TweenMadeDuringAFrameEndsItsDurationLater) {
  auto* s = GameObject::Create("starter")->AddComponent<Starter>();
  RunFrames(F(0.5f));
  ASSERT_GE(s->madeAt, 0);
  // The frame in which Update made the tween must not count towards its 15 frames.
  EXPECT_EQ(s->endedAt - s->madeAt, F(0.25f));
}

TEST_F(TweenTest, CallbacksMayStartAndKillTweens) {
  Transform* t = Make();
  Tween second;
  ScaleTo(t, 1.0f, 0.25f).OnComplete([&] {
    second = ScaleTo(t, 0.0f, 0.25f).SetEase(Ease::Linear);
    // Runs while the first tween is completing, so the list of tweens changes under the code that
    // steps it.
    KillTweens(t);  // kills only what is running: the new one too
  });
  RunFrames(F(0.25f));
  EXPECT_FALSE(second.IsActive());

  Tween chained;
  MoveXTo(t, 1.0f, 0.25f).OnComplete([&] { chained = MoveXTo(t, 0.0f, 0.5f).SetEase(Ease::Linear); });
  RunFrames(F(0.25f));
  EXPECT_TRUE(chained.IsActive());
  EXPECT_EQ(t->position().x, 1.0f) << "a tween made in a callback starts in the next frame";
  // 15 of the 30 frames of the chained tween, which is therefore halfway back to 0.
  RunFrames(F(0.25f));
  EXPECT_NEAR(t->position().x, 0.5f, 1e-4f);
}

TEST_F(TweenTest, BadInputIsLoggedAndHarmless) {
  // A null target yields an inactive handle. Further calls on it are accepted and do nothing, so
  // the whole chain logs one problem.
  Tween none = MoveTo(nullptr, {1, 1, 1}, 1.0f).SetEase(Ease::OutBack).OnComplete([] {});
  EXPECT_FALSE(none.IsActive());
  none.Kill();
  none.Complete();
  EXPECT_EQ(problems.size(), 1u);

  float v = 0.0f;
  int done = 0;
  // The negative duration and the loop count of 0 are each logged, yet the tween still runs: it
  // reaches its end and completes once in the first frame.
  Tweens::To([&] { return v; }, [&](float x) { v = x; }, 3.0f, -1.0f).OnComplete([&] { ++done; }).SetLoops(0);
  EXPECT_EQ(problems.size(), 3u);  // the duration and the loop count
  RunFrames(1);
  EXPECT_EQ(v, 3.0f);
  EXPECT_EQ(done, 1);

  Transform* t = Make();
  LocalJumpTo(t, {0, 0, 1}, 2.0f, 0, 0.5f).SetEase(Ease::Linear);
  EXPECT_EQ(problems.size(), 4u);
  RunFrames(F(0.25f));
  EXPECT_NEAR(t->localPosition().y, 2.0f, 1e-4f) << "taken as one jump";
}

TEST_F(TweenTest, EngineResetClearsEveryTween) {
  Transform* t = Make();
  Tween tw = MoveXTo(t, 1.0f, 1.0f);
  // Handles held from before the reset must read as inactive at once, with no frame run.
  Engine::Reset();
  EXPECT_FALSE(tw.IsActive());
  EXPECT_EQ(Tweens::TotalActiveTweens(), 0);
  RunFrames(3);
}

}  // namespace
