/*
 * Checks the in-game screen layer on its own, with marker scenes standing in for the real levels.
 * BuildLevel stores the level number, sets up the services, builds the UI and hangs a goal bar
 * into it, then runs one frame. Tests end a level by filling the bar or through the UIManager,
 * press buttons with Click and look at the panels, the saved values and the reports. SetUp
 * subscribes counters to the level events and collects the progression reports, so each test can
 * tell whether something happened once or twice.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "content/ui/InGameUIBuilder.h"
#include "engine/core/Input.h"
#include "engine/core/SceneQuery.h"
#include "engine/render/Haptics.h"
#include "engine/ui/Image.h"
#include "level/GoalBar.h"
#include "level/ReferenceManager.h"
#include "shell/GameManager.h"
#include "shell/LevelManager.h"
#include "shell/PlayerPrefKeys.h"
#include "shell/ProgressionReport.h"
#include "support/LevelTestSupport.h"
#include "tests/shell/ShellFixture.h"

namespace {
using namespace shelltest;
using Quarn::Loft::LevelEvent;
using Quarn::Loft::ProgressionReport;
using Quarn::Loft::SceneManagement::GameManager;
using Quarn::Loft::SceneManagement::LevelManager;
using Quarn::Loft::UI::UIManager;
namespace sort = Main::Scripts::Sort;

// A progression event with its custom data already parsed; data is JSON null when the event
// carried none.
struct Report {
  LevelEvent event;
  nlohmann::json data;
};

// A game scene's screen layer over a goal bar and a level list whose every goal is 30.
class InGameUITest : public ShellTest {
 protected:
  // Owned by the fixture. The ReferenceManager gets only a pointer to it, so it has to stay alive
  // as long as the scene does.
  sort::Randomizer::LevelDataListSo levels;
  content::ui::InGameUIParts ui;
  sort::Goal::GoalBar* bar = nullptr;
  std::vector<Report> reports;
  int starts = 0, completes = 0, fails = 0;

  void SetUp() override {
    ShellTest::SetUp();
    for (int i = 1; i <= 4; ++i) levels.data.levels.push_back(testsupport::ValidLevel(i));
    ProgressionReport::OnProgressionSent.Add([this](LevelEvent e, const std::string& json) {
      // An empty string isn't valid JSON and parsing it would throw, so it is turned into null
      // first.
      reports.push_back({e, json.empty() ? nlohmann::json() : nlohmann::json::parse(json)});
    });
    LevelManager::LevelStart.Add([this] { ++starts; });
    LevelManager::LevelComplete.Add([this] { ++completes; });
    LevelManager::LevelFail.Add([this] { ++fails; });
    // Continue and retry load scenes by name, so the names have to be registered for a test to see
    // where they lead.
    for (const char* scene : {"GameScene1", "GameScene2", "GameScene3", "GameScene4"}) RegisterMarkerScene(scene);
    GameManager::GetOrCreate()->SetSceneLoadSettings(Settings(0, 4));
  }
  void TearDown() override {
    // The handler holds a pointer to this fixture, so it is removed before the test object goes
    // away.
    ProgressionReport::OnProgressionSent.Clear();
    ShellTest::TearDown();
  }

  // The scene as the game builds it, at `level`; its first frame has run.
  void BuildLevel(int level) {
    PlayerPrefKeys::SetCurrentLevel(level);
    // Created inactive and switched on only after the level list is set, so the component never
    // becomes active without its data. The goal bar below is built the same way for its fill
    // image.
    auto* services = engine::GameObject::Create("Services", nullptr, false);
    services->AddComponentWith<sort::ReferenceManager>([this](sort::ReferenceManager& r) { r.leveData = &levels; });
    services->SetActive(true);
    ui = content::ui::BuildInGameUI();
    auto* barGo = engine::GameObject::CreateWith<engine::ui::RectTransform>("GoalBar", ui.goalBarHolder, false);
    auto* fill = barGo->AddComponent<engine::ui::Image>();
    bar = barGo->AddComponentWith<sort::Goal::GoalBar>([&](sort::Goal::GoalBar& g) { g.fillImage = fill; });
    barGo->SetActive(true);
    RunFrames(1);
  }

  static void Click(engine::ui::Button* button) {
    ASSERT_NE(button, nullptr);
    auto* graphic = button->GetComponent<engine::ui::Graphic>();
    ASSERT_NE(graphic, nullptr);
    // Goes through the input system, so the button must really be reachable at that point on the
    // screen.
    engine::Input::Tap(graphic->ScreenRect().center());
    RunFrames(2);
  }
  int Reports(LevelEvent e) const {
    int n = 0;
    for (const auto& r : reports) n += r.event == e ? 1 : 0;
    return n;
  }
  static float Money() { return engine::PlayerPrefs::GetFloat("PlayerMoney", 0.0f); }
};

TEST_F(InGameUITest, TheLevelStartsOnTheFirstFrameAndReportsItsStartOnce) {
  BuildLevel(3);
  EXPECT_EQ(ui.inGameUI->LevelText()->text, "LEVEL 3");
  EXPECT_TRUE(ui.inGameUI->IsStarted());
  EXPECT_TRUE(LevelManager::IsLevelPlaying);
  EXPECT_EQ(starts, 1);
  EXPECT_FALSE(ui.inGameUI->TapToStartTrigger()->gameObject()->activeSelf());
  EXPECT_FALSE(ui.inGameUI->SuccessPanel()->activeSelf());
  EXPECT_FALSE(ui.inGameUI->FailPanel()->activeSelf());
  ui.inGameUI->TapToStart();  // the start trigger touched after all
  // The level had already started by itself in the first frame; touching the trigger afterwards
  // must neither report nor raise the start again.
  EXPECT_EQ(Reports(LevelEvent::Start), 1);
  EXPECT_EQ(starts, 1);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_TRUE(reports[0].data.is_null());  // no custom data with the start
}

TEST_F(InGameUITest, TheBarFillingTwiceGivesOneWinOneScreenAndOneReward) {
  BuildLevel(2);
  bar->FillImage(1.0f, 0.0f, engine::Ease::Linear);
  RunFrames(2);
  // The second fill must have no effect. If it counted as another win, the money would be 200 and
  // the current level 4, not 100 and 3.
  bar->FillImage(1.0f, 0.0f, engine::Ease::Linear);
  RunFrames(2);
  EXPECT_EQ(completes, 1);
  EXPECT_TRUE(ui.inGameUI->SuccessPanel()->activeSelf());
  EXPECT_FALSE(ui.inGameUI->FailPanel()->activeSelf());
  EXPECT_FLOAT_EQ(Money(), 100.0f);
  EXPECT_EQ(PlayerPrefKeys::CurrentLevel(), 3);
  EXPECT_EQ(PlayerPrefKeys::ReachedLevel(), 3);
  EXPECT_FALSE(LevelManager::IsLevelPlaying);
}

TEST_F(InGameUITest, TheFirstOutcomeOfALevelIsKept) {
  struct Case {
    bool winFirst;
  };
  for (Case c : {Case{true}, Case{false}}) {
    SCOPED_TRACE(c.winFirst ? "win, then loss" : "loss, then win");
    // Both cases run in one test, so the engine and the shell's static state are reset by hand
    // between them.
    engine::Engine::Reset();
    Quarn::Loft::ResetShellStatics();
    completes = fails = 0;
    // Clears the saved values too, otherwise the 100 won in the first case would still be there
    // when the second expects 0.
    engine::PlayerPrefs::DeleteAll();
    // The reset above also drops the handlers added in SetUp, so the counters have to be
    // subscribed again. LevelStart is left out because this test doesn't look at starts.
    LevelManager::LevelComplete.Add([this] { ++completes; });
    LevelManager::LevelFail.Add([this] { ++fails; });
    GameManager::GetOrCreate()->SetSceneLoadSettings(Settings(0, 4));
    BuildLevel(2);
    auto* manager = UIManager::Instance();
    ASSERT_NE(manager, nullptr);
    // The two calls come in the same frame, so the second has to be ignored at once and not only
    // after the panel has been drawn.
    if (c.winFirst) {
      manager->SuccessGame();
      manager->FailGame();
    } else {
      manager->FailGame();
      manager->SuccessGame();
    }
    EXPECT_EQ(completes, c.winFirst ? 1 : 0);
    EXPECT_EQ(fails, c.winFirst ? 0 : 1);
    EXPECT_EQ(ui.inGameUI->SuccessPanel()->activeSelf(), c.winFirst);
    EXPECT_EQ(ui.inGameUI->FailPanel()->activeSelf(), !c.winFirst);
    EXPECT_FLOAT_EQ(Money(), c.winFirst ? 100.0f : 0.0f);
    // Only a win moves on to level 3. When the loss comes first, the win that follows must not
    // advance the level either.
    EXPECT_EQ(PlayerPrefKeys::CurrentLevel(), c.winFirst ? 3 : 2);
  }
}

TEST_F(InGameUITest, ContinueReportsTheCompletedGoalAndLoadsTheNextLevel) {
  BuildLevel(3);
  UIManager::Instance()->SuccessGame();
  RunFrames(1);
  EXPECT_EQ(ui.successLevelLabel->text, "LEVEL 3");
  Click(ui.continueButton);
  // Calls the handler directly, since the scene change may already be under way and the button no
  // longer there to tap.
  ui.inGameUI->TapToContinue();  // a second press is ignored
  ASSERT_EQ(Reports(LevelEvent::Complete), 1);
  // The goal is sent as text, not as a number, and no score goes with a win.
  EXPECT_EQ(reports.back().data, nlohmann::json({{"total_goal_count", "30"}}));
  RunFrames(4);
  EXPECT_EQ(ActiveScene(), "GameScene4");
}

TEST_F(InGameUITest, RetryReportsTheScoreAndGoalAndReloadsTheSameLevel) {
  BuildLevel(2);
  // The fraction is cut off in the report: 12.7 is sent as "12", where rounding would have given
  // "13".
  sort::Goal::GoalBar::CurrentGoal = 12.7f;
  UIManager::Instance()->FailGame();
  RunFrames(1);
  EXPECT_EQ(ui.failLevelLabel->text, "LEVEL 2");
  Click(ui.retryButton);
  // The second press must not send another Fail report or change which scene is loaded.
  Click(ui.retryButton);
  ASSERT_EQ(Reports(LevelEvent::Fail), 1);
  EXPECT_EQ(reports.back().data, nlohmann::json({{"goal_count", "12"}, {"total_goal_count", "30"}}));
  RunFrames(4);
  EXPECT_EQ(ActiveScene(), "GameScene2");
  EXPECT_EQ(PlayerPrefKeys::CurrentLevel(), 2);
}

TEST_F(InGameUITest, OpeningSettingsWithVibrationOffShowsItOffAndOneClickTurnsItOn) {
  // Stored before the level is built, so the switch finds vibration turned off when it first reads
  // its state.
  engine::PlayerPrefs::SetInt("VibrationState", 0);
  BuildLevel(1);
  std::vector<std::type_index> focused;
  // Collects the type of each panel that takes the focus, to show that opening the settings
  // announces it exactly once.
  UIManager::OnPanelFocus.Add([&](std::type_index t) { focused.push_back(t); });
  Click(ui.settingsButton);
  EXPECT_TRUE(ui.settingsUI->IsCanvasEnable());
  EXPECT_FALSE(ui.inGameUI->IsCanvasEnable());
  EXPECT_TRUE(UIManager::Instance()->IsFocusingPanel());
  ASSERT_EQ(focused.size(), 1u);
  EXPECT_EQ(focused[0], std::type_index(typeid(SettingsUI)));
  EXPECT_FALSE(ui.vibrationSwitch->IsOn());
  EXPECT_FALSE(ui.vibrationSwitch->greenOverlay->activeSelf());
  // The circle's position is compared with the switch's own off position, so the picture has to
  // agree with the stored state and not just IsOn().
  EXPECT_EQ(ui.vibrationSwitch->toggleCircle->anchoredPosition(), ui.vibrationSwitch->circleOffPos);
  EXPECT_TRUE(ui.soundSwitch->IsOn());

  Click(ui.vibrationSwitch->toggleButton.Get());
  EXPECT_TRUE(ui.vibrationSwitch->IsOn());
  EXPECT_TRUE(ui.vibrationSwitch->greenOverlay->activeSelf());
  EXPECT_EQ(ui.vibrationSwitch->toggleCircle->anchoredPosition(), ui.vibrationSwitch->circleOnPos);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("VibrationState"), 1);
  // The single vibration comes from turning the switch on: opening the settings with vibration off
  // has played none.
  EXPECT_EQ(engine::Haptics::PlayedCount(), 1);
  EXPECT_EQ(engine::Haptics::LastPreset(), 5);  // MediumImpact

  Click(ui.closeButton);
  EXPECT_FALSE(ui.settingsUI->IsCanvasEnable());
  EXPECT_TRUE(ui.inGameUI->IsCanvasEnable());
  // Closing gives the focus back as well as showing the game's canvas again.
  EXPECT_FALSE(UIManager::Instance()->IsFocusingPanel());
}

TEST_F(InGameUITest, WithVibrationOffTheSoundSwitchStoresButDoesNotVibrate) {
  engine::PlayerPrefs::SetInt("VibrationState", 0);
  // Both settings start as off, so the first click turns the sound on and the second turns it off
  // again.
  engine::PlayerPrefs::SetInt("SoundState", 0);
  BuildLevel(1);
  Click(ui.settingsButton);
  EXPECT_FALSE(ui.soundSwitch->IsOn());
  Click(ui.soundSwitch->toggleButton.Get());
  EXPECT_EQ(engine::PlayerPrefs::GetInt("SoundState"), 1);
  EXPECT_TRUE(ui.soundSwitch->IsOn());
  Click(ui.soundSwitch->toggleButton.Get());
  EXPECT_EQ(engine::PlayerPrefs::GetInt("SoundState"), 0);
  // Zero after both clicks: the sound switch has to respect the vibration setting in either
  // direction.
  EXPECT_EQ(engine::Haptics::PlayedCount(), 0);
}

TEST_F(InGameUITest, APanelWithoutItsNamedChildrenIsAnErrorNotACrash) {
  testsupport::LogRecorder log;
  // The object gets a canvas and the panel but no children, so each lookup by name comes up empty.
  auto* go = engine::GameObject::CreateWith<engine::ui::RectTransform>("Bare", nullptr, false);
  go->AddComponent<engine::ui::Canvas>();
  auto* panel = go->AddComponent<Quarn::Loft::UI::InGame::InGameUI>();
  go->SetActive(true);
  panel->Initialize();
  // A lower bound and not an exact number, so further named children can be added without changing
  // the test.
  EXPECT_GE(log.Errors(), 4);
  RunFrames(2);  // starts with nothing to hide
  // Both calls reach for parts that were never found, and they have to return without using them.
  panel->OpenSuccessPanel();
  panel->TapToRetry();
  EXPECT_TRUE(panel->IsStarted());
}

}  // namespace
