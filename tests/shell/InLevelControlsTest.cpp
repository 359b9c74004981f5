/*
 * Plays levels through the real shell with scripted drags, taps and focus changes, then checks the
 * state they leave behind. StartAtLevel brings a level up; DragOnto and TapOn act on objects found
 * by name. BoardBooks and OccupiedShelves turn the board into values that can be compared before
 * and after an action. A reference to an extra object tells whether the scene was replaced,
 * because it turns false once that object is gone. Focus, time scale, board statics and the
 * progression listeners outlive a single test, so the fixture resets them.
 */
#include <gtest/gtest.h>

#include "board/Shelf.h"
#include "board/ShelfLinks.h"
#include "board/ShelfManager.h"
#include "board/Node.h"
#include "board/NodeItem.h"
#include "level/GoalBar.h"
#include "level/LevelData.h"
#include "shell/LevelSelect.h"
#include "shell/UIManager.h"
#include "content/scenes/AutoPlayer.h"
#include "content/scenes/GameScene.h"
#include "content/ui/InGameUIBuilder.h"
#include "content/ui/ShellScenes.h"
#include "engine/core/Application.h"
#include "engine/core/Input.h"
#include "engine/core/SceneQuery.h"
#include "engine/core/ScriptedPointer.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "shell/FocusPause.h"
#include "shell/InGameUI.h"
#include "shell/PlayerPrefKeys.h"
#include "shell/ProgressionReport.h"
#include "support/BoardBuilder.h"
#include "tests/shell/ShellFixture.h"

namespace {
using namespace shelltest;
using Quarn::Loft::LevelEvent;
using Quarn::Loft::UI::InGame::FocusPause;
namespace sort = Main::Scripts::Sort;

// The controls a player has inside a level: the restart button and the pause while the window is
// in the background.
class InLevelControlsTest : public ShellTest {
 protected:
  // Events in the order they were sent. The restart test compares the whole list, so one event too
  // many fails it as surely as a missing one.
  std::vector<LevelEvent> reports;
  void SetUp() override {
    ShellTest::SetUp();
    testsupport::ResetBoardStatics();
    content::ui::RegisterShellScenes();
    content::RegisterGameScenes();
    // Subscribed before a level starts, so the first Start is recorded too. The listener holds
    // this fixture's address and must be gone before the fixture is, hence the Clear in TearDown.
    Quarn::Loft::ProgressionReport::OnProgressionSent.Add(
        [this](LevelEvent e, const std::string&) { reports.push_back(e); });
  }
  void TearDown() override {
    // Focus comes back before the scale is set: its return restores the scale held at the loss,
    // say 1.5, which the next line then overrides with 1. This also covers a test that stopped
    // early while paused.
    engine::Application::SetFocus(true);
    engine::Time::timeScale = 1.0f;
    Quarn::Loft::ProgressionReport::OnProgressionSent.Clear();
    ShellTest::TearDown();
    testsupport::ResetBoardStatics();
  }
  void StartAtLevel(int level) {
    // The level is stored before StartGame so that the game opens on it. Nothing is checked here;
    // a test that depends on a certain scene asserts it afterwards.
    PlayerPrefKeys::SetCurrentLevel(level);
    content::ui::StartGame();
    RunFor(2.2f);
    RunFrames(30);
  }
  static engine::ui::Button* RestartButton() {
    auto* go = engine::GameObject::Find(content::ui::kRestartButtonName);
    return go ? go->GetComponent<engine::ui::Button>() : nullptr;
  }
  // What the player sees of the board: each shelf's books by colour, then each holder's count.
  static std::string BoardBooks() {
    // Two shelves, one with types 1 and 3 and one empty, and holders with 2 and 0 waiting give "[1
    // 3 ][] holders: 2 0". A missing shelf or node also gives "[]", so the later shelves keep
    // their place in the text.
    std::string out;
    if (auto* m = engine::FindObjectOfType<sort::Shelf::ShelfManager>())
      for (auto& s : m->Shelves()) {
        out += '[';
        if (s && s->ShelfNode())
          for (auto* item : s->ShelfNode()->GetAllItem()) out += std::to_string(static_cast<int>(item->nodeItemType)) + ' ';
        out += ']';
      }
    out += " holders:";
    for (int n : sort::Shelf::ShelfLinks::WaitingNodeItemCounts()) out += ' ' + std::to_string(n);
    return out;
  }
  // Drags the node of `holderName` onto `shelfName`, as a player's pointer does.
  static void DragOnto(const char* holderName, const char* shelfName) {
    auto* shelf = engine::GameObject::Find(content::kShelfManagerName)->transform()->Find(shelfName);
    auto* holder = engine::GameObject::Find(holderName);
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_TRUE(shelf && holder);
    engine::Camera* cam = engine::Camera::main();
    glm::vec3 to = shelf->position();
    // The drop point is the shelf's x and z at height 0, projected to the screen; the press is
    // aimed 0.3 above the holder's origin.
    to.y = 0;
    engine::ScriptedPointer p;
    p.PressAt(cam->WorldToScreenPoint(holder->transform()->position() + glm::vec3(0, 0.3f, 0)))
        .DragTo(cam->WorldToScreenPoint(to), 18)
        .Wait(2)
        .Release()
        .Wait(2);
    p.Play();
  }
  static void TapOn(const char* name) {
    auto* go = engine::GameObject::Find(name);
    ASSERT_NE(go, nullptr) << name;
    engine::Input::Tap(go->GetComponent<engine::ui::Graphic>()->ScreenRect().center());
    RunFrames(3);
  }
  static int OccupiedShelves() {
    // Counts shelves, not books: two books on one shelf make 1. Without a shelf manager the result
    // is also 0, so a zero means an empty board only when the level is known to be up.
    int n = 0;
    if (auto* m = engine::FindObjectOfType<sort::Shelf::ShelfManager>())
      for (auto& s : m->Shelves()) n += (s && !s->IsEmpty()) ? 1 : 0;
    return n;
  }
};

TEST_F(InLevelControlsTest, TheRestartButtonPlaysTheSameLevelAgainFromItsStart) {
  StartAtLevel(2);
  ASSERT_EQ(ActiveScene(), "GameScene_Grid");
  // A node placed by the pointer, then restart: the board is as it was at the start.
  ASSERT_EQ(OccupiedShelves(), 0);
  DragOnto("BookHolder2", "Shelf5");
  // Without this the zero after the restart would prove nothing, as the drag might have missed.
  ASSERT_EQ(OccupiedShelves(), 1);
  auto* marker = engine::GameObject::Create("Left from before");
  engine::Ref<engine::GameObject> before(marker);

  engine::ui::Button* restart = RestartButton();
  ASSERT_NE(restart, nullptr);
  engine::Input::Tap(restart->GetComponent<engine::ui::Graphic>()->ScreenRect().center());
  RunFor(1.0f);
  RunFrames(30);
  EXPECT_EQ(ActiveScene(), "GameScene_Grid");
  EXPECT_FALSE(before) << "the scene was built anew";
  EXPECT_EQ(OccupiedShelves(), 0);
  EXPECT_EQ(PlayerPrefKeys::CurrentLevel(), 2);
  // One Start comes from StartAtLevel, the other from the restart.
  EXPECT_EQ(reports, (std::vector<LevelEvent>{LevelEvent::Start, LevelEvent::Start}))
      << "a restart is neither a win nor a loss";
}

// The level select reached from the level is a layer over it: BACK finds the board, the holders
// and the score as they were, and nothing could be placed while it was open. A level chosen there
// still loads.
TEST_F(InLevelControlsTest, TheLevelSelectsBackReturnsToTheLevelAsItWas) {
  // Reached is set beyond the current level because the test ends by choosing level 3.
  PlayerPrefKeys::SetReachedLevel(3);
  StartAtLevel(2);
  ASSERT_EQ(ActiveScene(), "GameScene_Grid");
  DragOnto("BookHolder2", "Shelf5");
  // The board settles before the snapshot, which is later compared exactly.
  RunFrames(30);
  ASSERT_EQ(OccupiedShelves(), 1);
  const std::string board = BoardBooks();
  const float score = sort::Goal::GoalBar::CurrentGoal;
  auto* bar = engine::FindObjectOfType<sort::Goal::GoalBar>();
  ASSERT_TRUE(bar && bar->goalText);
  const std::string scoreText = bar->goalText->text;
  engine::Ref<engine::GameObject> marker(engine::GameObject::Create("Left from before"));

  auto* manager = Quarn::Loft::UI::UIManager::Instance();
  ASSERT_TRUE(manager && manager->levelSelect);
  TapOn(content::ui::kSettingsButtonName);
  TapOn(content::ui::kLevelSelectButtonName);
  RunFrames(3);
  ASSERT_TRUE(manager->levelSelect->IsOpen());
  EXPECT_EQ(engine::FindObjectsOfType<Quarn::Loft::UI::LevelScene::LevelUI>().size(),
            Main::Scripts::Sort::Randomizer::LevelDataListSo::Shared()->data.levels.size());
  // Under the select the board takes nothing.
  DragOnto("BookHolder1", "Shelf4");
  DragOnto("BookHolder3", "Shelf6");
  RunFrames(30);
  EXPECT_EQ(ActiveScene(), "GameScene_Grid");
  EXPECT_EQ(BoardBooks(), board) << "nothing was placed under the select";

  TapOn(content::ui::kLevelSelectBackButtonName);
  RunFor(0.5f);
  EXPECT_FALSE(manager->levelSelect->IsOpen());
  EXPECT_EQ(ActiveScene(), "GameScene_Grid");
  EXPECT_TRUE(marker) << "the level was not rebuilt";
  EXPECT_EQ(BoardBooks(), board);
  EXPECT_FLOAT_EQ(sort::Goal::GoalBar::CurrentGoal, score);
  EXPECT_EQ(bar->goalText->text, scoreText);
  EXPECT_EQ(PlayerPrefKeys::CurrentLevel(), 2);
  // The board plays on.
  DragOnto("BookHolder1", "Shelf4");
  RunFrames(30);
  // The same drag did nothing under the select, so it was the open select that held it back and
  // not a badly aimed pointer.
  EXPECT_NE(BoardBooks(), board);

  // Opened again, a level chosen there loads.
  TapOn(content::ui::kSettingsButtonName);
  TapOn(content::ui::kLevelSelectButtonName);
  RunFrames(3);
  auto levels = engine::FindObjectsOfType<Quarn::Loft::UI::LevelScene::LevelUI>();
  ASSERT_GE(levels.size(), 3u);
  // The index counts from 0, so entry 2 is level 3.
  engine::Input::Tap(levels[2]->GetButton()->GetComponent<engine::ui::Graphic>()->ScreenRect().center());
  RunFor(1.0f);
  RunFrames(30);
  EXPECT_EQ(PlayerPrefKeys::CurrentLevel(), 3);
  EXPECT_FALSE(marker) << "the chosen level's scene was loaded";
  EXPECT_EQ(ActiveScene(), content::SceneForLevel(3));
  // The manager is fetched again, since the pointer taken earlier dates from before the scene was
  // loaded.
  EXPECT_FALSE(Quarn::Loft::UI::UIManager::Instance()->levelSelect->IsOpen());
}

TEST_F(InLevelControlsTest, LosingFocusHoldsGameTimeAndShowsThePausedScreenUntilItReturns) {
  StartAtLevel(1);
  auto* pause = engine::FindObjectOfType<FocusPause>();
  ASSERT_NE(pause, nullptr);
  ASSERT_TRUE(pause->pausedScreen);
  EXPECT_FALSE(pause->pausedScreen->activeSelf());

  struct Case {
    float scale;  // what the game runs at when the focus goes (the debug panel sets 1.5 and 2)
  };
  // At 1 alone, a return that simply set the scale to 1 would pass; 1.5 shows that the earlier
  // value is remembered.
  for (Case c : {Case{1.0f}, Case{1.5f}}) {
    engine::Time::timeScale = c.scale;
    engine::Application::SetFocus(false);
    EXPECT_TRUE(pause->IsPaused());
    EXPECT_TRUE(pause->pausedScreen->activeSelf());
    const float held = engine::Time::time;
    float probe = 0.0f;
    // The tween refers to the local probe, so it has to finish within this pass of the loop. The
    // 60 frames after the focus returns see to that, and show that the 60 paused ones would have
    // moved it.
    engine::Tweens::To([&] { return probe; }, [&](float v) { probe = v; }, 1.0f, 0.5f);
    RunFrames(60);
    EXPECT_FLOAT_EQ(engine::Time::time, held) << c.scale;
    EXPECT_FLOAT_EQ(probe, 0.0f) << "tweens hold too";
    // If the second loss saved the current scale, it would save 0, and the return would leave the
    // game frozen instead of at 1.5.
    engine::Application::SetFocus(false);  // a second report changes nothing
    engine::Application::SetFocus(true);
    EXPECT_FALSE(pause->IsPaused());
    EXPECT_FALSE(pause->pausedScreen->activeSelf());
    EXPECT_FLOAT_EQ(engine::Time::timeScale, c.scale);
    RunFrames(60);
    EXPECT_GT(engine::Time::time, held);
    EXPECT_FLOAT_EQ(probe, 1.0f);
  }
}

TEST_F(InLevelControlsTest, ALevelLeftWhilePausedDoesNotFreezeTheNextOne) {
  StartAtLevel(1);
  engine::Application::SetFocus(false);
  ASSERT_FLOAT_EQ(engine::Time::timeScale, 0.0f);
  // The scene goes (a restart, say) while the window is away: the clock is handed back.
  engine::SceneManager::LoadSceneNow("GameScene_Grid");
  RunFrames(2);
  // Looked up after the load, so this is the new scene's component.
  auto* pause = engine::FindObjectOfType<FocusPause>();
  ASSERT_NE(pause, nullptr);
  EXPECT_TRUE(pause->IsPaused()) << "the new scene starts paused, the window still being away";
  engine::Application::SetFocus(true);
  // The new scene began while the clock was held. Had it taken 0 for the running scale, the focus
  // would return to a game standing still.
  EXPECT_FLOAT_EQ(engine::Time::timeScale, 1.0f);
}

}  // namespace
