/*
 * Checks that each game event plays its own sound effect, by raising the static board, score and
 * level events and reading the names a recording sink has collected. Some tests add a bare
 * GameSounds component and raise the events by hand through RaiseAll; others load the first level
 * or let the bot win it, and rely on the listener that comes with the scene. The events belong to
 * classes rather than to a scene, so the board statics are reset around each test, and again
 * before a level that follows an engine reset. The sound switch is tested as a stored preference,
 * which has to be set before the scene that reads it is loaded.
 */
#include <gtest/gtest.h>

#include "level/BookHolderHandler.h"

#include <functional>
#include <sstream>

#include "board/BoardFeedback.h"
#include "board/InputHandler.h"
#include "board/Node.h"
#include "board/NodeStatus.h"
#include "content/audio/SoundEffects.h"
#include "content/scenes/AutoPlayer.h"
#include "content/scenes/GameScene.h"
#include "engine/audio/Audio.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneQuery.h"
#include "engine/core/ScriptedPointer.h"
#include "engine/io/Prefs.h"
#include "engine/render/Camera.h"
#include "level/ScoreAnimationHandler.h"
#include "shell/GameSounds.h"
#include "shell/LevelManager.h"
#include "shell/PlayerPrefKeys.h"
#include "shell/SettingsUI.h"
#include "shell/SwitchButton.h"
#include "support/BoardBuilder.h"
#include "support/Headless.h"

namespace {

namespace sort = Main::Scripts::Sort;
using Quarn::Loft::Sound::GameSounds;
using Quarn::Loft::SceneManagement::LevelManager;

// Pairs an effect's name with a deferred call, so that RaiseAll can clear the sink first and let
// frames pass between one event and the next.
struct Trigger {
  const char* effect;
  std::function<void()> raise;
};

// Every effect with the game event that plays it (a drop needs a carried node: the pick-up first).
std::vector<Trigger> Triggers() {
  // The order matters: RaiseAll goes through this list from the top and its result is compared
  // with GameSounds::Effects() element by element, so both must list the effects in the same
  // order.
  return {
      {GameSounds::PickUp, [] { sort::BoardFeedback::NodePickedUp.Raise(nullptr); }},
      {GameSounds::Drop, [] { sort::Node::NodePlacedAction.Raise(); }},
      {GameSounds::DropRefused, [] { sort::BoardFeedback::NodeDropRefused.Raise(); }},
      {GameSounds::BookLand, [] { sort::BoardFeedback::ItemLanded.Raise(); }},
      {GameSounds::Clear, [] { sort::Node::DestroyAction.Raise({0, 0, 0}, sort::NodeItemType::Red, 5.0f); }},
      {GameSounds::GoalFill, [] { sort::ScoreAnimationHandler::Fill.Raise(5.0f); }},
      {GameSounds::Win, [] { LevelManager::LevelComplete.Raise(); }},
      {GameSounds::Lose, [] { LevelManager::LevelFail.Raise(); }},
  };
}

class GameSoundsTest : public testsupport::HeadlessTest {
 protected:
  engine::RecordingAudioSink sink;
  // Held by pointer so that a test can take the output away and bring it back halfway. It refers
  // to `sink`, which is declared before it and so outlives it.
  std::unique_ptr<engine::ScopedAudioSink> scoped;
  void SetUp() override {
    HeadlessTest::SetUp();
    testsupport::ResetBoardStatics();
    content::RegisterSoundEffects();
    scoped = std::make_unique<engine::ScopedAudioSink>(&sink);
  }
  // One level played through by the bot, which must win it; `placements`, when given, gets its count.
  static void WinOneLevel(int* placements = nullptr) {
    // The function has to return void for the ASSERT macros, which is why the count leaves through
    // a pointer. A failed ASSERT ends only this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE; `placements` is written only after a win.
    content::AutoPlayOptions o;
    o.levels = 1;
    std::ostringstream out;
    auto results = content::AutoPlay(o, out);
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(results[0].won) << out.str();
    if (placements) *placements = results[0].placements;
  }
  void TearDown() override {
    // The output is detached before the engine is torn down, so nothing that happens during
    // teardown is recorded. The statics and the registered scenes are cleared last, to keep them
    // from reaching the next test.
    scoped.reset();
    HeadlessTest::TearDown();
    testsupport::ResetBoardStatics();
    sort::BoardFeedback::ResetStatics_();
    engine::SceneManager::ClearRegisteredScenes();
  }
  // Raises each event (the pick-up before the drop), a few frames apart; what was heard, in order.
  std::vector<std::string> RaiseAll() {
    sink.played.clear();
    bool pickedUp = false;
    for (const Trigger& t : Triggers()) {
      // Building a std::string makes this a comparison of text, where two plain pointers would
      // compare addresses. With the present order the pick-up comes right before the drop and the
      // extra raise is not taken; if taken, it would add one more PickUp to the names heard.
      if (t.effect == std::string(GameSounds::Drop) && !pickedUp) sort::BoardFeedback::NodePickedUp.Raise(nullptr);
      pickedUp = t.effect == std::string(GameSounds::PickUp);
      t.raise();
      RunFrames(6);
    }
    return sink.Names();
  }
  static std::vector<std::string> AllEffects() {
    // The two pointers select the vector's range constructor, copying EffectCount names from the
    // start of the array.
    return {GameSounds::Effects(), GameSounds::Effects() + GameSounds::EffectCount};
  }
};

TEST_F(GameSoundsTest, EveryEffectHasASoftClickFreeSoundOfItsOwn) {
  // Holds the samples of the clips already checked, so each new clip is compared with all earlier
  // ones: eight effects make 28 comparisons.
  std::vector<std::vector<std::int16_t>> seen;
  for (const std::string& name : AllEffects()) {
    auto clip = engine::Audio::Find(name);
    ASSERT_NE(clip, nullptr) << name;
    EXPECT_GT(clip->length(), 0.03f) << name;
    EXPECT_LT(clip->length(), 1.5f) << name << ": an effect, not a tune";
    EXPECT_LE(engine::synth::Peak(*clip), 0.9f) << name;
    EXPECT_GT(engine::synth::Rms(*clip), 0.01f) << name;
    // A clip that stops on a nonzero sample jumps to silence, which is heard as a click.
    EXPECT_EQ(clip->samples.back(), 0) << name;
    for (const auto& other : seen) EXPECT_NE(other, clip->samples) << name;
    seen.push_back(clip->samples);
  }
  EXPECT_TRUE(content::SoundRecipe("NoSuchEffect").empty());
}

TEST_F(GameSoundsTest, EachEffectPlaysOnceAtItsEvent) {
  engine::GameObject::Create("Sounds")->AddComponent<GameSounds>();
  // Comparing whole lists also catches an effect played twice, an extra one, or two that changed
  // places.
  EXPECT_EQ(RaiseAll(), AllEffects());
  // A node pinned without being carried (a preset node at the start) drops silently.
  sink.played.clear();
  // The drop inside RaiseAll has used up its pick-up, so nothing is being carried here.
  sort::Node::NodePlacedAction.Raise();
  EXPECT_TRUE(sink.played.empty());
}

TEST_F(GameSoundsTest, ABurstOfLandingsIsOneTapUntilTheGapHasPassed) {
  auto* sounds = engine::GameObject::Create("Sounds")->AddComponent<GameSounds>();
  // No frame runs between these four raises, so all of them fall within the gap that the first one
  // opens.
  for (int i = 0; i < 4; ++i) sort::BoardFeedback::ItemLanded.Raise();
  EXPECT_EQ(sink.Count(GameSounds::BookLand), 1);
  // The extra 0.02 puts the clock clearly past the gap instead of right on its edge.
  RunFor(sounds->minGap + 0.02f);
  sort::BoardFeedback::ItemLanded.Raise();
  // Raised straight after a landing that sounded: a gap shared by all effects would swallow this
  // clear.
  sort::Node::DestroyAction.Raise({0, 0, 0}, sort::NodeItemType::Blue, 5.0f);
  EXPECT_EQ(sink.Count(GameSounds::BookLand), 2);
  EXPECT_EQ(sink.Count(GameSounds::Clear), 1) << "each effect keeps its own gap";
}

TEST_F(GameSoundsTest, TheSettingsSwitchSilencesEveryEffectAndTheChoiceIsStored) {
  content::RegisterGameScenes();
  engine::SceneManager::LoadSceneNow(content::SceneForLevel(1));
  RunFrames(30);
  EXPECT_TRUE(sink.played.empty()) << "the preset nodes are pinned silently";
  auto* settings = engine::FindObjectOfType<SettingsUI>();
  ASSERT_NE(settings, nullptr);
  // A null button ends only the lambda, not the test. The two frames let the tap be handled before
  // the caller looks at its result.
  auto tap = [](engine::ui::Button* b) {
    ASSERT_NE(b, nullptr);
    engine::Input::Tap(b->GetComponent<engine::ui::Graphic>()->ScreenRect().center());
    RunFrames(2);
  };
  tap(settings->settingsButton.Get());
  tap(settings->soundSwitch->toggleButton.Get());
  // The default of -1 tells a stored 0 (off) from a choice that was never stored.
  EXPECT_EQ(engine::PlayerPrefs::GetInt(PlayerPrefKeys::SoundStateKey, -1), 0);
  tap(settings->closeButton.Get());
  EXPECT_EQ(RaiseAll(), std::vector<std::string>{});

  // The next level's scene reads the stored choice.
  engine::SceneManager::LoadSceneNow(content::SceneForLevel(1));
  RunFrames(30);
  EXPECT_EQ(RaiseAll(), std::vector<std::string>{});

  // Looked up again because the earlier pointer belongs to the scene that has been replaced.
  settings = engine::FindObjectOfType<SettingsUI>();
  tap(settings->settingsButton.Get());
  tap(settings->soundSwitch->toggleButton.Get());
  tap(settings->closeButton.Get());
  EXPECT_EQ(engine::PlayerPrefs::GetInt(PlayerPrefKeys::SoundStateKey, -1), 1);
  // In a live scene the events also start what follows them (a clear's flight lands later).
  RaiseAll();
  for (const std::string& effect : AllEffects()) EXPECT_GE(sink.Count(effect), 1) << effect;
}

// Headless, with nothing to hear, a whole level is played without rendering one effect; an output
// that appears later gets every one of them before its first play.
TEST_F(GameSoundsTest, AHeadlessLevelRendersNoSoundAndALaterOutputGetsThemAll) {
  // Takes away the output and the audio state that SetUp prepared, so that the level starts as it
  // would with no sound device.
  scoped.reset();
  engine::Audio::Reset_();
  engine::Engine::Reset();
  testsupport::ResetBoardStatics();
  ASSERT_NO_FATAL_FAILURE(WinOneLevel());
  // Pending effects are known by name but not yet rendered, so Has is true for every one while all
  // of them still count as pending.
  EXPECT_EQ(engine::Audio::pendingCount(), GameSounds::EffectCount);
  for (const std::string& name : AllEffects()) EXPECT_TRUE(engine::Audio::Has(name)) << name;

  scoped = std::make_unique<engine::ScopedAudioSink>(&sink);
  // Attaching the output is enough to empty the queue; no effect has been played at this point.
  EXPECT_EQ(engine::Audio::pendingCount(), 0);
  EXPECT_EQ(RaiseAll(), AllEffects()) << "the level's own effects component still listens";
}

// A whole level through the pointer: what a player hears, and that it is silent with sound off.
TEST_F(GameSoundsTest, AWonLevelSoundsItsPlayAndTheSwitchSilencesAllOfIt) {
  for (bool soundOn : {true, false}) {
    engine::Engine::Reset();
    testsupport::ResetBoardStatics();
    engine::PlayerPrefs::DeleteAll();
    // Stored after DeleteAll, which would erase it, and before the level is loaded, which reads
    // it.
    PlayerPrefKeys::SetSoundState(soundOn);
    sink.played.clear();
    int placements = 0;
    ASSERT_NO_FATAL_FAILURE(WinOneLevel(&placements));
    if (!soundOn) {
      EXPECT_EQ(sink.played.size(), 0u);
      continue;
    }
    EXPECT_EQ(sink.Count(GameSounds::PickUp), placements);
    EXPECT_EQ(sink.Count(GameSounds::Drop), placements);
    EXPECT_GT(sink.Count(GameSounds::BookLand), 0);
    EXPECT_GT(sink.Count(GameSounds::Clear), 0);
    EXPECT_GT(sink.Count(GameSounds::GoalFill), 0);
    EXPECT_EQ(sink.Count(GameSounds::Win), 1);
    EXPECT_EQ(sink.Count(GameSounds::Lose), 0);
    // Each drop follows its pick-up; the win follows the last clear (after its flight landed).
    auto names = sink.Names();
    int carried = 0;
    for (const auto& n : names) {
      if (n == GameSounds::PickUp) {
        // The count must be 0 before a pick-up and 0 again after a drop, so it runs 0, 1, 0. Two
        // pick-ups in a row would find 1 here, and a drop without a pick-up would give -1 below.
        EXPECT_EQ(carried++, 0);
      } else if (n == GameSounds::Drop) {
        EXPECT_EQ(--carried, 0);
      }
    }
    auto win = std::find(names.begin(), names.end(), GameSounds::Win);
    auto lastClear = std::find(names.rbegin(), names.rend(), GameSounds::Clear);
    // Turns the reverse iterator into a forward index: with five names and the last clear at index
    // 3, rend - lastClear is 4, and minus 1 gives 3. A missing win would pass here as the end
    // position, but the count above has already ruled that out.
    EXPECT_GT(win - names.begin(), names.rend() - lastClear - 1);
  }
}

TEST_F(GameSoundsTest, ANodeDroppedOnALockedShelfSoundsRefusedAndGoesHome) {
  content::RegisterGameScenes();
  engine::SceneManager::LoadSceneNow(content::SceneForLevel(1));
  RunFrames(2);
  Main::Scripts::Input::InputHandler::Instance()->SetCanHandleTrue();
  RunFrames(30);
  engine::Camera* cam = engine::Camera::main();
  // The middle holder's node: the only one the first level's tutorial lets the player take.
  auto* holder = engine::GameObject::Find("BookHolder2");
  auto* shelves = engine::GameObject::Find(content::kShelfManagerName);
  ASSERT_TRUE(cam && holder && shelves);
  auto* locked = shelves->transform()->Find("Shelf5");  // the tutorial's locked shelves are the far row
  ASSERT_NE(locked, nullptr);
  glm::vec3 to = locked->position();
  // Aims at the shelf's place on the ground plane, whatever height its transform has.
  to.y = 0;
  engine::ScriptedPointer p;
  p.PressAt(cam->WorldToScreenPoint(holder->transform()->position() + glm::vec3(0.0f, 0.3f, 0.0f)))
      .DragTo(cam->WorldToScreenPoint(to), 18)
      .Wait(2)
      .Release()
      .Wait(2);
  p.Play();
  // The exact list also shows that no ordinary Drop was heard for the refused node.
  EXPECT_EQ(sink.Names(), (std::vector<std::string>{GameSounds::PickUp, GameSounds::DropRefused}));
  auto* holders = Main::Scripts::Sort::BookHolder::BookHolderHandler::Instance();
  ASSERT_NE(holders, nullptr);
  // All three holders must still be filled: a node lost or left on the shelf would leave one
  // empty.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(holders->GetBookHolder(i)->IsEmpty()) << "holder " << i;
  auto* refused = holders->GetBookHolder(1)->GetNode();
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(refused->Status()->nodeStatus, Main::Scripts::Input::NodeStatus::Status::Stationary)
      << "the refused node is back in its holder";
}

}  // namespace
