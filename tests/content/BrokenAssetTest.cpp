// A content asset the game needs, broken in a copy of the assets: the game shows the error screen
// naming the asset and its problem, logs it as an error, and the headless game exits with the code
// for broken content (4). The same copy unbroken plays on with no screen and exit code 0.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "content/scenes/GameScene.h"
#include "content/ui/AssetErrorScreen.h"
#include "content/ui/ShellScenes.h"
#include "engine/core/Application.h"
#include "engine/io/AssetFaults.h"
#include "engine/io/Files.h"
#include "engine/ui/Text.h"
#include "tests/shell/ShellFixture.h"

namespace {

// One way of breaking one file. The content replaces the whole file, and the problem is looked for
// as a substring both in the recorded fault and in the text on screen.
struct Broken {
  // Becomes the test's name, so it must be unique and hold only letters, digits and underscores.
  const char* name;
  const char* file;      // under the assets folder
  const char* content;   // nullptr: the file is removed
  const char* problem;   // part of the problem shown
};

// The cases cover removed files, text cut short, a value of the wrong type, and JSON that parses
// but breaks a rule of the game. A wrong type is reported like cut-off text: the number given for
// splashScene is expected to give "does not parse".
const Broken kCases[] = {
    {"GameSettingsMissing", "GameSettings.json", nullptr, "not found"},
    {"GameSettingsMalformed", "GameSettings.json", R"({"SelectedSceneLoadSettings": "Scene)", "does not parse"},
    {"GameSettingsWithoutScenes", "GameSettings.json", R"({"IsUsingLevelScene": false})", "names no scene settings"},
    {"SceneSettingsMalformed", "SceneLoadSettings.json", R"({"splashScene": 5})", "does not parse"},
    {"SceneSettingsWithoutGameScenes", "SceneLoadSettings.json", R"({"gameSceneList": []})", "game scene list"},
    {"SceneSettingsNamingAnUnknownScene", "SceneLoadSettings.json",
     R"({"tutorialScenes": [{"scenePath": "Scenes/GameScene_Nope.scene"}],
         "gameSceneList": [{"scenePath": "Scenes/GameScene_Grid.scene"}]})",
     "\"GameScene_Nope\" is not one of the game's scenes"},
    {"PoolsMalformed", "LevelPools.json", "[", "does not parse"},
    {"PoolsWithoutNodes", "LevelPools.json", R"({"scriptPools": []})", "no pool \"Node\""},
    {"PoolOfUnknownComponent", "LevelPools.json",
     R"({"scriptPools": [{"tag": "Node", "prefab": "Node", "component": "Nod", "softCap": 1, "hardCap": 4}]})",
     "unknown component \"Nod\""},
    {"BoardWithoutShelves", "boards/Tutorial.json", R"({"name": "Tutorial", "shelves": []})", "no shelves"},
    {"BoardMalformed", "boards/Tutorial.json", R"({"name": "Tutorial", "shelves": [)", "does not parse"},
    {"BoardMissing", "boards/Tutorial.json", nullptr, "not found"},
};

// A copy of the game's assets with one file broken (or none when `broken` is null).
std::string CopyAssets(const std::string& dir, const Broken* broken) {
  namespace fs = std::filesystem;
  const std::string assets = dir + "/assets";
  // Copies from the current assets path, so this has to run before that path is pointed at the
  // copy. The breaking below then touches only the copy.
  fs::copy(engine::Application::assetsPath(), assets, fs::copy_options::recursive);
  if (broken) {
    const std::string path = assets + "/" + broken->file;
    // EXPECT is used because ASSERT returns without a value and would not compile in a function
    // that returns a string.
    if (broken->content) EXPECT_TRUE(engine::Files::WriteTextAtomic(path, broken->content));
    else fs::remove(path);
  }
  return assets;
}

// The game itself, headless, on those assets: its exit code.
int RunGame(const std::string& assets, const std::string& dataDir, std::string& err) {
  const std::string errFile = dataDir + "/stderr.txt";
  // The binary's path is a string literal joined to its neighbours at compile time. Leak detection
  // is switched off so that a leak report cannot change the exit code under test. Standard output
  // is dropped, and standard error goes to a file so it can be read back.
  const std::string cmd = "SHELFSORT_ASSETS='" + assets + "' ASAN_OPTIONS=detect_leaks=0 '" SHELFSORT_GAME_BINARY
                          "' --headless --frames 240 --no-telemetry --data-dir '" + dataDir + "' >/dev/null 2>'" +
                          errFile + "'";
  // system() returns a wait status and not the exit code itself: on Linux an exit code of 4
  // arrives as 1024. A game ended by a signal gives -1, which matches neither expected code.
  const int status = std::system(cmd.c_str());
  err = engine::Files::ReadText(errFile).value_or("");
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class BrokenAssetTest : public shelltest::ShellTest, public ::testing::WithParamInterface<const Broken*> {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    content::ui::telemetryEnabled = false;
  }
  // The assets path and the telemetry switch are shared state that outlives the fixture, so both
  // are put back here for the tests that follow.
  void TearDown() override {
    engine::Application::SetAssetsPath("");
    content::ui::telemetryEnabled = true;
    ShellTest::TearDown();
  }
  // The launch as the window makes it: every scene registered, the splash, then the first level.
  static void Launch(const std::string& assets) {
    // The path must be set before the game starts, or the launch would read the unbroken assets.
    // The three seconds run at the end give the splash and the first load time to happen.
    engine::Application::SetAssetsPath(assets);
    content::RegisterGameScenes();
    content::ui::RegisterShellScenes();
    content::ui::StartGame();
    RunFor(3.0f);
  }
};

TEST_P(BrokenAssetTest, TheErrorScreenNamesTheAssetAndTheHeadlessGameFails) {
  const Broken& c = *GetParam();
  testsupport::TempDir dir;
  const std::string assets = CopyAssets(dir.path(), &c);
  testsupport::LogRecorder log;
  Launch(assets);

  // Has to be an ASSERT: the next lines call front(), which is undefined on an empty list.
  ASSERT_FALSE(engine::AssetFaults::All().empty());
  EXPECT_EQ(engine::AssetFaults::All().front().asset, c.file);
  EXPECT_NE(engine::AssetFaults::All().front().problem.find(c.problem), std::string::npos)
      << engine::AssetFaults::All().front().problem;
  EXPECT_TRUE(log.Contains(std::string("Broken content asset \"") + c.file + "\""));

  engine::GameObject* screen = content::ui::AssetErrorScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(screen->activeInHierarchy());
  std::string shown;
  // The texts are joined first, so the checks do not depend on which text element carries the
  // title, the file or the problem.
  for (auto* t : screen->GetComponentsInChildren<engine::ui::Text>()) shown += t->text + "\n";
  EXPECT_NE(shown.find(content::ui::kAssetErrorTitle), std::string::npos);
  EXPECT_NE(shown.find(c.file), std::string::npos) << shown;
  EXPECT_NE(shown.find(c.problem), std::string::npos) << shown;

  std::string err;
  // The same broken copy now goes to the real binary in a separate process, so its exit code and
  // error output owe nothing to the faults recorded in this one.
  EXPECT_EQ(RunGame(assets, dir.path(), err), 4);
  EXPECT_NE(err.find(std::string("broken content asset \"") + c.file + "\""), std::string::npos) << err;
}

// The parameters are pointers into kCases, which has static storage, so they stay valid for the
// whole run.
INSTANTIATE_TEST_SUITE_P(EachKind, BrokenAssetTest, ::testing::ValuesIn([] {
                           std::vector<const Broken*> v;
                           for (const Broken& c : kCases) v.push_back(&c);
                           return v;
                         }()),
                         [](const ::testing::TestParamInfo<const Broken*>& info) { return std::string(info.param->name); });

using SoundAssetTest = shelltest::ShellTest;

// The control for the cases above: the same copy and launch with nothing broken, so a failure
// there comes from the broken file and not from the copying. It uses ShellTest directly and
// therefore sets and restores the telemetry switch and the assets path itself.
TEST_F(SoundAssetTest, NoErrorScreenAndTheHeadlessGameSucceeds) {
  content::ui::telemetryEnabled = false;
  testsupport::TempDir dir;
  const std::string assets = CopyAssets(dir.path(), nullptr);
  engine::Application::SetAssetsPath(assets);
  content::RegisterGameScenes();
  content::ui::RegisterShellScenes();
  content::ui::StartGame();
  RunFor(3.0f);
  EXPECT_TRUE(engine::AssetFaults::All().empty());
  EXPECT_EQ(content::ui::AssetErrorScreen(), nullptr);
  std::string err;
  EXPECT_EQ(RunGame(assets, dir.path(), err), 0) << err;
  engine::Application::SetAssetsPath("");
  content::ui::telemetryEnabled = true;
}

}  // namespace
