/*
 * Drives the shell's services through engine frames and checks the state they leave: haptics, tap
 * rings, cameras, the fill bar, level selection, splash and loading, restart and the build
 * configuration. Tests build an object inactive, fill its fields and then activate it, or let a
 * content::ui builder make a whole screen. They then act by taps, raised clicks or direct calls,
 * step time with RunFrames or RunFor, and read the result. Reached and current level travel
 * through the stored player preferences, so tests that set them do so before building the screen
 * that reads them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "content/ui/InGameUIBuilder.h"
#include "content/ui/ShellScenes.h"
#include "engine/core/Application.h"
#include "engine/core/Input.h"
#include "engine/io/Files.h"
#include "engine/io/Json.h"
#include "engine/core/SceneQuery.h"
#include "engine/core/Time.h"
#include "engine/render/CameraBrain.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "level/LevelData.h"
#include "shell/CameraManager.h"
#include "shell/CameraShake.h"
#include "shell/FillBar.h"
#include "shell/GameConfigsSO.h"
#include "shell/RestartScene.h"
#include "shell/GameManager.h"
#include "shell/HapticButton.h"
#include "shell/HapticManager.h"
#include "shell/LevelManager.h"
#include "shell/LevelSelect.h"
#include "shell/LoadingAnimations.h"
#include "shell/PlayerPrefKeys.h"
#include "shell/SplashLoadingScreen.h"
#include "shell/TapFeedback.h"
#include "shell/UIManager.h"
#include "tests/shell/ShellFixture.h"

namespace {
using namespace shelltest;
using Quarn::Loft::Haptic::HapticManager;
using Quarn::Loft::Haptic::HapticType;
using Quarn::Loft::SceneManagement::GameManager;
using Quarn::Loft::SceneManagement::LevelManager;

// Puts one HapticManager in the world so that the static HapticManager::Haptic has something to
// answer it. Requests, lock and play count are all reached through statics.
class HapticTest : public ShellTest {
 protected:
  // The base set-up runs first, so the manager is added to the state it prepares and not to one it
  // may replace.
  void SetUp() override {
    ShellTest::SetUp();
    engine::GameObject::Create("Haptics")->AddComponent<HapticManager>();
  }
};

// Frames last 1/60 s and the lock 0.05 s: after two frames 0.033 s have passed and a request is
// dropped, after four 0.067 s have passed and the next one plays.
TEST_F(HapticTest, RequestsWithinTheLockTimeAreDroppedAndOneAfterItPlays) {
  HapticManager::Haptic(HapticType::RigidImpact);
  HapticManager::Haptic(HapticType::MediumImpact);  // same frame
  EXPECT_EQ(engine::Haptics::PlayedCount(), 1);
  // The preset tells which of the two requests played: it is the first one's, so a later request
  // in the same frame does not take over.
  EXPECT_EQ(engine::Haptics::LastPreset(), 7);
  RunFrames(2);  // 0.033 s counted: still locked
  HapticManager::Haptic(HapticType::HeavyImpact);
  EXPECT_EQ(engine::Haptics::PlayedCount(), 1);
  RunFrames(2);  // past 0.05 s
  HapticManager::Haptic(HapticType::HeavyImpact);
  // Asserted, because if nothing new had played, the preset read next would still be the one left
  // by the first request.
  ASSERT_EQ(engine::Haptics::PlayedCount(), 2);
  EXPECT_EQ(engine::Haptics::LastPreset(), 6);
}

// At time scale 0 the four frames add nothing to scaled time but 0.067 s to real time. A lock
// measured in scaled time would drop the second request and leave the count at 1.
TEST_F(HapticTest, TheLockCountsRealTimeSoASlowGameDoesNotHoldIt) {
  engine::Time::timeScale = 0.0f;
  HapticManager::Haptic(HapticType::Selection);
  RunFrames(4);
  HapticManager::Haptic(HapticType::Success);
  EXPECT_EQ(engine::Haptics::PlayedCount(), 2);
  // The scale is a static shared with whatever runs next. The check above is an EXPECT, so this
  // line is reached even when it fails.
  engine::Time::timeScale = 1.0f;
}

// Setting a preference can itself ask for a haptic as confirmation. The count follows that: 0
// while vibration is off, 1 once it is switched on, and still 1 after sound is switched off.
TEST_F(HapticTest, VibrationSwitchedOffSilencesEveryRequestAndTheSwitchesConfirmOnlyWhenOn) {
  PlayerPrefKeys::SetVibrationState(false);
  HapticManager::Haptic(HapticType::MediumImpact);
  PlayerPrefKeys::SetSoundState(true);
  EXPECT_EQ(engine::Haptics::PlayedCount(), 0);
  EXPECT_FALSE(HapticManager::isLocked);  // a dropped request does not lock
  PlayerPrefKeys::SetVibrationState(true);
  EXPECT_EQ(engine::Haptics::PlayedCount(), 1);
  EXPECT_EQ(engine::Haptics::LastPreset(), 5);
  // Outlives the lock from the confirmation just played. Without these frames the unchanged count
  // below could be the lock's doing and would say nothing about switching off.
  RunFrames(4);
  PlayerPrefKeys::SetSoundState(false);
  EXPECT_EQ(engine::Haptics::PlayedCount(), 1);
}

// Starts from a stored "off" and clicks twice, so both directions of the flip are seen in the
// sprite and in the stored value.
TEST_F(HapticTest, TheHapticButtonShowsAndFlipsTheStoredSetting) {
  // Written through the raw key and not through PlayerPrefKeys, so the stored name and its 0 for
  // off are tested as well; the last line of the test reads the same key back.
  engine::PlayerPrefs::SetInt("VibrationState", 0);
  auto* go = engine::GameObject::CreateWith<engine::ui::RectTransform>("HapticButton", nullptr, false);
  auto* image = go->AddComponent<engine::ui::Image>();
  auto* button = go->AddComponent<engine::ui::Button>();
  // The fields are filled while the object is still inactive, so the button and image are in place
  // when activation lets the component start.
  go->AddComponentWith<Main::Scripts::Sort::HapticButton>([&](Main::Scripts::Sort::HapticButton& h) {
    h.button = button;
    h.image = image;
    h.on = "vibration_on";
    h.off = "vibration_off";
  });
  go->SetActive(true);
  RunFrames(1);
  EXPECT_EQ(image->sprite, "vibration_off");
  button->onClick.Raise();
  EXPECT_EQ(image->sprite, "vibration_on");
  EXPECT_TRUE(PlayerPrefKeys::VibrationState());
  EXPECT_EQ(engine::Haptics::PlayedCount(), 1);
  button->onClick.Raise();
  EXPECT_EQ(image->sprite, "vibration_off");
  EXPECT_EQ(engine::PlayerPrefs::GetInt("VibrationState"), 0);
}

// Builds the whole in-game UI for each test and keeps its parts, so a test can reach the tap
// feedback directly or go through real input.
class TapRingTest : public ShellTest {
 protected:
  content::ui::InGameUIParts ui;
  void SetUp() override {
    ShellTest::SetUp();
    ui = content::ui::BuildInGameUI();
  }
  // Counts the rings now animating. The handle is tested before it is used, so an empty one counts
  // as 0.
  int PlayingRings() const {
    int n = 0;
    for (const auto& r : ui.tapFeedback->Rings()) n += r && r->IsPlaying() ? 1 : 0;
    return n;
  }
};

// The same tap is sent twice, once during play and once on the success screen, so the screen's
// state is what makes the difference.
TEST_F(TapRingTest, TheSuccessScreenShowsARingAtTheFingerAndPlayDoesNot) {
  RunFrames(1);  // the panel starts the level
  ASSERT_TRUE(LevelManager::IsLevelPlaying);
  engine::Input::Tap({200, 300});
  RunFrames(2);
  EXPECT_EQ(PlayingRings(), 0);

  Quarn::Loft::UI::UIManager::Instance()->SuccessGame();
  engine::Input::Tap({200, 300});
  RunFrames(1);
  ASSERT_EQ(PlayingRings(), 1);
  // The front ring is the one expected to play: the tap during play must not have used up a turn.
  auto* ring = ui.tapFeedback->Rings().front().Get();
  EXPECT_TRUE(ring->gameObject()->activeSelf());
  // The ring's position equals the tap's pixel coordinates, with no canvas scaling in between.
  EXPECT_FLOAT_EQ(ring->transform()->position().x, 200.0f);
  EXPECT_FLOAT_EQ(ring->transform()->position().y, 300.0f);
  EXPECT_GT(ring->Progress(), 0.0f);
  RunFor(0.6f);  // the ring's 0.4 s are over
  // A finished ring hides itself and sets its progress back to 0, which leaves it ready for its
  // next turn.
  EXPECT_FALSE(ring->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(ring->Progress(), 0.0f);
}

// Ten rings are handed out in turn, ring i at x = 10 * i. The eleventh call moves ring 0 from 0 to
// 555 while ring 1 stays at 10, and the count stays 10 because ring 0 was restarted, not added. No
// frame runs in between, so no ring can end by itself.
TEST_F(TapRingTest, TheEleventhTapReusesTheFirstRing) {
  auto* c = ui.tapFeedback;
  ASSERT_EQ(c->Rings().size(), 10u);
  for (int i = 0; i < 10; ++i) c->PlayParticle({10.0f * static_cast<float>(i), 0.0f});
  EXPECT_EQ(PlayingRings(), 10);
  c->PlayParticle({555.0f, 444.0f});
  EXPECT_FLOAT_EQ(c->Rings()[0]->transform()->position().x, 555.0f);
  EXPECT_FLOAT_EQ(c->Rings()[1]->transform()->position().x, 10.0f);
  EXPECT_EQ(PlayingRings(), 10);
}

TEST_F(TapRingTest, RingsTakeTheControllersColourAndEachHasItsOwnMaterial) {
  auto* c = ui.tapFeedback;
  c->particleColor = {255, 0, 0, 255};
  // Passes the controller's changed colour on to the rings; bytes 255, 0, 0, 255 arrive in the
  // material as 1, 0, 0, 1.
  c->UpdateParticles();
  auto& a = c->Rings()[0];
  auto& b = c->Rings()[1];
  // Separate materials matter because rings play at different times: with a shared one, a property
  // set for one ring would show on the others.
  EXPECT_NE(a->RingMaterial(), b->RingMaterial());
  EXPECT_EQ(a->RingMaterial()->GetColor("_Color"), engine::Color(1, 0, 0, 1));
  a->Play({1, 1});
  RunFrames(3);
  EXPECT_GT(a->Progress(), 0.0f);
  EXPECT_FLOAT_EQ(b->Progress(), 0.0f);
}

class CameraTest : public ShellTest {
 protected:
  // Each call makes a new camera on its own object. The engine's object owns it, so the returned
  // pointer lasts only as long as that object.
  engine::VirtualCamera* Camera(const char* name) {
    return engine::GameObject::Create(name)->AddComponent<engine::VirtualCamera>();
  }
};

// Shakes with amplitude 2, frequency 3 and a length of 1 s, once fading and once not. Both must
// end with amplitude 0, frequency 1 and a single completion.
TEST_F(CameraTest, SmoothShakeFadesLinearlyAndAHardShakeHoldsUntilTheEnd) {
  for (bool smooth : {true, false}) {
    SCOPED_TRACE(smooth ? "smooth" : "hard");
    auto* cam = Camera("ShakeCam");
    auto* shake = cam->gameObject()->AddComponent<Quarn::Loft::Utilities::CameraShake>();
    EXPECT_FLOAT_EQ(shake->Perlin()->amplitudeGain, 0.0f);
    int completed = 0;
    shake->OnComplete.Add([&] { ++completed; });
    shake->Shake(2.0f, 3.0f, 1.0f, smooth);
    EXPECT_FLOAT_EQ(shake->Perlin()->frequencyGain, 3.0f);
    // Each step waits one frame's duration, which may take a frame or two; sample the fade by step.
    std::vector<float> amplitudes;
    // Stops at completion; the cap of 300 frames, 5 s for a shake of 1 s, keeps a shake that never
    // completes from hanging the test. A sample is kept only when the amplitude has changed, so
    // repeated frames within one step do not look like a flat stretch.
    for (int i = 0; i < 300 && completed == 0; ++i) {
      RunFrames(1);
      if (amplitudes.empty() || std::abs(amplitudes.back() - shake->Perlin()->amplitudeGain) > 1e-4f)
        amplitudes.push_back(shake->Perlin()->amplitudeGain);
    }
    ASSERT_EQ(completed, 1);
    EXPECT_FLOAT_EQ(shake->Perlin()->amplitudeGain, 0.0f);
    EXPECT_FLOAT_EQ(shake->Perlin()->frequencyGain, 1.0f);
    if (smooth) {
      // Equal steps down from 2 to 0: a straight line.
      ASSERT_GT(amplitudes.size(), 20u);
      const float step = amplitudes[0] - amplitudes[1];
      // The first sample is taken after a frame has run, so it is already one step below the full
      // 2.
      EXPECT_NEAR(amplitudes[0], 2.0f - step, 1e-3f);
      // The bound leaves out the final drop to 0, which need not be a whole step. With five
      // samples, pairs 1-2 and 2-3 are compared and 3-4 is not.
      for (std::size_t i = 1; i + 2 < amplitudes.size(); ++i)
        EXPECT_NEAR(amplitudes[i] - amplitudes[i + 1], step, 1e-3f) << "step " << i;
    } else {
      // Without fading exactly two values may appear: the full amplitude, held, and the 0 at the
      // end.
      EXPECT_EQ(amplitudes, (std::vector<float>{2.0f, 0.0f}));
    }
    engine::Destroy(cam->gameObject());
  }
}

// The second request comes at 0.1 s, while b still waits for its 0.2 s delay. The blend to c
// starts at 0.3 s and lasts 0.5 s, so at 0.4 s it is running and at 1.0 s it is over.
TEST_F(CameraTest, AssignCameraBlendsAfterTheDelayAndANewSwitchReplacesAPendingOne) {
  auto* a = Camera("A");
  auto* b = Camera("B");
  auto* c = Camera("C");
  auto* brainGo = engine::GameObject::Create("Brain");
  auto* brain = brainGo->AddComponent<engine::CameraBrain>();
  auto* go = engine::GameObject::Create("Cameras", nullptr, false);
  auto* manager = go->AddComponentWith<Quarn::Loft::CameraControl::CameraManager>([&](auto& m) {
    m.cameraBrain = brain;
    m.virtualCameras = {{"a", a}, {"b", b}, {"c", c}};
  });
  go->SetActive(true);
  // Activation alone makes the first camera of the list current, with priority 1 against 0 for the
  // others.
  EXPECT_EQ(manager->CurrentCameraTag(), "a");
  EXPECT_EQ(a->priority, 1);
  EXPECT_EQ(b->priority, 0);
  EXPECT_EQ(manager->GetCamera("nope"), nullptr);

  int starts = 0, ends = 0;
  manager->StartCameraBlend.Add([&] { ++starts; });
  manager->EndCameraBlend.Add([&] { ++ends; });
  manager->AssignCamera("b", 0.5f, 0.2f, engine::CameraBlendStyle::Linear);
  RunFor(0.1f);
  manager->AssignCamera("c", 0.5f, 0.2f, engine::CameraBlendStyle::EaseIn);  // b never happens
  RunFor(0.3f);
  // One start, not two: b's delay would have run out at 0.2 s, so a request that was merely
  // delayed and not replaced would be counted here.
  EXPECT_EQ(starts, 1);
  EXPECT_TRUE(manager->IsBlending());
  EXPECT_EQ(manager->CurrentCameraTag(), "c");
  EXPECT_EQ(c->priority, 1);
  EXPECT_EQ(a->priority, 0);
  EXPECT_EQ(b->priority, 0);
  // The brain's blend holds the style of the second request, not the Linear of the replaced one.
  EXPECT_EQ(brain->defaultBlend.style, engine::CameraBlendStyle::EaseIn);
  EXPECT_FLOAT_EQ(brain->defaultBlend.time, 0.5f);
  RunFor(0.6f);
  EXPECT_FALSE(manager->IsBlending());
  EXPECT_EQ(ends, 1);

  testsupport::LogRecorder log;
  // An unknown tag is reported once and leaves the current camera as it was.
  manager->AssignCamera("nope", 0.1f, 0.0f, engine::CameraBlendStyle::Cut);
  EXPECT_EQ(log.Errors(), 1);
  EXPECT_EQ(manager->CurrentCameraTag(), "c");
}

TEST_F(CameraTest, ARepeatedTagIsADataErrorAndAnEmptyListHasNoCurrentCamera) {
  // Recording has to begin before the manager is set up and activated, or the error about the
  // repeated tag would be missed.
  testsupport::LogRecorder log;
  auto* a = Camera("A");
  auto* go = engine::GameObject::Create("Cameras", nullptr, false);
  auto* manager = go->AddComponentWith<Quarn::Loft::CameraControl::CameraManager>(
      [&](auto& m) { m.virtualCameras = {{"a", a}, {"a", Camera("A2")}}; });
  go->SetActive(true);
  EXPECT_EQ(log.Errors(), 1);
  // The first entry keeps the tag; the second camera does not replace it.
  EXPECT_EQ(manager->GetCamera("a"), a);
  auto* empty = engine::GameObject::Create("Empty")->AddComponent<Quarn::Loft::CameraControl::CameraManager>();
  EXPECT_EQ(empty->CurrentCameraTag(), "");
}

// The bar adds up a value and shows its share of the range. Reversed over 10, a value of 4 shows 1
// - 4/10 = 0.6. Adding 8 gives 12, clamped to 10, which shows 0 and completes.
TEST_F(ShellTest, FillBarTweensAlongItsRangeAndCompletesOnlyWhenFull) {
  auto* go = engine::GameObject::CreateWith<engine::ui::RectTransform>("Bar", nullptr, false);
  auto* image = go->AddComponent<engine::ui::Image>();
  image->type = engine::ui::Image::Type::Filled;
  auto* bar = go->AddComponentWith<Quarn::Loft::UI::InGame::FillBar>([&](auto& b) { b.fillImage = image; });
  go->SetActive(true);
  using FB = Quarn::Loft::UI::InGame::FillBar;
  EXPECT_FLOAT_EQ(image->fillAmount(), 0.0f);
  EXPECT_EQ(image->material->GetColor(FB::TopLeftColor()), engine::Color(1, 0, 0, 1));
  EXPECT_EQ(image->material->GetColor(FB::BottomRightColor()), engine::Color(0, 1, 0, 1));
  int completes = 0;
  bar->OnComplete.Add([&] { ++completes; });

  bar->SetupFillBar(10.0f, true);  // reversed: full at 0, empty at 10
  EXPECT_FLOAT_EQ(image->fillAmount(), 1.0f);
  bar->ChangeFillBar(4.0f, 0.2f);
  RunFor(0.3f);
  EXPECT_NEAR(image->fillAmount(), 0.6f, 1e-4f);
  // Reaching the end of a tween is not completion; the value must reach the end of the range.
  EXPECT_EQ(completes, 0);
  bar->ChangeFillBar(8.0f, 0.2f);  // 12 of 10: clamped
  RunFor(0.3f);
  EXPECT_NEAR(image->fillAmount(), 0.0f, 1e-4f);
  EXPECT_EQ(completes, 1);

  bar->SetupFillBar(0.0f, false);  // no range: nothing moves
  bar->SetFillBar(5.0f, 0.1f);
  RunFor(0.2f);
  EXPECT_FLOAT_EQ(image->fillAmount(), 0.0f);
  // A value of 5 over a range of 0 must not count as full, so the number of completions stays
  // where it was.
  EXPECT_EQ(completes, 1);
}

// One row of the level selection table: the stored reached level, the unlock switch and the stage
// expected for each tile, in level order.
struct StageCase {
  int reached;
  bool unlockAll;
  std::vector<Quarn::Loft::UI::LevelScene::LevelUIStage> expected;
};

// Four game scenes give 2 * 4 = 8 tiles. With level 3 reached, tiles 1 and 2 are won, 3 is current
// and 4 to 8 are locked; the unlock switch turns all eight into won ones.
TEST_F(ShellTest, LevelSelectMarksTwoRoundsOfGameScenesByTheReachedLevel) {
  using S = Quarn::Loft::UI::LevelScene::LevelUIStage;
  const std::vector<StageCase> cases{
      {3, false, {S::Success, S::Success, S::CurrentLevel, S::Locked, S::Locked, S::Locked, S::Locked, S::Locked}},
      {3, true, {S::Success, S::Success, S::Success, S::Success, S::Success, S::Success, S::Success, S::Success}},
      {1, false, {S::CurrentLevel, S::Locked, S::Locked, S::Locked, S::Locked, S::Locked, S::Locked, S::Locked}},
  };
  // Over a copy of the game's assets whose scene settings list four game scenes.
  testsupport::TempDir assets;
  // The settings are replaced in a temporary copy, so the game's own asset files stay untouched.
  std::filesystem::copy(engine::Application::assetsPath(), assets.path(), std::filesystem::copy_options::recursive);
  ASSERT_TRUE(engine::Files::WriteTextAtomic(assets.path() + "/SceneLoadSettings.json", engine::ToJson(shelltest::Settings(1, 4))));
  const std::string shipped = engine::Application::assetsPath();
  engine::Application::SetAssetsPath(assets.path());
  for (const auto& c : cases) {
    SCOPED_TRACE("reached " + std::to_string(c.reached) + (c.unlockAll ? ", unlock all" : ""));
    // Clears the previous case's scene, so that the search below finds this case's tiles and no
    // older ones.
    engine::Engine::Reset();
    PlayerPrefKeys::SetReachedLevel(c.reached);
    content::ui::BuildLevelSelectScene();
    auto* controller = engine::FindObjectOfType<Quarn::Loft::UI::LevelScene::LevelUIController>();
    ASSERT_NE(controller, nullptr);
    // Both fields must be set before the first frame, since the tiles are looked for only after it
    // has run.
    controller->UnlockAll = c.unlockAll;
    controller->levelCount = 0;  // without an authored count: two rounds of the game scenes
    RunFrames(1);
    auto levels = engine::FindObjectsOfType<Quarn::Loft::UI::LevelScene::LevelUI>();
    // Asserted because the loop below indexes the expected list by tile.
    ASSERT_EQ(levels.size(), c.expected.size());
    for (std::size_t i = 0; i < levels.size(); ++i) {
      auto* l = levels[i];
      EXPECT_EQ(l->LevelID(), static_cast<int>(i) + 1);
      EXPECT_EQ(l->LevelText()->text, std::to_string(i + 1));
      // The three panels are checked against one stage, so exactly one of them may be showing;
      // locked is the one stage whose button cannot be pressed.
      EXPECT_EQ(l->SuccessPanel()->activeSelf(), c.expected[i] == S::Success) << "level " << i + 1;
      EXPECT_EQ(l->CurrentLevelPanel()->activeSelf(), c.expected[i] == S::CurrentLevel) << "level " << i + 1;
      EXPECT_EQ(l->LockedPanel()->activeSelf(), c.expected[i] == S::Locked) << "level " << i + 1;
      EXPECT_EQ(l->GetButton()->interactable(), c.expected[i] != S::Locked) << "level " << i + 1;
    }
  }
  engine::Application::SetAssetsPath(shipped);
}

// The built screen: every level record, the locked ones marked and, tapped, saying what opens
// them; its back button returns to the level being played.
TEST_F(ShellTest, LevelSelectShowsEveryLevelSaysWhyALockedOneIsShutAndLeadsBack) {
  PlayerPrefKeys::SetReachedLevel(4);
  PlayerPrefKeys::SetCurrentLevel(2);
  // Gives the back button's load a scene to arrive in. Level 2 belongs to the first game scene,
  // since level 1 is the tutorial.
  RegisterMarkerScene("GameScene_Grid");
  content::ui::BuildLevelSelectScene();
  RunFrames(1);
  auto levels = engine::FindObjectsOfType<Quarn::Loft::UI::LevelScene::LevelUI>();
  const auto* records = Main::Scripts::Sort::Randomizer::LevelDataListSo::Shared();
  ASSERT_NE(records, nullptr);
  ASSERT_GT(records->data.levels.size(), 8u) << "more records than two rounds of the boards";
  ASSERT_EQ(levels.size(), records->data.levels.size());
  auto* controller = engine::FindObjectOfType<Quarn::Loft::UI::LevelScene::LevelUIController>();
  ASSERT_TRUE(controller && controller->reasonText);
  // Every tile is on screen.
  for (auto* l : levels) {
    auto r = l->GetButton()->GetComponent<engine::ui::Graphic>()->ScreenRect();
    EXPECT_GE(r.y, 0.0f) << l->LevelID();
    EXPECT_LE(r.y + r.height, static_cast<float>(engine::Screen::height)) << l->LevelID();
  }
  // A tap on locked level 7 says what opens it; a tap on an open level does not.
  auto tap = [](engine::GameObject* go) {
    // Goes through real input at the tile's centre instead of raising the click, so it also tests
    // that the tap lands on the intended graphic.
    engine::Input::Tap(go->GetComponent<engine::ui::Graphic>()->ScreenRect().center());
    RunFrames(2);
  };
  ASSERT_TRUE(levels[6]->LockedPanel()->activeSelf());
  const std::string before = ActiveScene();
  tap(levels[6]->LockedPanel());
  // Leaves time for a wrongly started load to show before the scene is compared.
  RunFrames(4);
  EXPECT_EQ(controller->reasonText->text, "LEVEL 7 OPENS WHEN YOU WIN LEVEL 6");
  EXPECT_EQ(ActiveScene(), before) << "a locked level does not load";
  EXPECT_EQ(PlayerPrefKeys::CurrentLevel(), 2);
  // Back: the level being played.
  auto* back = engine::GameObject::Find(content::ui::kLevelSelectBackButtonName);
  ASSERT_NE(back, nullptr);
  tap(back);
  RunFrames(4);
  EXPECT_EQ(ActiveScene(), "GameScene_Grid");
  EXPECT_EQ(PlayerPrefKeys::CurrentLevel(), 2);
}

// A locked tile's number is its own dark label, above the padlock and clear of it, readable on the
// grey (a contrast of at least 4.5 to 1), at the size 120 levels give the tiles; an open tile
// shows the tile's cream label.
TEST_F(ShellTest, ALockedTilesNumberIsDarkAndClearOfItsPadlock) {
  // Levels 1 and 2 are open and the rest locked, so both kinds of tile are met in one pass.
  PlayerPrefKeys::SetReachedLevel(2);
  content::ui::BuildLevelSelectScene();
  RunFrames(1);
  auto levels = engine::FindObjectsOfType<Quarn::Loft::UI::LevelScene::LevelUI>();
  ASSERT_GE(levels.size(), 100u);
  // Relative luminance: each sRGB channel is made linear and then weighted. White gives 1 and
  // black 0, a contrast of 1.05 / 0.05 = 21; a grey of 0.5 gives about 0.21, or 5.3 against black.
  // Alpha is not taken into account.
  auto luminance = [](const engine::Color& c) {
    auto lin = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
  };
  // The comparisons are strict, so rectangles that only share an edge do not overlap.
  auto overlaps = [](const engine::ui::Rect& a, const engine::ui::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
  };
  int locked = 0;
  for (auto* l : levels) {
    SCOPED_TRACE("level " + std::to_string(l->LevelID()));
    ASSERT_NE(l->LockedLevelText(), nullptr);
    if (!l->LockedPanel()->activeSelf()) {
      // activeInHierarchy also takes hidden parents into account, so a label whose own flag is on
      // but whose panel is hidden counts as not shown.
      EXPECT_TRUE(l->LevelText()->gameObject()->activeInHierarchy());
      EXPECT_FALSE(l->LockedLevelText()->gameObject()->activeInHierarchy());
      continue;
    }
    ++locked;
    auto* number = l->LockedLevelText();
    EXPECT_EQ(number->text, std::to_string(l->LevelID()));
    EXPECT_TRUE(number->gameObject()->activeInHierarchy());
    EXPECT_FALSE(l->LevelText()->gameObject()->activeInHierarchy()) << "one number per tile";
    const float a = luminance(number->color), b = luminance(l->LockedPanel()->GetComponent<engine::ui::Image>()->color);
    // Larger over smaller, so the ratio is right whichever of the two colours is lighter.
    EXPECT_GE((std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f), 4.5f);
    const auto numberRect = number->ScreenRect();
    for (const char* part : {"Shackle", "Body"}) {
      auto* go = Quarn::Loft::UI::InGame::InGameUI::FindByName(l->LockedPanel()->transform(), part);
      ASSERT_NE(go, nullptr) << part;
      const auto r = go->GetComponent<engine::ui::Graphic>()->ScreenRect();
      EXPECT_FALSE(overlaps(numberRect, r)) << part;
      // Screen y grows upward: for a part reaching from 10 to 30, the number's lower edge must be
      // at 30 or higher.
      EXPECT_GE(numberRect.y, r.y + r.height) << "the number stands above the " << part;
    }
    // The number's size keeps three digits readable: at least a third of the tile's height.
    const auto tile = l->GetButton()->GetComponent<engine::ui::Graphic>()->ScreenRect();
    // The font size is in canvas units, and the scale factor turns it into pixels like the tile's
    // rectangle. A tile 60 pixels high needs at least 20.
    EXPECT_GE(static_cast<float>(number->fontSize) * number->canvas()->scaleFactor(), tile.height / 3.0f);
  }
  // Keeps the loop from passing on open tiles alone. Two tiles are open, so 120 levels leave 118
  // locked.
  EXPECT_GT(locked, 100);
}

// Both clicks fall in the same frame. If the second were honoured, the stored level would be 2
// instead of 3.
TEST_F(ShellTest, PickingALevelStoresItAndLoadsItsSceneOnce) {
  PlayerPrefKeys::SetReachedLevel(5);
  RegisterMarkerScene("GameScene_Cross");
  content::ui::BuildLevelSelectScene();
  RunFrames(1);
  auto levels = engine::FindObjectsOfType<Quarn::Loft::UI::LevelScene::LevelUI>();
  ASSERT_GE(levels.size(), 3u);
  levels[2]->GetButton()->onClick.Raise();  // level 3: the second game scene
  levels[1]->GetButton()->onClick.Raise();  // ignored: a load is under way
  EXPECT_EQ(PlayerPrefKeys::CurrentLevel(), 3);
  RunFrames(4);
  EXPECT_EQ(ActiveScene(), "GameScene_Cross");
}

TEST_F(ShellTest, AnUnknownStageIsAnErrorAndLeavesTheButtonUnusable) {
  content::ui::BuildLevelSelectScene();
  auto* level = engine::Prefabs::Instantiate(content::ui::kLevelButtonPrefab, nullptr);
  ASSERT_NE(level, nullptr);
  level->SetActive(true);
  auto* ui = level->GetComponent<Quarn::Loft::UI::LevelScene::LevelUI>();
  testsupport::LogRecorder log;
  // The cast makes a stage value outside the named ones, so Setup has to take its error path; the
  // tile must then end up unclickable, not keep a usable button.
  ui->Setup(1, nullptr, static_cast<Quarn::Loft::UI::LevelScene::LevelUIStage>(7));
  EXPECT_TRUE(log.Contains("stage"));
  EXPECT_FALSE(ui->GetButton()->interactable());
}

TEST_F(ShellTest, TheSplashCountsItsDotsAndHandsOverToTheCurrentLevelAfterTwoSeconds) {
  content::ui::RegisterShellScenes();
  RegisterMarkerScene("GameScene_Tutorial");
  content::ui::StartGame();
  auto* splash = engine::FindObjectOfType<SplashLoadingScreen>();
  ASSERT_NE(splash, nullptr);
  EXPECT_EQ(splash->loadingText->text, "LOADING.");
  RunFor(0.55f);
  EXPECT_EQ(splash->loadingText->text, "LOADING..");
  RunFor(1.0f);
  EXPECT_EQ(splash->loadingText->text, "LOADING");
  EXPECT_EQ(ActiveScene(), "Splash");
  RunFor(0.6f);
  EXPECT_EQ(ActiveScene(), "GameScene_Tutorial");
  // The persistent managers came with the splash and stay.
  EXPECT_NE(GameManager::Instance(), nullptr);
  // Looked up after the scene change, so it finds the manager only if it outlived the splash
  // scene.
  EXPECT_NE(engine::FindObjectOfType<HapticManager>(), nullptr);
}

TEST_F(ShellTest, TheLoadingSceneDecorationsMoveAndThenTheSceneGoes) {
  content::ui::RegisterShellScenes();
  // Loads at once, without waiting for a frame, so the decorations can be looked up on the next
  // lines.
  engine::SceneManager::LoadSceneNow(content::ui::kLoadingScene);
  auto* squares = engine::FindObjectOfType<LoadingSquareAnimation>();
  auto* dots = engine::FindObjectOfType<Quarn::Loft::UI::LoadingSphereAnimation>();
  ASSERT_NE(squares, nullptr);
  ASSERT_NE(dots, nullptr);
  auto* first = dots->transform()->GetChild(0);
  const float startX = first->localPosition().x;
  RunFor(0.4f);
  EXPECT_GT(first->localPosition().x, startX);  // the first dot slides toward the far end
  RunFor(1.0f);
  EXPECT_GE(squares->ColorIndex(), 1);
}

TEST_F(ShellTest, RestartReloadsTheCurrentLevelsScene) {
  RegisterMarkerScene("GameScene_Grid");
  // Both game scenes are registered, so picking the wrong one would show up as GameScene_Grid in
  // the last check.
  RegisterMarkerScene("GameScene_Cross");
  PlayerPrefKeys::SetCurrentLevel(3);
  auto* go = engine::GameObject::CreateWith<engine::ui::RectTransform>("Restart", nullptr, false);
  go->AddComponent<engine::ui::Image>();
  auto* button = go->AddComponent<engine::ui::Button>();
  go->AddComponent<Quarn::Loft::UI::InGame::RestartScene>();
  go->SetActive(true);
  button->onClick.Raise();
  RunFrames(4);
  EXPECT_EQ(ActiveScene(), "GameScene_Cross");  // level 3 with one tutorial: the second game scene
}

TEST_F(ShellTest, TheBuildIdentityReadsFromItsAssetAndItsCopyDropsTheSecret) {
  auto configs = Quarn::Loft::GameConfigsSO::GetGameConfigsSO();
  ASSERT_TRUE(configs);
  EXPECT_EQ(configs->drdBuildNo, 1);
  EXPECT_FALSE(configs->productName.empty());
  // Both fields are filled first, so blanks in the copy show that copying dropped them and not
  // that they were never set.
  configs->tovarGameSecret = "s3cret";
  configs->icon = "Icon";
  auto copy = Quarn::Loft::GameConfigsSO::CopyWithoutSecret(*configs);
  EXPECT_EQ(copy.bundleID, configs->bundleID);
  EXPECT_EQ(copy.productName, configs->productName);
  EXPECT_EQ(copy.tovarGameSecret, "");
  EXPECT_EQ(copy.icon, "");
}

}  // namespace
