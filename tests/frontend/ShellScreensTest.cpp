/*
 * Builds the in-game UI in a 360 by 640 offscreen window and checks by pixels that its screens
 * show what they should. A test brings up a state through the UI manager or the settings handler,
 * then takes a picture, which first runs frames so that the change is drawn. Labels are looked up
 * by object name and count as visible when more than 40 pixels stand out from their background.
 * The success and fail screens are also compared with stored references, while the playing view
 * and the settings panel are not.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "content/ui/InGameUIBuilder.h"
#include "engine/core/GameObject.h"
#include "engine/io/Prefs.h"
#include "engine/render/Camera.h"
#include "frontend/Png.h"
#include "frontend/Window.h"
#include "shell/PlayerPrefKeys.h"
#include "shell/ShellStatics.h"
#include "shell/UIManager.h"
#include "support/Headless.h"
#include "tests/frontend/ScreenPixels.h"

namespace {

// The references are checked in beside the shell's tests; SHELFSORT_UPDATE_REFERENCES=1 rewrites them.
// (The tests' source folder comes from the build: __FILE__ is relative under a compiler cache.)
std::filesystem::path ReferenceDir() { return std::filesystem::path(SHELFSORT_TESTS_DIR) / "shell" / "reference"; }

using screentest::ChannelDistance;

class ShellScreensTest : public testsupport::HeadlessTest {
 protected:
  frontend::Window window;
  // Filled by SetUp; the tests reach the panels, labels and settings through it.
  content::ui::InGameUIParts ui;

  void SetUp() override {
    HeadlessTest::SetUp();
    // Shell state held in statics outlives a single test, so it is reset before the UI is built.
    Quarn::Loft::ResetShellStatics();
    frontend::WindowOptions o;
    o.width = 360;
    o.height = 640;
    o.offscreen = true;
    ASSERT_TRUE(window.Open(o));
    auto* camGo = engine::GameObject::Create("Main Camera");
    camGo->tag = "MainCamera";
    camGo->AddComponent<engine::Camera>()->backgroundColor = {0.93f, 0.86f, 0.74f, 1.0f};
    camGo->transform()->SetPosition({0, 0, -10});
    // Stored before the UI is built and before a result screen opens; the success and fail tests
    // expect the text LEVEL 3 from it.
    PlayerPrefKeys::SetCurrentLevel(3);
    ui = content::ui::BuildInGameUI();
    RunFrames(1);
  }
  void TearDown() override {
    window.Close();
    HeadlessTest::TearDown();
  }

  frontend::Image Shot() {
    // Lets the state change made by the test take effect before the picture is saved.
    RunFrames(2);
    std::string path = dataDir + "/shot.png";
    EXPECT_TRUE(window.SaveScreenshot(path));
    auto img = frontend::ReadPng(path);
    EXPECT_TRUE(img);
    return img ? *img : frontend::Image{};
  }

  // Pixels of the label's rectangle that stand out from the rectangle's own corner (the background
  // under the centred text).
  static int LabelPixels(const frontend::Image& img, const engine::ui::Graphic* label) {
    return screentest::StandOutPixels(img, label);
  }

  // Same size, and at most 1 % of the pixels more than a little off.
  static void ExpectMatchesReference(const frontend::Image& img, const std::string& name) {
    const auto path = ReferenceDir() / name;
    // Update mode writes the picture and returns without comparing, so such a run says nothing
    // about a match with the earlier reference.
    if (std::getenv("SHELFSORT_UPDATE_REFERENCES")) {
      std::filesystem::create_directories(path.parent_path());
      ASSERT_TRUE(frontend::WritePng(path.string(), img));
      return;
    }
    auto ref = frontend::ReadPng(path.string());
    ASSERT_TRUE(ref) << "no reference image " << name << " (run with SHELFSORT_UPDATE_REFERENCES=1 to make it)";
    // The sizes must agree first, because the loop reads the reference at this image's
    // coordinates.
    ASSERT_EQ(ref->width, img.width);
    ASSERT_EQ(ref->height, img.height);
    // A pixel is off when its three channel differences add up to more than 48: 16 on each channel
    // still passes, 17 on each does not. At 360 by 640 there are 230400 pixels, so up to 2304 may
    // be off.
    int off = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) off += ChannelDistance(img.At(x, y), ref->At(x, y)) > 48;
    EXPECT_LE(off, img.width * img.height / 100) << name << ": " << off << " pixels differ";
  }

  // Returns the text found at or below the named object, so a button's name leads to its caption.
  // Null means that either the object or a text under it is absent.
  static engine::ui::Text* Child(engine::GameObject* screen, const char* name) {
    auto* go = Quarn::Loft::UI::InGame::InGameUI::FindByName(screen->transform(), name);
    return go ? go->GetComponentInChildren<engine::ui::Text>(true) : nullptr;
  }
};

TEST_F(ShellScreensTest, TheSuccessScreenShowsTheLevelItsTitleAndTheContinueButton) {
  Quarn::Loft::UI::UIManager::Instance()->SuccessGame();
  auto img = Shot();
  ASSERT_EQ(img.width, 360);
  auto* screen = ui.inGameUI->SuccessPanel();
  // Checks the wording here, since the pixel counts below only show that something is drawn in the
  // label's place.
  ASSERT_EQ(ui.successLevelLabel->text, "LEVEL 3");
  for (const char* name : {"LevelLabel", "Title", "Amount", "ContinueButton"}) {
    auto* label = Child(screen, name);
    ASSERT_NE(label, nullptr) << name;
    EXPECT_GT(LabelPixels(img, label), 40) << name << " \"" << label->text << "\" is not visible";
  }
  ExpectMatchesReference(img, "success_screen.png");
}

TEST_F(ShellScreensTest, TheFailScreenShowsTheLevelItsTitleAndTheRetryButton) {
  Quarn::Loft::UI::UIManager::Instance()->FailGame();
  auto img = Shot();
  ASSERT_EQ(img.width, 360);
  auto* screen = ui.inGameUI->FailPanel();
  ASSERT_EQ(ui.failLevelLabel->text, "LEVEL 3");
  // Visibility is checked label by label before the whole picture, so a failure names the label
  // concerned.
  for (const char* name : {"LevelLabel", "Title", "Note", "RetryButton"}) {
    auto* label = Child(screen, name);
    ASSERT_NE(label, nullptr) << name;
    EXPECT_GT(LabelPixels(img, label), 40) << name << " \"" << label->text << "\" is not visible";
  }
  ExpectMatchesReference(img, "fail_screen.png");
}

TEST_F(ShellScreensTest, TheInGameLevelLabelIsVisibleWhilePlaying) {
  auto img = Shot();
  EXPECT_GT(LabelPixels(img, ui.inGameUI->LevelText()), 40);
  // The result screens are hidden: the middle of the screen shows the scene's background.
  const std::uint32_t centre = img.At(180, 320);
  // The expected colour is the camera background from SetUp in bytes: 0.93, 0.86 and 0.74 times
  // 255 give 237, 219 and 189, or ED, DB and BD. The distance ignores alpha and leaves room for
  // small rounding differences.
  EXPECT_LT(ChannelDistance(centre, 0xEDDBBDFFu), 30) << std::hex << centre;
}

TEST_F(ShellScreensTest, TheSettingsPanelShowsItsTitleAndBothSwitchRows) {
  // Calls the button's handler directly, so this covers the opened panel and not the pointer press
  // that leads to it.
  ui.settingsUI->HandleSettingsButtonClick();
  auto img = Shot();
  for (const char* name : {"Title", "VibrationRow", "SoundRow", "CloseButton"}) {
    // The search starts at the settings UI's own transform, because names such as Title also occur
    // on the result screens.
    auto* go = Quarn::Loft::UI::InGame::InGameUI::FindByName(ui.settingsUI->transform(), name);
    ASSERT_NE(go, nullptr) << name;
    auto* label = go->GetComponentInChildren<engine::ui::Text>(true);
    ASSERT_NE(label, nullptr) << name;
    EXPECT_GT(LabelPixels(img, label), 40) << name << " \"" << label->text << "\" is not visible";
  }
}

}  // namespace
