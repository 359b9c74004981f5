/*
 * Drives a scripted finger over a row of shelves and checks what happens to a node that is picked
 * up, hovered, dropped, pinned or sent home. The main fixture builds input, manager and shelves,
 * then a holder with a waiting node, and turns input on last. Pointer steps are only queued until
 * Play runs them, so checks on the scene follow a Play. A pin shows up in the node's status and
 * parent, in the shelf's node and in a counter fed by the static NodePlacedAction. Later tests
 * cover level start and end, a preset node pinned by event, and a pin that destroys its own node.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "board/AlgoManager.h"
#include "board/AllNodes.h"
#include "board/NodeMovement.h"
#include "board/NodePinHandler.h"
#include "board/NodePressDetector.h"
#include "engine/core/Input.h"
#include "engine/core/ScriptedPointer.h"
#include "engine/render/Haptics.h"
#include "shell/HapticManager.h"
#include "shell/LevelManager.h"
#include "support/ShelfScene.h"

namespace {

using testsupport::BoardBuilder;
namespace shelves = Main::Scripts::Sort::Shelf;
namespace sort = Main::Scripts::Sort;
namespace input = Main::Scripts::Input;

// Shelves in a row at z = 3 (a fitting one, a locked one, a small one), a holder at the origin.
class DragPinTest : public testsupport::ShelfSceneTest {
 protected:
  void SetUp() override {
    ShelfSceneTest::SetUp();
    MakeInput();
    MakeManager();
    // The node "RRB" has three items. The locked shelf has room for six, so only its lock can
    // refuse the node; the small one is unlocked but has room for two, so only its size can.
    open = AddShelf({-3.0f, 0, 3.0f}, 6);
    locked = AddShelf({0.0f, 0, 3.0f}, 6, true, 40);
    small = AddShelf({3.0f, 0, 3.0f}, 2);
    Activate();
    holder = MakeHolder({0, 0, -3.0f});
    node = MakeInputNode("RRB", holder);
    // Searches raised with isNewInput false are left out, so the counter tells how many drops or
    // presets started a search.
    searchToken = sort::AlgoManager::NodePlacedAction.Add([this](bool isNewInput) {
      if (isNewInput) ++newInputSearches;
    });
    handler->SetCanHandleTrue();
  }
  void TearDown() override {
    // The action is static and the lambda captures this fixture, so it has to be removed before
    // the fixture is gone.
    sort::AlgoManager::NodePlacedAction.Remove(searchToken);
    ShelfSceneTest::TearDown();
  }

  Status StatusOf(const sort::Node* n) const { return n->Status()->nodeStatus; }

  // Presses on the node and drags it to a pixel over `frames` frames, still held.
  engine::ScriptedPointer PickAndDragTo(glm::vec2 to, int frames = 12) {
    engine::ScriptedPointer p;
    // Nothing moves here: the caller must call Play. The pointer is returned still pressed, so the
    // caller can add more DragTo steps or a Release to the same touch. The press pixel is taken
    // from where the node is now, so call this only when the node is back in place.
    p.PressAt(OverNode(node)).DragTo(to, frames);
    return p;
  }

  shelves::Shelf* open = nullptr;
  shelves::Shelf* locked = nullptr;
  shelves::Shelf* small = nullptr;
  engine::Transform* holder = nullptr;
  sort::Node* node = nullptr;
  int newInputSearches = 0;
  engine::EventToken searchToken = 0;
};

TEST_F(DragPinTest, ADroppedNodeIsPinnedOnTheFittingShelfAndTheSearchRuns) {
  engine::GameObject::Create("Haptics")->AddComponent<Quarn::Loft::Haptic::HapticManager>();
  // The record is cleared after the manager is made and before the first touch, so the two impacts
  // counted below belong to this drag alone.
  engine::Haptics::ClearRecord();
  int onDrag = 0, onPin = 0;
  node->OnDrag.Add([&] { ++onDrag; });
  node->OnPin.Add([&] { ++onPin; });
  engine::ScriptedPointer p = PickAndDragTo(OverShelf(open));
  p.Play();
  EXPECT_EQ(StatusOf(node), Status::Drag);
  EXPECT_EQ(onDrag, 1);
  EXPECT_TRUE(handler->IsHandling());
  EXPECT_EQ(MaterialOf(open), open->materialData->hover.get());
  EXPECT_NEAR(node->transform()->position().x, open->transform()->position().x - 0.5f, 1e-3f);

  p.Release();
  p.Play();
  EXPECT_FALSE(handler->IsHandling());
  EXPECT_EQ(StatusOf(node), Status::OnBoard);
  EXPECT_EQ(open->ShelfNode(), node);
  EXPECT_EQ(node->GetShelf(), open);
  EXPECT_EQ(node->transform()->parent(), open->PlaceTransform());
  EXPECT_LT(glm::distance(node->transform()->position(), open->PlaceTransform()->position()), 1e-4f);
  EXPECT_EQ(node->NodeSlotsCount(), 6);  // slots up to the shelf's capacity
  EXPECT_EQ(newInputSearches, 1);
  // A fatal check, because the next line reads element 0; the haptics count below guards its
  // indexing in the same way.
  ASSERT_EQ(sort::AllNodes::Instance()->allPlacedNodeList.size(), 1u);
  EXPECT_EQ(sort::AllNodes::Instance()->allPlacedNodeList[0].Get(), node);
  EXPECT_EQ(onPin, 1);
  EXPECT_EQ(MaterialOf(open), open->materialData->normal.get());
  // A medium impact when picked up and another when pinned.
  constexpr int kMediumImpact = static_cast<int>(Quarn::Loft::Haptic::HapticType::MediumImpact);
  ASSERT_EQ(engine::Haptics::PlayedCount(), 2);
  EXPECT_EQ(engine::Haptics::played()[0].preset, kMediumImpact);
  EXPECT_EQ(engine::Haptics::played()[1].preset, kMediumImpact);

  // On the board it is never picked up again.
  engine::ScriptedPointer again;
  again.PressAt(OverNode(node)).DragTo(OverShelf(small), 6).Release();
  again.Play();
  EXPECT_EQ(StatusOf(node), Status::OnBoard);
  EXPECT_EQ(node->transform()->parent(), open->PlaceTransform());
}

TEST_F(DragPinTest, HoverShowsWhetherTheShelfTakesTheNodeAndMovingOnRestoresTheLastOne) {
  // An occupied shelf between the others.
  shelves::Shelf* full = AddShelf({0.0f, 0, 7.0f}, 6);
  // Placed straight on the shelf without a drag. With a capacity of six this shelf would take the
  // three items, so only being occupied can make it refuse.
  full->NodePlaced(board->MakeNode("GG"));
  engine::ScriptedPointer p = PickAndDragTo(OverShelf(open));
  p.Play();
  EXPECT_EQ(MaterialOf(open), open->materialData->hover.get());

  struct Step {
    const char* name;
    shelves::Shelf* over;
    bool fits;
  };
  // The order matters: the finger starts on `open` and goes to locked, small, full and back to
  // `open`, so each step leaves a different shelf behind and also checks that one's return to
  // normal. The last step shows that a fitting shelf still lights up after three refusals.
  const Step steps[] = {{"locked", locked, false}, {"too small for three items", small, false},
                        {"occupied", full, false}, {"empty and large enough", open, true}};
  shelves::Shelf* previous = open;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    p.DragTo(OverShelf(s.over), 10);
    p.Play();
    EXPECT_EQ(MaterialOf(s.over), s.fits ? s.over->materialData->hover.get() : s.over->materialData->cantPlace.get());
    // Without this guard a table that named the same shelf twice in a row would expect it to be
    // lit and normal at once.
    if (previous != s.over) {
      EXPECT_EQ(MaterialOf(previous), previous->materialData->normal.get());
    }
    previous = s.over;
  }
  // Off every shelf, the last one goes back to normal.
  p.DragTo(Screen({0, 0, -6.0f}), 10);
  p.Play();
  for (shelves::Shelf* s : {open, locked, small, full}) EXPECT_EQ(MaterialOf(s), s->materialData->normal.get());
}

TEST_F(DragPinTest, ARefusedDropRestoresTheShelfAndReturnsTheNodeToItsHolder) {
  // The same node serves both passes. The second pick-up works only because the first refusal left
  // it Stationary on its holder.
  for (shelves::Shelf* refusing : {locked, small}) {
    SCOPED_TRACE(refusing->gameObject()->name);
    engine::ScriptedPointer p = PickAndDragTo(OverShelf(refusing));
    p.Play();
    // Proves that the finger really reached the refusing shelf; otherwise the drop could go home
    // merely for being over no shelf.
    ASSERT_EQ(MaterialOf(refusing), refusing->materialData->cantPlace.get());
    p.Release();
    p.Play();
    EXPECT_EQ(StatusOf(node), Status::Stationary);
    EXPECT_EQ(MaterialOf(refusing), refusing->materialData->normal.get());
    EXPECT_EQ(node->transform()->parent(), holder);
    EXPECT_LT(glm::length(node->transform()->localPosition()), 1e-5f);
    EXPECT_TRUE(refusing->IsEmpty());
  }
  // Neither refused drop counts as a placement, so no search was started.
  EXPECT_EQ(newInputSearches, 0);
  // A drop over no shelf at all also goes home, and the node can be picked up again.
  engine::ScriptedPointer p = PickAndDragTo(Screen({6.0f, 0, -6.0f}));
  p.Release();
  p.Play();
  EXPECT_EQ(StatusOf(node), Status::Stationary);
  EXPECT_EQ(node->transform()->parent(), holder);
  // A fresh touch replaces the finished one, and its press pixel is worked out again from the
  // node's place on the holder.
  p = PickAndDragTo(OverShelf(open));
  p.Release();
  p.Play();
  EXPECT_EQ(open->ShelfNode(), node);
}

TEST_F(DragPinTest, AFingerThatStaysNearTheRestPositionMovesNothing) {
  const glm::vec3 rest = node->transform()->position();
  const glm::vec2 press = OverNode(node);
  // The dead zone is a distance in world units while the pointer moves in pixels, so one unit is
  // measured on screen first. At 100 pixels per unit, for example, the 0.4 below would be a 40
  // pixel move.
  const float pixelsPerUnit = glm::distance(Screen({0, 0, 0}), Screen({1, 0, 0}));
  engine::ScriptedPointer p;
  p.PressAt(press).DragTo(press + glm::vec2(0.4f * pixelsPerUnit, 0.0f), 5);
  p.Play();
  // Picking up and moving are separate: the status is already Drag though the node has not left
  // its rest position.
  EXPECT_EQ(StatusOf(node), Status::Drag);
  EXPECT_LT(glm::distance(node->transform()->position(), rest), 1e-5f);
  // Past the dead zone it follows; back inside it stays where it was last put.
  p.DragTo(press + glm::vec2(2.0f * pixelsPerUnit, 0.0f), 5);
  p.Play();
  EXPECT_NEAR(node->transform()->position().x, rest.x + 2.0f, 1e-3f);
  // One frame on purpose. Spread over several frames, the way from 2.0 back to 0.2 would pass
  // through points still outside the dead zone, and the node would follow those before it stopped.
  p.DragTo(press + glm::vec2(0.2f * pixelsPerUnit, 0.0f), 1);
  p.Play();
  EXPECT_NEAR(node->transform()->position().x, rest.x + 2.0f, 1e-3f);
  // The finger is over no shelf here, so the release sends the node home from 2 units away.
  p.Release();
  p.Play();
  EXPECT_EQ(StatusOf(node), Status::Stationary);
  EXPECT_LT(glm::distance(node->transform()->position(), rest), 1e-5f);
}

// Kept apart from DragPinTest because that fixture's SetUp already makes the input with default
// arguments, and this test needs its own plane and offset.
class DragPlaneTest : public testsupport::ShelfSceneTest {};

TEST_F(DragPlaneTest, TheDraggedNodeRidesTheHandlersPlanePlusTheOffset) {
  // The plane lies at height 2. The x and z offsets differ, so mixing up the two axes would show
  // in the result.
  MakeInput({0.0f, 2.0f, 0.0f}, {0.25f, 0.0f, 0.75f});
  sort::Node* n = MakeInputNode("RB", MakeHolder({0, 0, -3.0f}));
  handler->SetCanHandleTrue();
  engine::ScriptedPointer p;
  p.PressAt(OverNode(n)).DragTo(Screen({3.0f, 0.0f, 1.0f}), 8);
  p.Play();
  // Straight down from the camera the finger's point on the plane is (3, 2, 1).
  const glm::vec3 at = n->transform()->position();
  // Finger point plus offset: 3 + 0.25 = 3.25 in x, 2 + 0 = 2 in y, 1 + 0.75 = 1.75 in z.
  EXPECT_NEAR(at.x, 3.25f, 1e-3f);
  EXPECT_NEAR(at.y, 2.0f, 1e-3f);
  EXPECT_NEAR(at.z, 1.75f, 1e-3f);
}

TEST_F(DragPinTest, AFingerThatLandsBesideANodeAndSlidesOntoItPicksItUp) {
  engine::ScriptedPointer p;
  // The finger lands five units to the right of the node and rests there for two frames. It is not
  // lifted before the slide, so the pick-up must come from a finger already down and not from the
  // press itself.
  p.PressAt(Screen({5.0f, 0, -3.0f})).Wait(2);
  p.Play();
  EXPECT_EQ(StatusOf(node), Status::Stationary);
  p.DragTo(OverNode(node), 8);
  p.Play();
  EXPECT_EQ(StatusOf(node), Status::Drag);
  EXPECT_TRUE(handler->IsHandling());
}

TEST_F(DragPinTest, InputOutsideARunningLevelOrOnANodeThatIsNotResting) {
  struct Case {
    const char* name;
    bool canHandle;
    Status status;
  };
  // Each case breaks one condition only: the first has a resting node but input off, the other two
  // have input on but a status other than Stationary.
  const Case cases[] = {{"before the level starts", false, Status::Stationary},
                        {"a parked node", true, Status::None},
                        {"a node already on the board", true, Status::OnBoard}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.canHandle ? handler->SetCanHandleTrue() : handler->SetCanHandleFalse();
    // Only the status changes. The node still hangs on its holder even when marked OnBoard, so the
    // refusal cannot come from its place in the scene.
    node->Status()->ChangeStatus(c.status);
    const glm::vec3 rest = node->transform()->position();
    engine::ScriptedPointer p = PickAndDragTo(OverShelf(open));
    p.Release();
    p.Play();
    EXPECT_EQ(StatusOf(node), c.status);
    EXPECT_FALSE(handler->IsHandling());
    EXPECT_LT(glm::distance(node->transform()->position(), rest), 1e-5f);
    EXPECT_TRUE(open->IsEmpty());
  }
}

TEST_F(DragPinTest, InputFollowsTheLevelsStartCompleteAndFail) {
  using Quarn::Loft::SceneManagement::LevelManager;
  struct Case {
    const char* name;
    void (*end)();
  };
  const Case cases[] = {{"complete", [] { LevelManager::InitLevelComplete(); }},
                        {"fail", [] { LevelManager::InitLevelFail(); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp and the previous pass must not decide the result: handling is forced off so that
    // StartLevel has to turn it on.
    handler->SetCanHandleFalse();
    LevelManager::StartLevel();
    EXPECT_TRUE(handler->CanHandle());
    c.end();
    EXPECT_FALSE(handler->CanHandle());
  }
  // A disabled handler hears none of them.
  handler->SetEnabled(false);
  // The last case left handling off, so a handler that still listened would turn it on here.
  LevelManager::StartLevel();
  EXPECT_FALSE(handler->CanHandle());
}

TEST_F(DragPinTest, ALevelThatEndsWhileANodeIsHeldLeavesItWhereItIs) {
  engine::ScriptedPointer p = PickAndDragTo(OverShelf(open));
  p.Play();
  ui->FailGame();
  // Read after the level has failed but with the finger still down, so any later movement would
  // come from the drag and release that follow.
  const glm::vec3 at = node->transform()->position();
  p.DragTo(OverShelf(small), 6).Release();
  p.Play();
  // Ending the level does not put a held node back: it keeps the Drag status, and the release
  // neither pins it nor sends it home.
  EXPECT_EQ(StatusOf(node), Status::Drag);
  EXPECT_LT(glm::distance(node->transform()->position(), at), 1e-5f);
  EXPECT_TRUE(open->IsEmpty());
}

TEST_F(DragPinTest, APresetNodeIsPinnedByItsShelfEventWhateverItsStatus) {
  sort::Node* preset = MakeInputNode("BBG", open->PlaceTransform(), Status::None);
  // No pointer is involved. Status None would stop a finger from picking this node up, but the
  // event pins it all the same and counts as new input for the search.
  preset->ShelfNodeCreateAction.Raise(open);
  EXPECT_EQ(StatusOf(preset), Status::OnBoard);
  EXPECT_EQ(open->ShelfNode(), preset);
  EXPECT_EQ(preset->NodeSlotsCount(), 6);
  EXPECT_EQ(newInputSearches, 1);
}

TEST_F(DragPinTest, APinWhoseFirstMoveEmptiesTheNodeEndsSafely) {
  // Four reds wait on `locked` (unlocked now); a single red dropped on a one-slot shelf next to it
  // can only go over, and the first pass moves it inside the pin, which empties and destroys it.
  locked->CheckCanUnlock(40.0f);
  // The unlock score is 40, so reporting exactly 40 opens the shelf.
  sort::Node* four = board->MakeNode("RRRR");
  locked->NodePlaced(four);
  // Four items in six slots leave two free, which is the room the single red needs to move over.
  ASSERT_EQ(four->NodeSlotsCount(), 6);
  shelves::Shelf* one = AddShelf({0.0f, 0, 9.0f}, 1);
  // The two shelves are linked by hand, in both directions.
  one->TryAddNeighbour(locked);
  locked->TryAddNeighbour(one);
  sort::Node* single = MakeInputNode("R", MakeHolder({4.0f, 0, -3.0f}));
  // The node is destroyed during Play, so the raw pointer must not be used after it. The Ref turns
  // false once its object is gone and can still be asked.
  const engine::Ref<sort::Node> singleRef(single);
  int pins = 0;
  single->OnPin.Add([&] { ++pins; });
  engine::ScriptedPointer p;
  p.PressAt(OverNode(single)).DragTo(OverShelf(one), 12).Release();
  p.Play();
  EXPECT_FALSE(singleRef);
  EXPECT_EQ(pins, 1);  // the pin is still announced
  // The four reds plus the one that moved over.
  EXPECT_EQ(four->ItemCount(), 5);
  EXPECT_FALSE(handler->IsHandling());
  EXPECT_TRUE(one->IsEmpty());
  // The five reds clear afterwards and the emptied node goes too; nothing is left dangling.
  engine::Ref<sort::Node> fourRef(four);
  // The reference is taken before this run because the node is destroyed during it.
  RunFor(3.0f);
  EXPECT_FALSE(fourRef);
}

}  // namespace
