#include <gtest/gtest.h>

#include "content/scenes/GameScene.h"
#include "content/ui/ShellScenes.h"
#include "engine/io/Prefs.h"
#include "support/AllocationCounter.h"
#include "tests/shell/ShellFixture.h"

namespace {

// A level at rest with its whole UI (splash done, board built, nothing moving, nobody touching):
// such a frame must not touch the heap, or a long session pays for it every frame.
class RestingFrameTest : public shelltest::ShellTest {};

TEST_F(RestingFrameTest, AGameFrameAtRestAllocatesNothing) {
  content::ui::RegisterShellScenes();
  content::RegisterGameScenes();
  engine::PlayerPrefs::SetInt("CurrentLevel", 2);  // past the tutorial, whose hand keeps moving
  engine::PlayerPrefs::SetInt("ReachedLevel", 2);
  content::ui::StartGame();
  RunFor(2.5f);
  ASSERT_EQ(ActiveScene(), "GameScene_Grid");
  RunFor(4.0f);  // the board built, the first nodes in, every pop-in and the intro over
  testsupport::AllocationCounter counter;
  RunFrames(120);
  EXPECT_EQ(counter.Count(), 0u);
}

}  // namespace
