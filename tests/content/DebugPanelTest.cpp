/*
 * Drives the debug panel the way a tester would, through keys, long presses and taps on its
 * buttons, in a game started from the splash. What a tap did is read back from the panel's texts,
 * the stored flags, the active scene and the journey reporter. The journey timer and the
 * persistent objects are also checked across scene loads. Tests start the game first and open the
 * panel before they look up its buttons.
 */
#include <gtest/gtest.h>

#include <string>

#include "content/scenes/GameScene.h"
#include "content/ui/DebugPanel.h"
#include "content/ui/ShellScenes.h"
#include "engine/core/Application.h"
#include "engine/core/Input.h"
#include "engine/core/ScriptedPointer.h"
#include "monetization/MessageSender.h"
#include "monetization/MonetizationStatics.h"
#include "monetization/RWConfig.h"
#include "monetization/RWManager.h"
#include "monetization/UserJourneyReporter.h"
#include "shell/GameManager.h"
#include "shell/PlayerPrefKeys.h"
#include "tests/shell/ShellFixture.h"

namespace {
using namespace shelltest;
using content::ui::DebugPanel;
namespace ads = QuarnLoft::Monetization;

// Registers the shell scenes as well as the game boards, because StartGame passes from the one
// kind to the other. The monetization statics are reset before and after a test, so ad flags and
// journey state do not leak into the next one.
class DebugPanelTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ads::ResetMonetizationStatics();
    content::ui::RegisterShellScenes();
    content::RegisterGameScenes();
  }
  void TearDown() override {
    ShellTest::TearDown();
    ads::ResetMonetizationStatics();
  }
  // The splash, then the current level, with the persistent objects made on the way.
  static void StartAtLevel() {
    content::ui::StartGame();
    RunFor(2.5f);
  }
  // Taps the middle of the button's graphic, so the press goes through the pointer and not
  // straight to a handler. The assertion leaves this helper alone, not the calling test, which
  // carries on after a null button.
  static void Click(engine::ui::Button* button) {
    ASSERT_NE(button, nullptr);
    engine::Input::Tap(button->GetComponent<engine::ui::Graphic>()->ScreenRect().center());
    RunFrames(2);
  }
  // The label must begin with the prefix, so "ADS:" does not pick the button labelled "DEBUG ADS:
  // OFF". The object name must begin with "Debug_" too, which keeps out other buttons with similar
  // words. Gives null when nothing matches.
  static engine::ui::Button* ButtonLabelled(const std::string& prefix) {
    for (auto* b : engine::FindObjectsOfType<engine::ui::Button>()) {
      auto* label = b->GetComponentInChildren<engine::ui::Text>(true);
      if (label && label->text.rfind(prefix, 0) == 0 && b->gameObject()->name.rfind("Debug_", 0) == 0) return b;
    }
    return nullptr;
  }
  // A null button gives an empty text, so a missing button shows up as a failed comparison instead
  // of a crash. The label itself needs no check for buttons from ButtonLabelled, which returns
  // none without one.
  static std::string LabelOf(engine::ui::Button* b) {
    return b ? b->GetComponentInChildren<engine::ui::Text>(true)->text : "";
  }
};

TEST_F(DebugPanelTest, TheSplashSetsUpTheJourneyBeforeTheFirstLevel) {
  StartAtLevel();
  ASSERT_EQ(ActiveScene(), "GameScene_Tutorial");
  auto* reporter = UserJourneyReporter::Instance();
  ASSERT_NE(reporter, nullptr);
  EXPECT_TRUE(reporter->HasSetup());
  EXPECT_TRUE(reporter->isCorRunning);
  EXPECT_EQ(UserJourneyReporter::UserJourneyLatestReport(), "Journey_1_Started");
  // The journey keeps counting across a scene load.
  RunFor(3.1f);
  Quarn::Loft::SceneManagement::GameManager::Instance()->LoadCurrentLevelScene(false);
  RunFor(2.0f);
  // 3.1 s before the load and 2.0 s after it make 5.1 s. A timer started anew by the load would
  // have counted about 2 s and fail here.
  EXPECT_GE(UserJourneyReporter::Instance()->elapsedTime, 5.0f);
}

TEST_F(DebugPanelTest, OpensWithTheKeyAndWithALongPressInTheCorner) {
  StartAtLevel();
  auto* panel = DebugPanel::Instance();
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->IsOpen());
  engine::Input::SetKey(DebugPanel::kToggleKey, true);
  RunFrames(1);
  // The key is let go for a frame so that the next press is a new one; that second press closes
  // the panel again.
  engine::Input::SetKey(DebugPanel::kToggleKey, false);
  RunFrames(1);
  EXPECT_TRUE(panel->IsOpen());
  EXPECT_EQ(panel->journeyText->text.rfind("Journey 1 (rating slot): ", 0), 0u) << panel->journeyText->text;
  engine::Input::SetKey(DebugPanel::kToggleKey, true);
  RunFrames(1);
  engine::Input::SetKey(DebugPanel::kToggleKey, false);
  EXPECT_FALSE(panel->IsOpen());

  const glm::vec2 corner{30.0f, static_cast<float>(engine::Screen::height) - 30.0f};
  struct Press {
    glm::vec2 at;
    int frames;
    bool opens;
  };
  // The rows depend on their order, since the panel's state carries over: closed through the first
  // two, opened by the third, closed by the fourth. The last hold is twice the 150 frames that
  // were enough to open it, so a hold that toggled again and again could leave it open.
  const Press presses[] = {{corner, 60, false},                        // 1 s is not enough
                           {{360.0f, 640.0f}, 150, false},             // held anywhere else
                           {corner, 150, true},                        // 2.5 s in the corner
                           {corner, 300, false}};                      // a long hold toggles once: it closes
  for (const Press& p : presses) {
    engine::ScriptedPointer pointer;
    pointer.PressAt(p.at).Wait(p.frames).Release();
    pointer.Play();
    RunFrames(1);
    EXPECT_EQ(panel->IsOpen(), p.opens) << p.frames << " frames at (" << p.at.x << ", " << p.at.y << ")";
  }
}

TEST_F(DebugPanelTest, SwitchesFollowAndSetTheStoredFlags) {
  StartAtLevel();
  DebugPanel::Instance()->Open();
  RunFrames(1);
  auto* adsButton = ButtonLabelled("ADS:");
  auto* debugButton = ButtonLabelled("DEBUG ADS:");
  EXPECT_EQ(LabelOf(adsButton), "ADS: ON");
  EXPECT_EQ(LabelOf(debugButton), "DEBUG ADS: OFF");
  Click(adsButton);
  Click(debugButton);
  EXPECT_FALSE(ads::RWConfig::IsAdsEnable());
  EXPECT_TRUE(ads::RWConfig::IsDebugAdsEnable());
  // The same button pointers are read again, so the labels must change in place within the frames
  // that Click runs.
  EXPECT_EQ(LabelOf(adsButton), "ADS: OFF");
  EXPECT_EQ(LabelOf(debugButton), "DEBUG ADS: ON");
}

TEST_F(DebugPanelTest, GrantingARewardedVideoNeedsDebugAdsAndCapsTheJourney) {
  // Stored before the start, because the splash sets up the journey from the latest report.
  UserJourneyReporter::SetUserJourneyLatestReport("Journey_2_Completed");  // journey 3 starts
  StartAtLevel();
  auto* panel = DebugPanel::Instance();
  panel->Open();
  engine::Engine::RunFor(75.0f, 0.25f);
  auto* reporter = UserJourneyReporter::Instance();
  ASSERT_EQ(UserJourneyReporter::JourneyLevel, 3);
  // The timer has to be well past 30 s first, or the later value of 30 would not show that the
  // grant pulled it back.
  ASSERT_GE(reporter->elapsedTime, 72.0f);

  auto* grant = ButtonLabelled("GRANT REWARDED VIDEO");
  Click(grant);
  EXPECT_EQ(panel->statusText->text, "Debug ads are off: no video is shown");
  EXPECT_GE(reporter->elapsedTime, 72.0f);

  ads::RWConfig::SetIsDebugAdsEnable(true);
  Click(grant);
  EXPECT_EQ(panel->statusText->text, "Rewarded video granted");
  // The comparison is exact although Click runs frames after the tap, so the timer must not have
  // added anything to the capped value by then.
  EXPECT_EQ(reporter->elapsedTime, 30.0f);
}

TEST_F(DebugPanelTest, JumpsToALevelAndResetsTheTutorialFlag) {
  // Set beforehand so that the reset further down has a true flag to clear.
  PlayerPrefKeys::SetIsTutorialFinished(true);
  StartAtLevel();
  auto* panel = DebugPanel::Instance();
  panel->Open();
  RunFrames(1);
  // The choice starts from the current level, 1, so two taps lead to 3.
  Click(ButtonLabelled("LEVEL +"));
  Click(ButtonLabelled("LEVEL +"));
  auto* go = ButtonLabelled("GO TO LEVEL");
  EXPECT_EQ(LabelOf(go), "GO TO LEVEL 3");
  Click(go);
  RunFor(0.5f);
  EXPECT_EQ(PlayerPrefKeys::CurrentLevel(), 3);
  EXPECT_EQ(ActiveScene(), "GameScene_Cross");
  EXPECT_FALSE(panel->IsOpen());

  panel->Open();
  RunFrames(1);
  Click(ButtonLabelled("RESET TUTORIAL"));
  EXPECT_FALSE(PlayerPrefKeys::IsTutorialFinished());
  EXPECT_EQ(panel->statusText->text, "Tutorial flag reset: level 1 plays it again");
  // Said once, in the panel's status line: no toast over the panel's rows.
  int toasts = 0;
  // Each match adds one; the status line is left out because it is meant to carry this very text.
  for (auto* text : engine::FindObjectsOfType<engine::ui::Text>())
    toasts += text->text == "Tutorial flag reset: level 1 plays it again" && text != panel->statusText.Get();
  EXPECT_EQ(toasts, 0);
}

TEST_F(DebugPanelTest, ThePersistentObjectsAreMadeOnceAcrossSceneLoads) {
  StartAtLevel();
  auto* manager = Quarn::Loft::SceneManagement::GameManager::Instance();
  ASSERT_NE(manager, nullptr);
  // Three loads after the start, ending on the level the game began with, give each persistent
  // object several chances to be made twice.
  for (int level : {2, 3, 1}) {
    manager->LoadLevelSceneByLevelNo(level, false);
    RunFor(0.5f);
  }
  EXPECT_EQ(engine::FindObjectsOfType<DebugPanel>().size(), 1u);
  EXPECT_EQ(engine::FindObjectsOfType<ads::RWManager>().size(), 1u);
  EXPECT_EQ(engine::FindObjectsOfType<UserJourneyReporter>().size(), 1u);
  EXPECT_EQ(engine::FindObjectsOfType<MessageSender>().size(), 1u);
  EXPECT_TRUE(UserJourneyReporter::Instance()->isCorRunning) << "one timer, still counting";
}

}  // namespace
