#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "support/AllocationCounter.h"
#include "support/RestingLevel.h"
#include "tests/shell/ShellFixture.h"

namespace {

// A level at rest with its whole UI (splash done, board built, nothing moving, nobody touching):
// such a frame must not call malloc, or a long session pays for it every frame. Level 1 is the
// tutorial, whose hand keeps moving over a board at rest. Four seconds hold the board's periodic
// search and the re-sort of every node it starts, and two frame-rate samples.
class RestingFrameTest : public shelltest::ShellTest, public ::testing::WithParamInterface<int> {};

TEST_P(RestingFrameTest, AGameFrameAtRestCallsNoMalloc) {
  ASSERT_TRUE(testsupport::AllocationCounterSeesMalloc());
  ASSERT_TRUE(testsupport::StartLevelAtRest(GetParam()));
  const auto counted =
      testsupport::CountFrameAllocations(240, [] { engine::Engine::Tick(engine::Engine::kFixedStep); });
  EXPECT_EQ(counted.total, 0u) << "malloc calls in 240 resting frames of level " << GetParam() << ", "
                               << counted.most << " in the worst";
}

INSTANTIATE_TEST_SUITE_P(Levels, RestingFrameTest, ::testing::Values(1, 2, 5),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
