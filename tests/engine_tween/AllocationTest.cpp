// Counts heap allocations (at malloc) made while tweens run.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenShortcuts.h"
#include "support/AllocationCounter.h"
#include "support/Headless.h"

namespace {

using namespace engine;

// The base fixture is enough here: the tests need stepped frames and nothing of their own.
class AllocationTest : public testsupport::HeadlessTest {};

// Each pass makes ten tweens, 200 in all. None can end within the 31 frames run: the finite ones
// last 2 s and the shorter two loop endlessly, so nothing is freed or started anew.
TEST_F(AllocationTest, RunningTweensAllocateNothingPerFrame) {
  float money = 0.0f;
  glm::vec4 colour{1.0f};
  int updates = 0;
  for (int i = 0; i < 20; ++i) {
    Transform* t = GameObject::Create("item")->transform();
    LocalMoveTo(t, {1, 2, 3}, 2.0f).SetEase(Ease::OutBack).SetLink(t->gameObject());
    LocalJumpTo(t, {0, 0, 1}, 4.0f, 2, 2.0f).SetEase(Ease::InOutSine);
    ScaleTo(t, 2.0f, 0.5f).SetLoops(-1, LoopType::Yoyo).SetId("pulse");
    PunchScale(t, glm::vec3(0.4f), 2.0f, 8, 0.5f);
    ShakeRotation(t, 2.0f, 20.0f, 10, 90.0f, true);
    LocalRotateTo(t, {0, 0, 360}, 0.7f, RotateMode::FastBeyond360).SetLoops(-1, LoopType::Incremental);
    RotateTo(t, {0, 90, 0}, 2.0f).SetDelay(0.2f).SetUpdate(true);
    SweepEulerAngles(t, glm::vec3(0.0f), {0, 0, 180}, 2.0f);
    Tweens::To([&] { return money; }, [&](float v) { money = v; }, 100.0f, 2.0f).OnUpdate([&] { ++updates; });
    Tweens::To([&] { return colour; }, [&](const glm::vec4& v) { colour = v; }, glm::vec4(0.0f), 2.0f)
        .SetEase([](float x) { return x * x; });
  }
  RunFrames(1);  // every tween takes its start value
  // A zero count would also pass if the counter missed malloc altogether, so that is ruled out
  // first.
  ASSERT_TRUE(testsupport::AllocationCounterSeesMalloc());
  testsupport::AllocationCounter counter;
  // The 0.5 s yoyo turns at frame 30, which puts a loop change inside the counted frames.
  RunFrames(30);
  EXPECT_EQ(counter.Count(), 0u);
  // Shows the tweens did run while nothing was allocated.
  EXPECT_GT(updates, 0);
  EXPECT_EQ(Tweens::TotalActiveTweens(), 200);
}

}  // namespace
