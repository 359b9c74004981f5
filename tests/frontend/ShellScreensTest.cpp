/*
 * Drives the shell's screens in an offscreen 360 x 640 window and judges them by their pixels and
 * by the state the panels report. The fixture builds a camera scene and the in-game UI once per
 * test. The tests then open screens through the UI manager, the panels' own methods or simulated
 * input, let frames run, and look at a screenshot or ask the panels whether they are open. Input
 * and UI changes count only after frames have run, so each test steps the frames between acting
 * and checking. The two result screens are also compared with stored reference pictures.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "content/ui/InGameUIBuilder.h"
#include "content/ui/MonetizationObjects.h"
#include "content/ui/ShellScenes.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "monetization/MessageSender.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "economy/UpgradesPanel.h"
#include "shell/SettingsUI.h"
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

// Holds one window and one built UI per test, since gtest makes a new fixture object for each
// test. The helpers that check pictures are static and work on an image passed in, so one
// screenshot can serve several checks.
class ShellScreensTest : public testsupport::HeadlessTest {
 protected:
  frontend::Window window;
  // The parts handed back by the UI builder. It is filled near the end of SetUp, once the window,
  // the camera and the stored level are in place.
  content::ui::InGameUIParts ui;

  void SetUp() override {
    HeadlessTest::SetUp();
    // Statics live as long as the process, so what an earlier test left in them has to go before
    // the UI is built.
    Quarn::Loft::ResetShellStatics();
    frontend::WindowOptions o;
    o.width = 360;
    o.height = 640;
    o.offscreen = true;
    // A fatal failure here ends SetUp and gtest skips the test body, but TearDown still runs.
    ASSERT_TRUE(window.Open(o));
    auto* camGo = engine::GameObject::Create("Main Camera");
    camGo->tag = "MainCamera";
    camGo->AddComponent<engine::Camera>()->backgroundColor = {0.93f, 0.86f, 0.74f, 1.0f};
    camGo->transform()->SetPosition({0, 0, -10});
    // Stored before the UI is built; the success and fail tests count on it when they expect
    // "LEVEL 3".
    PlayerPrefKeys::SetCurrentLevel(3);
    ui = content::ui::BuildInGameUI();
    RunFrames(1);
  }
  // Undoes SetUp in reverse: the window opened after the base fixture was set up, so it closes
  // before the base is torn down.
  void TearDown() override {
    window.Close();
    HeadlessTest::TearDown();
  }

  // Runs two frames first, so that what the test has just opened is in the picture, then goes
  // through a PNG file that each call overwrites. A function that returns a value cannot use
  // ASSERT, so a failed save or read is recorded and an empty image returned; tests that assert a
  // width of 360 stop there.
  frontend::Image Shot() {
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
    // The measure leaves out a 2-pixel rim and counts pixels whose summed channel difference from
    // the top-left corner is above 90. A rectangle that is off the screen or too small gives 0, so
    // it fails the callers' "more than 40" checks.
    return screentest::StandOutPixels(img, label);
  }

  // Same size, and at most 1 % of the pixels more than a little off.
  static void ExpectMatchesReference(const frontend::Image& img, const std::string& name) {
    const auto path = ReferenceDir() / name;
    // Only the variable's presence counts, whatever its value. In this mode nothing is compared:
    // the test's own picture becomes the reference.
    if (std::getenv("SHELFSORT_UPDATE_REFERENCES")) {
      std::filesystem::create_directories(path.parent_path());
      ASSERT_TRUE(frontend::WritePng(path.string(), img));
      return;
    }
    auto ref = frontend::ReadPng(path.string());
    // ASSERT leaves only this helper, not the test that called it. The size checks below come
    // before the pixel loop because that loop reads both images at the same coordinates.
    ASSERT_TRUE(ref) << "no reference image " << name << " (run with SHELFSORT_UPDATE_REFERENCES=1 to make it)";
    ASSERT_EQ(ref->width, img.width);
    ASSERT_EQ(ref->height, img.height);
    int off = 0;
    // Each comparison adds 0 or 1. The limit is on the sum of the three channels: 16 off in each
    // makes 48 and still passes, one step more counts as off.
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) off += ChannelDistance(img.At(x, y), ref->At(x, y)) > 48;
    // For a 360 x 640 picture the limit is 230400 / 100 = 2304 pixels.
    EXPECT_LE(off, img.width * img.height / 100) << name << ": " << off << " pixels differ";
  }

  // Null stands both for a missing object and for one without a text, so callers assert on the
  // result before they measure it.
  static engine::ui::Text* Child(engine::GameObject* screen, const char* name) {
    auto* go = Quarn::Loft::UI::InGame::InGameUI::FindByName(screen->transform(), name);
    return go ? go->GetComponentInChildren<engine::ui::Text>(true) : nullptr;
  }
};

TEST_F(ShellScreensTest, TheSuccessScreenShowsTheLevelItsTitleAndTheContinueButton) {
  Quarn::Loft::UI::UIManager::Instance()->SuccessGame();
  auto img = Shot();
  // Stops here if the screenshot failed, before any pixel of an empty image is read.
  ASSERT_EQ(img.width, 360);
  auto* screen = ui.inGameUI->SuccessPanel();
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
  // Besides the retry button, the card's two ways on, to the levels and to the upgrades, must be
  // readable too.
  for (const char* name : {"LevelLabel", "Title", "Note", "RetryButton", "FailLevelsButton", "FailUpgradesButton"}) {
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
  // The expected value is the camera colour from SetUp in bytes: 0.93 x 255 is 237 (ED), 0.86
  // gives 219 (DB) and 0.74 gives 189 (BD). The slack of 30 is the sum over the three channels.
  EXPECT_LT(ChannelDistance(centre, 0xEDDBBDFFu), 30) << std::hex << centre;
}

// There is no reference picture for this panel; the test only asks that each named part carries a
// text that stands out.
TEST_F(ShellScreensTest, TheSettingsPanelShowsItsTitleAndBothSwitchRows) {
  ui.settingsUI->HandleSettingsButtonClick();
  auto img = Shot();
  for (const char* name : {"Title", "VibrationRow", "SoundRow", "ColorBlindRow", "LevelSelectButton", "CloseButton"}) {
    auto* go = Quarn::Loft::UI::InGame::InGameUI::FindByName(ui.settingsUI->transform(), name);
    ASSERT_NE(go, nullptr) << name;
    auto* label = go->GetComponentInChildren<engine::ui::Text>(true);
    ASSERT_NE(label, nullptr) << name;
    EXPECT_GT(LabelPixels(img, label), 40) << name << " \"" << label->text << "\" is not visible";
  }
}

// Nothing of the board shows through a card or a window: their pixels are the card's own colour,
// over a scene that is anything but.
TEST_F(ShellScreensTest, CardsAndWindowsOverTheBoardAreOpaque) {
  // The card is a function, not a pointer, so that it is looked up after the screen has been
  // opened.
  struct Case {
    const char* what;
    std::function<void()> open;
    std::function<engine::ui::Graphic*()> card;
  };
  auto windowOf = [](engine::Component* panel) {
    auto* go = Quarn::Loft::UI::InGame::InGameUI::FindByName(panel->transform(), "Window");
    return go ? go->GetComponent<engine::ui::Graphic>() : nullptr;
  };
  // The order matters: nothing here closes the fail card, so the two windows after it are opened
  // with the level already failed.
  const Case cases[] = {
      {"fail card", [] { Quarn::Loft::UI::UIManager::Instance()->FailGame(); },
       [&] { return Quarn::Loft::UI::InGame::InGameUI::FindByName(ui.inGameUI->FailPanel()->transform(), "Card")
                 ->GetComponent<engine::ui::Graphic>(); }},
      {"settings window", [&] { ui.settingsUI->HandleSettingsButtonClick(); }, [&] { return windowOf(ui.settingsUI); }},
      {"upgrades window", [&] { ui.upgrades.panel->Open(); }, [&] { return windowOf(ui.upgrades.panel); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A loud scene behind: a bright magenta background.
    engine::Camera::main()->backgroundColor = {1.0f, 0.0f, 1.0f, 1.0f};
    c.open();
    auto img = Shot();
    engine::ui::Graphic* card = c.card();
    ASSERT_NE(card, nullptr);
    // The rectangle's y grows upwards from the bottom of the screen, the picture's rows downwards
    // from the top. With a corner at (30, 100) in a picture 640 high, the pixel read is (34, 536),
    // four in and four up.
    auto r = card->ScreenRect();
    // A point inside the card, clear of its labels: just in from its bottom-left corner.
    const std::uint32_t px = img.At(static_cast<int>(r.x) + 4, img.height - static_cast<int>(r.y) - 4);
    // Pure magenta is 191 + 56 + 178 = 425 away from the card's colour, so a card that let even 2
    // % of it through would be about 8 off and miss the limit of 6.
    EXPECT_LT(ChannelDistance(px, 0x40384DFFu), 6) << std::hex << px;
    // Wrapping one side in std::string compares the characters; two const char pointers would
    // compare addresses.
    if (c.what == std::string("settings window")) ui.settingsUI->HandleCloseButtonClick();
    if (c.what == std::string("upgrades window")) ui.upgrades.panel->Close();
  }
}

// The settings panel closes by its button, by a tap beside its window and by Esc.
TEST_F(ShellScreensTest, TheSettingsPanelClosesByATapOutsideAndByEscape) {
  struct Case {
    const char* how;
    std::function<void()> close;
  };
  // Only its existence is checked; the tap outside is aimed by position, near the bottom-left
  // corner.
  auto* dim = Quarn::Loft::UI::InGame::InGameUI::FindByName(ui.settingsUI->transform(), "Dim");
  ASSERT_NE(dim, nullptr);
  const Case cases[] = {
      {"close button", [&] { engine::Input::Tap(ui.closeButton->GetComponent<engine::ui::Graphic>()->ScreenRect().center()); }},
      {"tap outside", [] { engine::Input::Tap({6.0f, 6.0f}); }},
      {"escape", [] {
         // The key has to be down while a frame runs for the press to be seen, and is let go so
         // that it does not stay held.
         engine::Input::SetKey(engine::KeyCode::Escape, true);
         RunFrames(1);
         engine::Input::SetKey(engine::KeyCode::Escape, false);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // Each round opens the panel anew, so it relies on the round before having closed it.
    ui.settingsUI->HandleSettingsButtonClick();
    RunFrames(2);
    ASSERT_TRUE(ui.settingsUI->IsCanvasEnable());
    // A tap on the window itself keeps it open.
    engine::Input::Tap(ui.colorBlindSwitch->GetComponentInParent<engine::ui::Graphic>()->ScreenRect().min() + glm::vec2(4, 4));
    RunFrames(2);
    EXPECT_TRUE(ui.settingsUI->IsCanvasEnable());
    c.close();
    RunFrames(2);
    EXPECT_FALSE(ui.settingsUI->IsCanvasEnable());
    EXPECT_FALSE(Quarn::Loft::UI::UIManager::Instance()->IsFocusingPanel());
  }
}

// Esc closes whichever panel with a close button is open, as its button does, and only that one:
// the settings, the upgrades and the level select over the level.
TEST_F(ShellScreensTest, EscClosesEveryPanelThatHasACloseButton) {
  struct Case {
    const char* what;
    std::function<void()> open;
    std::function<bool()> isOpen;
  };
  ASSERT_NE(ui.levelSelect, nullptr);
  // The fail card raised by the third case stays up for the fourth, so the level select is opened
  // with the card still there.
  const Case cases[] = {
      {"settings", [&] { ui.settingsUI->HandleSettingsButtonClick(); }, [&] { return ui.settingsUI->IsCanvasEnable(); }},
      {"upgrades", [&] { ui.upgrades.panel->Open(); }, [&] { return ui.upgrades.panel->IsOpen(); }},
      {"upgrades over the fail card",
       [&] {
         Quarn::Loft::UI::UIManager::Instance()->FailGame();
         ui.upgrades.panel->Open();
       },
       [&] { return ui.upgrades.panel->IsCanvasEnable(); }},
      {"level select", [&] { ui.levelSelect->Open(); }, [&] { return ui.levelSelect->IsOpen(); }},
  };
  auto* manager = Quarn::Loft::UI::UIManager::Instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.open();
    RunFrames(2);
    ASSERT_TRUE(c.isOpen());
    engine::Input::SetKey(engine::KeyCode::Escape, true);
    RunFrames(1);
    // Released and followed by more frames, so that the next round's Esc is a fresh press.
    engine::Input::SetKey(engine::KeyCode::Escape, false);
    RunFrames(2);
    EXPECT_FALSE(c.isOpen());
    EXPECT_FALSE(manager->IsFocusingPanel());
    // All three panels are asked, whichever case is running, so a press that closed one and opened
    // another would show.
    EXPECT_FALSE(ui.settingsUI->IsOpen());
    EXPECT_FALSE(ui.upgrades.panel->IsOpen());
    EXPECT_FALSE(ui.levelSelect->IsOpen());
  }
  // By now Esc has been pressed twice since the level failed, once for the upgrades and once for
  // the level select, and neither press may take the card away.
  EXPECT_TRUE(ui.inGameUI->FailPanel()->activeInHierarchy()) << "Esc closed the upgrades, not the fail card";
  EXPECT_TRUE(ui.inGameUI->IsCanvasEnable());
}

// The colour-blind switch is stored, and shown as stored when the panel opens again.
TEST_F(ShellScreensTest, TheColourBlindSwitchIsStored) {
  bool announced = false;
  ::SettingsUI::OnColorBlindModeChanged.Add([&](bool on) { announced = on; });
  // The switch must start off, since the single tap below is expected to turn it on.
  ASSERT_FALSE(PlayerPrefKeys::ColorBlindMode());
  ui.settingsUI->HandleSettingsButtonClick();
  RunFrames(1);
  engine::Input::Tap(ui.colorBlindSwitch->GetComponent<engine::ui::Graphic>()->ScreenRect().center());
  RunFrames(2);
  EXPECT_TRUE(PlayerPrefKeys::ColorBlindMode());
  // Reads the raw key as well; the default of -1 tells a key that was never written from a stored
  // 0.
  EXPECT_EQ(engine::PlayerPrefs::GetInt(PlayerPrefKeys::ColorBlindModeKey, -1), 1);
  EXPECT_TRUE(announced);
  ui.settingsUI->HandleCloseButtonClick();
  ui.settingsUI->HandleSettingsButtonClick();
  RunFrames(1);
  EXPECT_TRUE(ui.colorBlindSwitch->IsOn());
}

// A lost level leads on by its card: to the upgrades (and back to the card) or to the level select
// over the level (whose BACK comes back to the card).
TEST_F(ShellScreensTest, TheFailCardLeadsToTheUpgradesAndToTheLevelSelect) {
  bool levelSelectLoaded = false;
  // The registered function serves as a tripwire: it sets the flag if the scene is loaded, which
  // must not happen.
  engine::SceneManager::RegisterScene("LevelSelect", [&] { levelSelectLoaded = true; });
  ASSERT_NE(ui.levelSelect, nullptr);
  EXPECT_FALSE(ui.levelSelect->IsOpen());
  Quarn::Loft::UI::UIManager::Instance()->FailGame();
  RunFrames(2);
  engine::Input::Tap(ui.failUpgradesButton->GetComponent<engine::ui::Graphic>()->ScreenRect().center());
  RunFrames(2);
  EXPECT_TRUE(ui.upgrades.panel->IsOpen());
  ui.upgrades.panel->Close();
  RunFrames(2);
  EXPECT_TRUE(ui.inGameUI->FailPanel()->activeInHierarchy()) << "back on the fail card";
  EXPECT_TRUE(ui.inGameUI->IsCanvasEnable());
  engine::Input::Tap(ui.failLevelsButton->GetComponent<engine::ui::Graphic>()->ScreenRect().center());
  // Half a second rather than two frames, which leaves a scene load time to show up before the
  // flag is read.
  RunFor(0.5f);
  EXPECT_TRUE(ui.levelSelect->IsOpen());
  EXPECT_FALSE(levelSelectLoaded) << "a layer over the level, not a scene that replaces it";
  auto* back = engine::GameObject::Find(content::ui::kLevelSelectBackButtonName);
  ASSERT_NE(back, nullptr);
  engine::Input::Tap(back->GetComponent<engine::ui::Graphic>()->ScreenRect().center());
  RunFrames(2);
  EXPECT_FALSE(ui.levelSelect->IsOpen());
  EXPECT_TRUE(ui.inGameUI->FailPanel()->activeInHierarchy()) << "back on the fail card";
  RunFor(0.5f);
  EXPECT_FALSE(levelSelectLoaded);
  // The registered function refers to a local variable of this test, so it must be gone before the
  // test returns.
  engine::SceneManager::ClearRegisteredScenes();
}

}  // namespace

namespace {

// Several toasts at once, as the player sees them: every one readable, none over another.
TEST_F(ShellScreensTest, ToastsThatComeTogetherStandOneAboveAnotherOnTheScreen) {
  content::ui::EnsureMonetizationObjects();
  auto* sender = MessageSender::Instance();
  ASSERT_NE(sender, nullptr);
  const char* messages[] = {"Debug ads are off: no video is shown", "Rewarded video granted", "+100: 100 stored"};
  // All three are sent without a frame in between, which is what makes them compete for the same
  // place.
  for (const char* m : messages) sender->SpawnMessage(m);
  RunFor(0.5f);
  auto img = Shot();
  std::vector<engine::ui::Rect> boxes;
  int shown = 0;
  // Searches every text found and keeps those whose wording equals a message exactly; the box to
  // compare is the image on the text's parent.
  for (auto* text : engine::FindObjectsOfType<engine::ui::Text>()) {
    bool ours = false;
    for (const char* m : messages) ours = ours || text->text == m;
    if (!ours) continue;
    ++shown;
    EXPECT_GT(LabelPixels(img, text), 40) << text->text << " is readable";
    auto* holder = text->transform()->parent();
    ASSERT_NE(holder, nullptr);
    boxes.push_back(holder->GetComponent<engine::ui::Image>()->ScreenRect());
  }
  // Without this count, a toast that never appeared would pass unnoticed, as the loops only look
  // at what was found.
  EXPECT_EQ(shown, 3);
  // Takes each pair once: for three boxes 0-1, 0-2 and 1-2.
  for (std::size_t i = 0; i < boxes.size(); ++i)
    for (std::size_t j = i + 1; j < boxes.size(); ++j) {
      const auto& a = boxes[i];
      const auto& b = boxes[j];
      // Two boxes are apart if one ends where the other begins, or before, on either axis. A box
      // at y 100 with height 40 and one at y 140 touch and pass; at y 139 they overlap, unless
      // they are apart sideways.
      const bool apart = a.y + a.height <= b.y || b.y + b.height <= a.y || a.x + a.width <= b.x || b.x + b.width <= a.x;
      EXPECT_TRUE(apart) << "toasts " << i << " and " << j << " overlap";
    }
}

}  // namespace
