/*
 * Checks how a stored level number becomes a loaded scene, and how wins and losses change the
 * stored numbers. GameManager picks a name from the scene settings and loads it, with or without a
 * loading scene in between; LevelManager raises the level events and moves the counters kept in
 * PlayerPrefKeys. Most tests build small settings by hand and register marker scenes, so the
 * active scene's name shows which choice was made. The last tests read and write the settings
 * asset itself.
 */
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/io/Files.h"
#include "engine/tween/TweenShortcuts.h"
#include "shell/GameManager.h"
#include "shell/GameSettings.h"
#include "shell/LevelManager.h"
#include "shell/PlayerPrefKeys.h"
#include "tests/shell/ShellFixture.h"

namespace {
using namespace shelltest;
using Quarn::Loft::SceneManagement::GameManager;
using Quarn::Loft::SceneManagement::LevelManager;

// One row gives the number of tutorial scenes and game scenes, the level asked for and the scene
// it must play.
struct SceneCase {
  int tutorials, games, level;
  const char* scene;
};

class SceneTableTest : public ShellTest, public ::testing::WithParamInterface<SceneCase> {};

// Levels up to the tutorial count play the tutorials in order; later ones run round the game
// scenes by (level - tutorials - 1) % games. With 2 tutorials and 5 games, level 8 gives 5 % 5 =
// 0, the first game scene again.
TEST_P(SceneTableTest, LevelPlaysTheSceneOfTheTable) {
  const auto& c = GetParam();
  EXPECT_EQ(GameManager::SceneNameForLevel(Settings(c.tutorials, c.games), c.level), c.scene)
      << c.tutorials << " tutorials, " << c.games << " game scenes, level " << c.level;
}

// The rows sit on the edges of the rule: the last tutorial, the first and last game scene, and the
// first level after the list wraps, also with no tutorials at all.
INSTANTIATE_TEST_SUITE_P(
    Levels, SceneTableTest,
    ::testing::Values(SceneCase{2, 5, 1, "Tutorial1"}, SceneCase{2, 5, 2, "Tutorial2"}, SceneCase{2, 5, 3, "GameScene1"},
                      SceneCase{2, 5, 7, "GameScene5"}, SceneCase{2, 5, 8, "GameScene1"},
                      SceneCase{1, 4, 2, "GameScene1"}, SceneCase{1, 4, 5, "GameScene4"},
                      SceneCase{1, 4, 6, "GameScene1"}, SceneCase{0, 3, 1, "GameScene1"},
                      SceneCase{0, 3, 3, "GameScene3"}, SceneCase{0, 3, 4, "GameScene1"},
                      // A stored level below 1 plays level 1 rather than index before the lists.
                      SceneCase{0, 3, 0, "GameScene1"}, SceneCase{2, 3, -4, "Tutorial1"}));

// With no game scenes the wrap would be a modulo by zero. Level 2 gets an empty name and the one
// logged error, while level 1 still finds its tutorial without a message.
TEST_F(ShellTest, NoGameSceneForALevelPastTheTutorialsIsAnErrorNotACrash) {
  testsupport::LogRecorder log;
  EXPECT_EQ(GameManager::SceneNameForLevel(Settings(1, 0), 2), "");
  EXPECT_EQ(GameManager::SceneNameForLevel(Settings(1, 0), 1), "Tutorial1");
  EXPECT_EQ(log.Errors(), 1);
}

TEST_F(ShellTest, SceneReferenceNameIsTheFileNameWithoutItsExtension) {
  EXPECT_EQ(SceneReference("Assets/Scenes/GameScene_Grid.scene").Name(), "GameScene_Grid");
  EXPECT_EQ(SceneReference("Splash").Name(), "Splash");
  // Only the last extension after the last slash is cut, so a dot in a folder or inside the name
  // stays.
  EXPECT_EQ(SceneReference("a.b/Level.Select.scene").Name(), "Level.Select");
  EXPECT_EQ(SceneReference("").Name(), "");
}

TEST_F(ShellTest, FreshInstallReadsLevelOneAndLoadsTheFirstTutorialScene) {
  EXPECT_EQ(PlayerPrefKeys::CurrentLevel(), 1);
  EXPECT_EQ(PlayerPrefKeys::ReachedLevel(), 1);
  EXPECT_EQ(PlayerPrefKeys::CurrentLeague(), 0);
  EXPECT_FALSE(PlayerPrefKeys::IsTutorialFinished());
  EXPECT_TRUE(PlayerPrefKeys::VibrationState());
  EXPECT_TRUE(PlayerPrefKeys::SoundState());

  RegisterMarkerScene("Tutorial1");
  // Both candidates are registered, so a wrong choice would load and show up as the wrong active
  // scene instead of a failed load.
  RegisterMarkerScene("GameScene1");
  auto* gm = GameManager::GetOrCreate();
  gm->SetSceneLoadSettings(Settings(1, 4));
  // Passing false goes straight to the target; true puts the loading scene in between.
  gm->LoadCurrentLevelScene(false);
  RunFrames(4);
  EXPECT_EQ(ActiveScene(), "Tutorial1");
  EXPECT_NE(engine::GameObject::Find("In Tutorial1"), nullptr);
  // The manager itself survives the load.
  EXPECT_EQ(GameManager::Instance(), gm);
}

TEST_F(ShellTest, FlagsReadTrueOnlyAtOneAndCountersLogTheirSetting) {
  // A flag is on only when the stored number is exactly 1, so 2 reads as off although it is not
  // zero.
  engine::PlayerPrefs::SetInt("VibrationState", 2);
  engine::PlayerPrefs::SetInt("IsTutorialFinished", 1);
  EXPECT_FALSE(PlayerPrefKeys::VibrationState());
  EXPECT_TRUE(PlayerPrefKeys::IsTutorialFinished());

  testsupport::LogRecorder log;
  PlayerPrefKeys::SetReachedLevel(5);
  PlayerPrefKeys::SetCurrentLevel(3);
  PlayerPrefKeys::SetCurrentLeague(2);
  EXPECT_TRUE(log.Contains("-----> ReachedLevel Set :  5"));
  EXPECT_TRUE(log.Contains("-----> CurrentLevel Set :  3"));
  EXPECT_TRUE(log.Contains("-----> CurrentLeague Set :  2"));
  EXPECT_EQ(engine::PlayerPrefs::GetInt("CurrentLeague"), 2);

  EXPECT_EQ(PlayerPrefKeys::GetPromptShownCount("spin"), 0);
  // Each prompt has its own counter, stored under a common prefix followed by the prompt's id, and
  // a counter never written reads 0.
  PlayerPrefKeys::IncreasePromptShownCount("spin");
  PlayerPrefKeys::IncreasePromptShownCount("spin");
  EXPECT_EQ(engine::PlayerPrefs::GetInt("prompt_shown_count_spin"), 2);
}

// The counters before a win and the values expected after it.
struct WinCase {
  int current, reached, expectCurrent, expectReached;
};

class WinCountersTest : public ShellTest, public ::testing::WithParamInterface<WinCase> {};

// The current level goes up by one and the reached level becomes the larger of itself and the new
// current level. Replaying level 2 with 5 reached gives 3 and 5; winning level 6 with only 3
// reached gives 7 and 7.
TEST_P(WinCountersTest, AWinAdvancesTheLevelAndTheReachedLevelNeverFalls) {
  const auto& c = GetParam();
  PlayerPrefKeys::SetCurrentLevel(c.current);
  PlayerPrefKeys::SetReachedLevel(c.reached);
  int completes = 0;
  // The event must be raised before the counters move, or a listener that reports the won level
  // would name the next one.
  LevelManager::LevelComplete.Add([&] {
    ++completes;
    // Listeners still see the level that was won.
    EXPECT_EQ(PlayerPrefKeys::CurrentLevel(), c.current);
  });
  LevelManager::StartLevel();
  EXPECT_TRUE(LevelManager::IsLevelPlaying);
  LevelManager::InitLevelComplete();
  EXPECT_FALSE(LevelManager::IsLevelPlaying);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(PlayerPrefKeys::CurrentLevel(), c.expectCurrent);
  EXPECT_EQ(PlayerPrefKeys::ReachedLevel(), c.expectReached);
}

INSTANTIATE_TEST_SUITE_P(Counters, WinCountersTest,
                         ::testing::Values(WinCase{4, 4, 5, 5}, WinCase{2, 5, 3, 5}, WinCase{1, 1, 2, 2},
                                           WinCase{6, 3, 7, 7}));

TEST_F(ShellTest, ALossRaisesFailAndChangesNoStoredValue) {
  // The two counters differ, so a loss that copied one into the other would be noticed.
  PlayerPrefKeys::SetCurrentLevel(3);
  PlayerPrefKeys::SetReachedLevel(4);
  int fails = 0, starts = 0;
  LevelManager::LevelFail.Add([&] { ++fails; });
  LevelManager::LevelStart.Add([&] { ++starts; });
  LevelManager::StartLevel();
  LevelManager::InitLevelFail(12);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(fails, 1);
  EXPECT_FALSE(LevelManager::IsLevelPlaying);
  EXPECT_EQ(PlayerPrefKeys::CurrentLevel(), 3);
  EXPECT_EQ(PlayerPrefKeys::ReachedLevel(), 4);
}

TEST_F(ShellTest, StartingASceneLoadCompletesRunningTweensFirst) {
  RegisterMarkerScene("GameScene1");
  auto* gm = GameManager::GetOrCreate();
  gm->SetSceneLoadSettings(Settings(0, 1));
  float value = 0.0f;
  bool completed = false;
  engine::Tweens::To([&] { return value; }, [&](float v) { value = v; }, 10.0f, 2.0f).OnComplete([&] {
    completed = true;
  });
  RunFor(1.0f);
  // The bounds prove the tween is still midway, so the 10 read below can only come from the load
  // completing it.
  ASSERT_GT(value, 0.5f);
  ASSERT_LT(value, 9.5f);
  gm->LoadCurrentLevelScene(false);
  // Checked before another frame runs: the tweens are finished inside the load call itself, not
  // during a later update.
  EXPECT_FLOAT_EQ(value, 10.0f);
  EXPECT_EQ(engine::Tweens::TotalActiveTweens(), 0);
  RunFrames(4);
  EXPECT_EQ(ActiveScene(), "GameScene1");
  EXPECT_FLOAT_EQ(value, 10.0f);
}

TEST_F(ShellTest, LoadingSceneShowsWhileTheTargetLoadsAndIsGoneAfter) {
  bool sawLoading = false;
  // The builder records its own run, because the loading scene is already unloaded when the checks
  // are made.
  engine::SceneManager::RegisterScene("Loading", [&] {
    sawLoading = true;
    engine::GameObject::Create("LoadingMarker");
  });
  RegisterMarkerScene("GameScene2");
  // Without tutorials level 2 is index 1 of the list, hence GameScene2.
  PlayerPrefKeys::SetCurrentLevel(2);
  auto* gm = GameManager::GetOrCreate();
  gm->SetSceneLoadSettings(Settings(0, 3));
  int gameScenes = 0;
  GameManager::OnGameSceneLoaded.Add([&] { ++gameScenes; });
  gm->LoadCurrentLevelScene(true);
  RunFrames(8);
  EXPECT_TRUE(sawLoading);
  EXPECT_NE(engine::GameObject::Find("In GameScene2"), nullptr);
  EXPECT_EQ(engine::GameObject::Find("LoadingMarker"), nullptr);
  EXPECT_EQ(engine::SceneManager::GetSceneByName("Loading"), nullptr);
  // The event counts the game scene alone; the loading scene passing by does not raise it.
  EXPECT_EQ(gameScenes, 1);
  // A finished load gives up its operation.
  EXPECT_EQ(gm->AsyncOperation_(), nullptr);
}

TEST_F(ShellTest, LevelNumberLoadStoresTheLevelAndUnknownScenesKeepTheCurrentOne) {
  RegisterMarkerScene("GameScene2");
  auto* gm = GameManager::GetOrCreate();
  gm->SetSceneLoadSettings(Settings(0, 3));
  // The index is (5 - 1) % 3 = 1. The level is stored as asked, not as wrapped.
  gm->LoadLevelSceneByLevelNo(5, false);  // level 5 of 3 game scenes: scene 2
  RunFrames(4);
  EXPECT_EQ(PlayerPrefKeys::CurrentLevel(), 5);
  EXPECT_EQ(ActiveScene(), "GameScene2");

  testsupport::LogRecorder log;
  gm->LoadLevelSelectScene(false);  // not registered here
  RunFrames(4);
  EXPECT_EQ(ActiveScene(), "GameScene2");
  EXPECT_GE(log.Errors(), 1);
}

TEST_F(ShellTest, PersistentSetUpKeepsTheScreenOnAtSixtyFrames) {
  GameManager::GetOrCreate();
  EXPECT_EQ(engine::Application::targetFrameRate, 60);
  EXPECT_EQ(engine::Screen::sleepTimeout, engine::Screen::NeverSleep);
}

// Reads the real settings asset instead of hand-made settings. The single tutorial and the game
// scenes after it are what other tests count on when they expect a certain scene for a level.
TEST_F(ShellTest, TheAuthoredSettingsNameEveryScene) {
  auto settings = Quarn::Loft::GameSettings::SelectedSceneLoadSettings();
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->splashScene.Name(), "Splash");
  EXPECT_EQ(settings->loadingScene.Name(), "Loading");
  EXPECT_EQ(settings->levelSelectScene.Name(), "LevelSelect");
  ASSERT_EQ(settings->tutorialScenes.size(), 1u);
  EXPECT_GE(settings->gameSceneList.size(), 4u);
  for (const auto& s : settings->gameSceneList) EXPECT_NE(s.Name().find("GameScene"), std::string::npos);
}

// Points the assets path at a temporary directory, so a test can go without the settings asset or
// write its own and leave the authored one alone. TearDown takes the redirection back before the
// base fixture's own.
class SettingsAssetTest : public ShellTest {
 protected:
  testsupport::TempDir assets;
  void SetUp() override {
    ShellTest::SetUp();
    engine::Application::SetAssetsPath(assets.path());
  }
  void TearDown() override {
    engine::Application::SetAssetsPath("");
    ShellTest::TearDown();
  }
};

TEST_F(SettingsAssetTest, AMissingAssetReadsAsNoneAndFalseAndSettersRefuse) {
  testsupport::LogRecorder log;
  EXPECT_FALSE(Quarn::Loft::GameSettings::SelectedSceneLoadSettings());
  EXPECT_FALSE(Quarn::Loft::GameSettings::IsUsingLevelScene());
  // The setter reports false when there is no asset to change.
  EXPECT_FALSE(Quarn::Loft::GameSettings::SetIsUsingLevelScene(true));
  EXPECT_GE(log.Errors(), 1);
  // Without scene settings, a level load is refused with an error, not a crash.
  auto* gm = GameManager::GetOrCreate();
  gm->LoadCurrentLevelScene(false);
  RunFrames(2);
}

TEST_F(SettingsAssetTest, SettersWriteTheAssetBackAndItIsReadAnew) {
  // The asset leaves out the flag, which then reads as false. After the setter's write the scene
  // list must still be there, so writing one value keeps the others.
  engine::Files::WriteTextAtomic(assets.path() + "/GameSettings.json",
                                 R"({"SelectedSceneLoadSettings": {"gameSceneList": ["Scenes/GameScene9.scene"]}})");
  EXPECT_FALSE(Quarn::Loft::GameSettings::IsUsingLevelScene());
  ASSERT_TRUE(Quarn::Loft::GameSettings::SetIsUsingLevelScene(true));
  EXPECT_TRUE(Quarn::Loft::GameSettings::IsUsingLevelScene());
  auto s = Quarn::Loft::GameSettings::SelectedSceneLoadSettings();
  ASSERT_TRUE(s);
  ASSERT_EQ(s->gameSceneList.size(), 1u);
  EXPECT_EQ(s->gameSceneList[0].Name(), "GameScene9");
}

}  // namespace
