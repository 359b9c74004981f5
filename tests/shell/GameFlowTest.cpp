/*
 * Plays through the authored scenes as a player would, from the splash to a retry of the second
 * level, and checks which scene is active, what the panels show and what is saved. SetUp registers
 * the shell and game scenes and records each progression event in reports. The tests then let
 * frames pass, end levels through the UIManager and press the real buttons with Click. Two further
 * tests cover the notice about a damaged save.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "content/scenes/GameScene.h"
#include "content/ui/InGameUIBuilder.h"
#include "content/ui/ShellScenes.h"
#include "engine/core/Input.h"
#include "engine/core/SceneQuery.h"
#include "level/GoalBar.h"
#include "shell/InGameUI.h"
#include "shell/PlayerPrefKeys.h"
#include "shell/ProgressionReport.h"
#include "shell/UIManager.h"
#include "tests/shell/ShellFixture.h"

namespace {
using namespace shelltest;
using Quarn::Loft::LevelEvent;

// The authored scenes end to end: splash, level 1, a win, continue to level 2, a loss, retry.
class GameFlowTest : public ShellTest {
 protected:
  std::vector<LevelEvent> reports;
  void SetUp() override {
    ShellTest::SetUp();
    content::ui::RegisterShellScenes();
    content::RegisterGameScenes();  // each game scene builds its in-game UI too
    Quarn::Loft::ProgressionReport::OnProgressionSent.Add(
        [this](LevelEvent e, const std::string&) { reports.push_back(e); });
  }
  // Looked up anew on each call, since every scene load builds another panel and a kept pointer
  // would go stale.
  static Quarn::Loft::UI::InGame::InGameUI* Panel() {
    return engine::FindObjectOfType<Quarn::Loft::UI::InGame::InGameUI>();
  }
  static void Click(engine::ui::Button* button) {
    ASSERT_NE(button, nullptr);
    // Taps the middle of the button on the screen instead of raising its event, so a covered or
    // misplaced button makes the test fail.
    engine::Input::Tap(button->GetComponent<engine::ui::Graphic>()->ScreenRect().center());
    RunFrames(2);
  }
};

// A save that had to be set aside is told to the player once: a band over the splash that stays
// while the first level comes in, then goes.
TEST_F(GameFlowTest, ADamagedSaveIsToldOnceOverTheSplashAndTheFirstLevel) {
  // The save has to be closed before its file is overwritten. The 5000 '#' characters lack the
  // SQLite header, so the file can't be opened as a database, and the temporary stream is closed
  // before StartGame runs.
  engine::PlayerPrefs::Close_();
  std::ofstream(dataDir + "/prefs.sqlite3", std::ios::trunc) << std::string(5000, '#');
  content::ui::StartGame();
  RunFrames(3);
  auto* text = engine::GameObject::Find("NoticeText");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetComponent<engine::ui::Text>()->text, engine::PlayerPrefs::kNoticeDamaged);
  // Showing the notice also clears it, so a later check finds nothing more to tell.
  EXPECT_EQ(engine::PlayerPrefs::Notice_(), "");  // told once
  RunFor(3.0f);
  ASSERT_EQ(ActiveScene(), "GameScene_Tutorial");
  // The splash has already given way to the level here, so the notice has to survive a scene
  // change.
  EXPECT_NE(engine::GameObject::Find("NoticeText"), nullptr);
  RunFor(4.0f);
  EXPECT_EQ(engine::GameObject::Find("SaveNoticeCanvas"), nullptr);
}

TEST_F(GameFlowTest, ASoundSaveShowsNoNotice) {
  content::ui::StartGame();
  RunFrames(3);
  EXPECT_EQ(engine::GameObject::Find("SaveNoticeCanvas"), nullptr);
  EXPECT_EQ(engine::GameObject::Find("NoticeText"), nullptr);
}

TEST_F(GameFlowTest, SplashLevelOneWinContinueLossRetry) {
  content::ui::StartGame();
  RunFor(2.2f);
  ASSERT_EQ(ActiveScene(), "GameScene_Tutorial");
  RunFrames(2);
  ASSERT_NE(Panel(), nullptr);
  EXPECT_EQ(Panel()->LevelText()->text, "LEVEL 1");
  EXPECT_TRUE(Panel()->IsStarted());

  Quarn::Loft::UI::UIManager::Instance()->SuccessGame();
  RunFrames(1);
  EXPECT_TRUE(Panel()->SuccessPanel()->activeSelf());
  Click(Panel()->TapToContinueButton());
  RunFrames(4);
  ASSERT_EQ(ActiveScene(), "GameScene_Grid");
  RunFrames(2);
  EXPECT_EQ(Panel()->LevelText()->text, "LEVEL 2");
  // The reward for winning level 1; the loss that follows isn't meant to add to it.
  EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("PlayerMoney"), 100.0f);

  Quarn::Loft::UI::UIManager::Instance()->FailGame();
  RunFrames(1);
  EXPECT_TRUE(Panel()->FailPanel()->activeSelf());
  Click(Panel()->TapToRetryButton());
  RunFrames(4);
  ASSERT_EQ(ActiveScene(), "GameScene_Grid");
  RunFrames(2);
  EXPECT_EQ(Panel()->LevelText()->text, "LEVEL 2");
  EXPECT_FALSE(Panel()->FailPanel()->activeSelf());
  // A loss leaves both the current and the reached level at 2, so retrying loads the same scene
  // again.
  EXPECT_EQ(PlayerPrefKeys::CurrentLevel(), 2);
  EXPECT_EQ(PlayerPrefKeys::ReachedLevel(), 2);
  // In order: level 1 starts and is completed, level 2 starts and fails, and the retry starts it
  // once more.
  EXPECT_EQ(reports, (std::vector<LevelEvent>{LevelEvent::Start, LevelEvent::Complete, LevelEvent::Start,
                                              LevelEvent::Fail, LevelEvent::Start}));
}

}  // namespace
