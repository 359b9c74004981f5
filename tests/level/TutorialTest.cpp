/*
 * Plays the first level's tutorial end to end in its real scene, with scripted pointer drags in
 * place of a player. The stored flag decides at load whether the tutorial runs; while it does, the
 * side nodes cannot be taken, two shelves are locked and the hand demonstrates one drag. Pinning
 * the middle node on a shelf lifts all of this, stores the flag and queues the completion event.
 * Effects are read back from the board objects, the preferences and the telemetry queue, which
 * keeps its contents across scene loads so that events can be counted over several starts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "board/Node.h"
#include "board/NodeStatus.h"
#include "board/Shelf.h"
#include "board/ShelfManager.h"
#include "content/prefabs/TutorialPrefab.h"
#include "content/scenes/GameScene.h"
#include "content/ui/ShellScenes.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneQuery.h"
#include "engine/core/ScriptedPointer.h"
#include "engine/io/Prefs.h"
#include "engine/render/Camera.h"
#include "level/BookHolderHandler.h"
#include "level/TutorialHandGesture.h"
#include "level/TutorialHandManager.h"
#include "level/TutorialManager.h"
#include "monetization/MonetizationStatics.h"
#include "shell/PlayerPrefKeys.h"
#include "shell/ShellStatics.h"
#include "telemetry/Orvo.h"
#include "telemetry/RequestQueueSystem.h"
#include "telemetry/TelemetryReset.h"
#include "support/BoardBuilder.h"
#include "support/Headless.h"

namespace {
namespace sort = Main::Scripts::Sort;
namespace hand = Main::TutorialHand::Scripts;
using Status = Main::Scripts::Input::NodeStatus::Status;

// Level 1's authored scene, played through the pointer as a person would.
class TutorialTest : public testsupport::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    testsupport::ResetBoardStatics();
    Quarn::Loft::ResetShellStatics();
    QuarnLoft::Monetization::ResetMonetizationStatics();
    OrvoSDK::ResetTelemetryStatics();
    content::RegisterGameScenes();
    // The telemetry component, not started: its events wait in the queue, where the test reads them.
    auto* orvo = engine::GameObject::Create("Orvo");
    // Loading a scene would otherwise destroy this object; the tests that load the level twice
    // rely on one telemetry component throughout.
    engine::DontDestroyOnLoad(orvo);
    orvo->AddComponent<OrvoSDK::Orvo>();
  }
  void TearDown() override {
    // The base teardown goes first, so whatever it leaves in the board and telemetry statics is
    // cleared before the next test.
    HeadlessTest::TearDown();
    testsupport::ResetBoardStatics();
    OrvoSDK::ResetTelemetryStatics();
    engine::SceneManager::ClearRegisteredScenes();
  }

  // Loads at once, then gives the scene a second to start up. Calling it again restarts the level,
  // so nodes and shelves fetched before must be looked up anew.
  static void LoadLevelOne() {
    engine::SceneManager::LoadSceneNow(content::GameSceneName("Tutorial"));
    RunFor(1.0f);
  }
  // Matches the serialized text, without spaces around the colon. The closing quote keeps a type
  // from matching a longer one that begins the same way, and each request counts once at most.
  static int Sent(const std::string& type) {
    int n = 0;
    for (const auto& r : OrvoSDK::RequestQueueSystem::requestQueue)
      n += r.data.find("\"type\":\"" + type + "\"") != std::string::npos ? 1 : 0;
    return n;
  }
  // Answers null when the handler, the holder or its node is absent, so callers that go on to use
  // the node assert on it first.
  static sort::Node* HolderNode(int i) {
    auto* holders = sort::BookHolder::BookHolderHandler::Instance();
    auto* h = holders ? holders->GetBookHolder(i) : nullptr;
    return h ? h->GetNode() : nullptr;
  }
  // An absent node or status reads as None too, the same value that a node held back by the
  // tutorial has.
  static Status StatusOf(sort::Node* n) { return n && n->Status() ? n->Status()->nodeStatus : Status::None; }
  static std::vector<sort::Shelf::Shelf*> TutorialLocks() {
    std::vector<sort::Shelf::Shelf*> out;
    // The shelf manager is used without a null check, so a level must be loaded before this is
    // called.
    for (auto& s : engine::FindObjectOfType<sort::Shelf::ShelfManager>()->Shelves())
      if (s->isTutorialLock) out.push_back(s.Get());
    return out;
  }
  // Locked and occupied shelves are passed over, so the answer changes as the tutorial moves on.
  // On equal distances the earlier shelf stays, and null means that no shelf is free.
  static sort::Shelf::Shelf* FreeShelfNearest(const glm::vec3& p) {
    sort::Shelf::Shelf* best = nullptr;
    for (auto& s : engine::FindObjectOfType<sort::Shelf::ShelfManager>()->Shelves())
      if (s->IsEmpty() && !s->isLocked &&
          (!best || glm::distance(s->transform()->position(), p) < glm::distance(best->transform()->position(), p)))
        best = s.Get();
    return best;
  }
  // Presses over the node, drags to `to` on the board plane and lets go.
  static void Drag(sort::Node* node, glm::vec3 to) {
    // A failed ASSERT only leaves this helper; the calling test carries on with its next line.
    ASSERT_NE(node, nullptr);
    auto* cam = engine::Camera::main();
    // Flattening the target to the board plane lets callers pass any object's position, whatever
    // its height.
    to.y = 0.0f;
    engine::ScriptedPointer p;
    p.PressAt(cam->WorldToScreenPoint(node->transform()->position() + glm::vec3(0.5f, 0.3f, 0.0f)))
        .DragTo(cam->WorldToScreenPoint(to), 18)
        .Wait(2)
        .Release()
        .Wait(2);
    p.Play();
    // The drop needs time to settle before callers look at where the node ended up.
    RunFor(0.5f);
  }
  static hand::TutorialHandManager* Hand() { return hand::TutorialHandManager::Instance(); }
};

// The stored number only counts when store is set; otherwise the key is left unwritten, as on a
// first start.
struct FlagCase {
  bool store;
  int stored;
  bool tutorialRuns;
};

class TutorialFlag : public TutorialTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(TutorialFlag, DecidesWhetherTheHandShowsAndWhichNodesCanBeTaken) {
  const FlagCase c = GetParam();
  // Has to be written before the load, because the level decides about the tutorial while it
  // starts.
  if (c.store) engine::PlayerPrefs::SetInt(PlayerPrefKeys::IsTutorialFinishedKey, c.stored);
  LoadLevelOne();
  ASSERT_NE(Hand(), nullptr);
  EXPECT_EQ(Hand()->IsModelShown(), c.tutorialRuns);
  // The middle node is the one the tutorial wants moved, so it is Stationary in every case; only
  // the two beside it depend on the flag.
  EXPECT_EQ(StatusOf(HolderNode(0)), c.tutorialRuns ? Status::None : Status::Stationary);
  EXPECT_EQ(StatusOf(HolderNode(1)), Status::Stationary);
  EXPECT_EQ(StatusOf(HolderNode(2)), c.tutorialRuns ? Status::None : Status::Stationary);
  EXPECT_EQ(Sent("tutorial_start"), c.tutorialRuns ? 1 : 0);
  const auto locks = TutorialLocks();
  ASSERT_EQ(locks.size(), 2u);
  for (auto* lock : locks) {
    EXPECT_EQ(lock->isLocked, c.tutorialRuns);
    EXPECT_EQ(lock->lockObject->activeSelf(), c.tutorialRuns);
    // While locked, the lock says what opens it (the score label stays hidden).
    auto* hint = lock->lockObject->transform()->Find("TutorialHint");
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->GetComponent<engine::TextMesh>()->text, content::kTutorialLockHint);
    // The score label may be active in itself once the shelf is open, so only the combination with
    // a visible lock is ruled out.
    EXPECT_FALSE(lock->scoreText->gameObject()->activeSelf() && lock->lockObject->activeSelf());
  }
}

// Only a stored 1 counts as finished: a missing key, 0 and 2 all run the tutorial.
INSTANTIATE_TEST_SUITE_P(StoredFlag, TutorialFlag,
                         ::testing::Values(FlagCase{false, 0, true}, FlagCase{true, 1, false}, FlagCase{true, 0, true},
                                           FlagCase{true, 2, true}));

TEST_F(TutorialTest, PlayedThroughThePointerOnAFreshDataDirectory) {
  LoadLevelOne();
  auto* manager = engine::FindObjectOfType<sort::Tutorial_Scripts::TutorialManager>();
  ASSERT_NE(manager, nullptr);
  ASSERT_TRUE(manager->IsRunning());
  sort::Node* left = HolderNode(0);
  sort::Node* middle = HolderNode(1);
  sort::Node* right = HolderNode(2);
  // Picked by distance from the middle node, as the shelf the hand is expected to point at; the
  // sampling below confirms that both agree.
  sort::Shelf::Shelf* target = FreeShelfNearest(middle->transform()->position());
  ASSERT_NE(target, nullptr);

  // The hand plays the drag from the middle node to that shelf.
  auto* gesture = engine::FindObjectOfType<hand::TutorialHandGesture>();
  ASSERT_NE(gesture, nullptr);
  EXPECT_EQ(gesture->Current(), hand::HandAnimationType::Drag);
  float nearNode = 1e9f, nearShelf = 1e9f;
  // The hand keeps moving, so its closest approach to each end is collected over 180 frames.
  // Heights are zeroed to measure on the board plane, and the order in which the ends are reached
  // is not checked.
  for (int i = 0; i < 180; ++i) {
    RunFrames(1);
    glm::vec3 tip = gesture->model->position();
    tip.y = 0.0f;
    glm::vec3 node = middle->GetSpritePos({middle->nodeSlots[1].Get()});
    node.y = 0.0f;
    glm::vec3 shelf = target->transform()->position();
    shelf.y = 0.0f;
    nearNode = std::min(nearNode, glm::distance(tip, node));
    nearShelf = std::min(nearShelf, glm::distance(tip, shelf));
  }
  EXPECT_LT(nearNode, 0.3f);
  EXPECT_LT(nearShelf, 0.3f);

  // The side nodes cannot be picked up.
  Drag(left, target->transform()->position());
  // Comparing pointers proves that the very same node is still in its holder.
  EXPECT_EQ(HolderNode(0), left);
  EXPECT_TRUE(target->IsEmpty());
  Drag(right, target->transform()->position());
  EXPECT_EQ(HolderNode(2), right);

  // The middle node dropped back into its holder does not end the tutorial.
  Drag(middle, middle->transform()->position() + glm::vec3(0.0f, 0.0f, -0.6f));
  EXPECT_EQ(HolderNode(1), middle);
  EXPECT_EQ(StatusOf(middle), Status::Stationary);
  // Still true although the pointer was released: it describes the step the tutorial is in, which
  // a failed drop does not leave.
  EXPECT_TRUE(manager->IsDragging());
  EXPECT_FALSE(manager->IsPinned());
  EXPECT_TRUE(Hand()->IsModelShown());
  EXPECT_FALSE(PlayerPrefKeys::IsTutorialFinished());
  for (auto* lock : TutorialLocks()) EXPECT_TRUE(lock->isLocked);
  EXPECT_EQ(Sent("tutorial_complete"), 0);

  // Pinned: the hand goes, the other nodes come free, the locks open, the flag is stored.
  Drag(middle, target->transform()->position());
  EXPECT_EQ(target->ShelfNode(), middle);
  EXPECT_TRUE(manager->IsPinned());
  EXPECT_FALSE(Hand()->IsModelShown());
  EXPECT_EQ(StatusOf(HolderNode(0)), Status::Stationary);
  EXPECT_EQ(StatusOf(HolderNode(2)), Status::Stationary);
  for (auto* lock : TutorialLocks()) {
    EXPECT_FALSE(lock->isLocked);
    EXPECT_FALSE(lock->lockObject->activeSelf());
  }
  EXPECT_TRUE(PlayerPrefKeys::IsTutorialFinished());
  // The raw value matters as well, since 1 is the one number that later starts accept as finished.
  EXPECT_EQ(engine::PlayerPrefs::GetInt(PlayerPrefKeys::IsTutorialFinishedKey), 1);
  EXPECT_FALSE(manager->IsRunning());
  EXPECT_EQ(Sent("tutorial_start"), 1);
  EXPECT_EQ(Sent("tutorial_complete"), 1);

  // The freed node now goes onto a shelf like any other.
  sort::Node* freed = HolderNode(0);
  // Searched again because the first shelf is now taken, while the two opened ones have become
  // candidates.
  sort::Shelf::Shelf* next = FreeShelfNearest(freed->transform()->position());
  ASSERT_NE(next, nullptr);
  Drag(freed, next->transform()->position());
  EXPECT_EQ(next->ShelfNode(), freed);

  // The next start of the level has no tutorial.
  LoadLevelOne();
  EXPECT_FALSE(Hand()->IsModelShown());
  EXPECT_EQ(StatusOf(HolderNode(0)), Status::Stationary);
  // The queue still holds the event from the first start, so a count of 1 means the second start
  // added none.
  EXPECT_EQ(Sent("tutorial_start"), 1);
}

TEST_F(TutorialTest, QuittingBeforeThePinReplaysTheTutorial) {
  LoadLevelOne();
  ASSERT_NE(HolderNode(1), nullptr);
  Drag(HolderNode(1), HolderNode(1)->transform()->position() + glm::vec3(0.0f, 0.0f, -0.6f));
  ASSERT_NE(HolderNode(1), nullptr) << "dropped back into its holder";
  LoadLevelOne();
  EXPECT_TRUE(Hand()->IsModelShown());
  EXPECT_EQ(StatusOf(HolderNode(0)), Status::None);
  // Without a pin nothing is stored, so the second load starts the tutorial again: two start
  // events and no completion.
  EXPECT_EQ(Sent("tutorial_start"), 2);
  EXPECT_EQ(Sent("tutorial_complete"), 0);
}

}  // namespace
