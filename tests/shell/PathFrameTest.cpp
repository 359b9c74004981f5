#include <gtest/gtest.h>

#include "content/scenes/GameScene.h"
#include "content/ui/ShellScenes.h"
#include "engine/io/Prefs.h"
#include "support/PathPlay.h"
#include "tests/shell/ShellFixture.h"

namespace {

using Kind = testsupport::PathPlayFrames::Kind;

// Level 2 with its whole UI, played by a scripted finger: a frame while a path plays and the frame
// of a placement must stay within a small, fixed number of heap allocations, or every move of a
// long session pays for the search's and the animation's bookkeeping anew.
class PathFrameTest : public shelltest::ShellTest {};

TEST_F(PathFrameTest, PathFramesAndPlacementsStayWithinTheirAllocationBounds) {
  constexpr std::size_t kPerPathFrame = 2;
  constexpr std::size_t kPerPlacement = 50;
  content::ui::RegisterShellScenes();
  content::RegisterGameScenes();
  engine::PlayerPrefs::SetInt("CurrentLevel", 2);
  engine::PlayerPrefs::SetInt("ReachedLevel", 2);
  content::ui::StartGame();
  RunFor(2.5f);
  ASSERT_EQ(ActiveScene(), "GameScene_Grid");
  RunFor(4.0f);  // the board built, the first nodes in, every pop-in and the intro over

  // The first placements fill the kept storage (routine frames, paths, lists) for the first time.
  const testsupport::PathPlayFrames warmUp = testsupport::PlayPlacements(4);
  ASSERT_EQ(warmUp.placements, 4);
  const testsupport::PathPlayFrames play = testsupport::PlayPlacements(6);
  ASSERT_EQ(play.placements, 6);
  // The scenario must hold what it measures: placements that start paths.
  ASSERT_GE(play.Count(Kind::Placement), 6u);
  ASSERT_GE(play.Count(Kind::Path), 20u);

  for (std::size_t i = 0; i < play.frames.size(); ++i) {
    const auto& f = play.frames[i];
    if (f.kind == Kind::Path) {
      EXPECT_LE(f.allocations, kPerPathFrame) << "path frame " << i;
    } else if (f.kind == Kind::Placement) {
      EXPECT_LE(f.allocations, kPerPlacement) << "placement frame " << i;
    }
  }
}

}  // namespace
