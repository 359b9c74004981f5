// The node's life on a headless board, driven frame by frame on the virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "board/AlgoManager.h"
#include "board/AllNodes.h"
#include "board/Node.h"
#include "board/NodeAnimationManager.h"
#include "board/NodeHelper.h"
#include "board/NodeItemCreator.h"
#include "board/Shelf.h"
#include "common/ParticlePool.h"
#include "content/prefabs/BoardPrefabs.h"
#include "level/LevelAssets.h"
#include "shell/PlayerPrefKeys.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/SceneQuery.h"
#include "engine/core/Time.h"
#include "engine/render/Haptics.h"
#include "engine/render/ParticleSystem.h"
#include "support/BoardBuilder.h"
#include "support/Headless.h"
#include "support/LiveBoard.h"

namespace {

using namespace Main::Scripts::Sort;
using testsupport::LiveBoard;
using NodeStatusT = Main::Scripts::Input::NodeStatus::Status;

constexpr float kFrame = engine::Engine::kFixedStep;

// The board's events as the score, the shelves and the search would hear them.
struct Events {
  Events() {
    subs.Add(Node::DestroyAction, [this](glm::vec3 p, NodeItemType t, float c) {
      destroys.push_back({p, t, c, engine::Time::timeAsDouble()});
    });
    subs.Add(NodeAnimationManager::AnyNodeEnteredAnimationAction,
             [this] { entered.push_back(engine::Time::timeAsDouble()); });
    subs.Add(NodeAnimationManager::CheckUpdateAction, [this] { checks.push_back(engine::Time::timeAsDouble()); });
    subs.Add(AlgoManager::NodePlacedAction, [this](bool isNew) { (isNew ? newInputs : periodic) += 1; });
  }
  struct Destroy {
    glm::vec3 position;
    NodeItemType type;
    float count;
    double time;
  };
  std::vector<Destroy> destroys;
  std::vector<double> entered;
  std::vector<double> checks;
  int newInputs = 0;
  int periodic = 0;
  engine::Subscriptions subs;
};

// The active "Completed" (or "PutTheBook") effects.
std::vector<engine::ParticleSystem*> ActiveEffects(const std::string& tag) {
  std::vector<engine::ParticleSystem*> out;
  for (engine::ParticleSystem* p : engine::FindObjectsOfType<engine::ParticleSystem>()) {
    auto* cb = p->GetComponent<Utilities::ParticleCallBack>();
    if (cb && cb->particleTag == tag) out.push_back(p);
  }
  return out;
}

// Stands in for the pin handler, which starts the pin routine on itself.
struct Owner : engine::Component {};

bool Near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) { return glm::length(a - b) < eps; }

class NodeLifecycleTest : public testsupport::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    testsupport::ResetBoardStatics();
    engine::Haptics::ClearRecord();
  }
  void TearDown() override {
    board.reset();
    events.reset();
    HeadlessTest::TearDown();
    testsupport::ResetBoardStatics();
  }
  void Make(LiveBoard::Options options = {}) {
    board = std::make_unique<LiveBoard>(options);
    events = std::make_unique<Events>();
  }
  // Runs frames until `done` holds, at most `seconds`; true when it did.
  static bool RunUntil(const std::function<bool()>& done, float seconds) {
    const int frames = static_cast<int>(std::ceil(seconds / kFrame));
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      engine::Engine::Tick();
    }
    return done();
  }

  std::unique_ptr<LiveBoard> board;
  std::unique_ptr<Events> events;
};

TEST_F(NodeLifecycleTest, FiveRedsClearAfterThePathAndTheBlueIsSortedIntoSlotZero) {
  Make();
  Node* node = board->MakeNode("RRRRRB");
  const glm::vec3 middle = LiveBoard::Slot(node, 2)->transform()->position();
  std::vector<engine::Ref<NodeItem>> reds;
  for (int i = 0; i < 5; ++i) reds.emplace_back(LiveBoard::Item(node, i));
  NodeItem* blue = LiveBoard::Item(node, 5);

  // Alone on the board: the pass finds nothing; the empty path ends at once and the node checks.
  LiveBoard::Place(node, {});
  ASSERT_EQ(events->checks.size(), 1u);
  EXPECT_TRUE(NodeAnimationManager::IsTotalAnimationEnded);

  ASSERT_TRUE(RunUntil([&] { return !events->destroys.empty(); }, 3.0f));
  ASSERT_EQ(events->destroys.size(), 1u);
  const auto& d = events->destroys[0];
  EXPECT_EQ(d.type, NodeItemType::Red);
  EXPECT_FLOAT_EQ(d.count, 5.0f);
  EXPECT_TRUE(Near(d.position, middle)) << "the position of slots[count / 2]";
  // The check waited its 0.5 s and then a frame for the flag (the path had already ended).
  EXPECT_GE(d.time, 0.5);
  EXPECT_EQ(engine::Haptics::LastPreset(), 7) << "HapticType.RigidImpact";
  EXPECT_EQ(engine::Haptics::PlayedCount(), 1);

  // The reds are let go at once and shrink away; one effect in the table's red, 2 units up.
  EXPECT_EQ(LiveBoard::Contents(node), ".....B");
  const auto effects = ActiveEffects("Completed");
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0]->startColor, LevelAssets::ParticleColors()->red);
  EXPECT_TRUE(Near(effects[0]->transform()->position(), node->transform()->position() + glm::vec3(0, 2, 0)));
  engine::Engine::RunFor(0.25f);
  for (const auto& r : reds) {
    ASSERT_TRUE(r) << "the shrunken items stay under their slots until a sweep";
    EXPECT_NEAR(r->transform()->localScale().x, 0.0f, 1e-5f);
  }

  // 0.35 s after the clear the node sorts: the blue goes to slot 0 at once and glides there.
  engine::Engine::RunFor(0.35f - 0.25f + 2 * kFrame);
  EXPECT_EQ(LiveBoard::Contents(node), "B.....");
  EXPECT_EQ(blue->transform()->parent(), LiveBoard::Slot(node, 0)->transform());
  engine::Engine::RunFor(Node::NodeSortItemAnimationDuration);
  EXPECT_TRUE(Near(blue->transform()->localPosition(), glm::vec3(0.0f)));
  EXPECT_NEAR(blue->transform()->localScale().x, 1.0f, 1e-5f);
  EXPECT_FALSE(node->IsDestroyed());
}

TEST_F(NodeLifecycleTest, TwoColoursClearTogetherAsOneReportWithTheTotal) {
  Make();
  Node* node = board->MakeNode("RRRRRBBBBB");
  LiveBoard::Place(node, {});
  ASSERT_TRUE(RunUntil([&] { return !events->destroys.empty(); }, 3.0f));
  ASSERT_EQ(events->destroys.size(), 1u);
  EXPECT_EQ(events->destroys[0].type, NodeItemType::Red);
  EXPECT_FLOAT_EQ(events->destroys[0].count, 10.0f);
  const auto effects = ActiveEffects("Completed");
  ASSERT_EQ(effects.size(), 2u);
  std::vector<engine::Color> colours{effects[0]->startColor, effects[1]->startColor};
  const auto* table = LevelAssets::ParticleColors();
  EXPECT_TRUE((colours[0] == table->red && colours[1] == table->blue) ||
              (colours[0] == table->blue && colours[1] == table->red));
  EXPECT_EQ(engine::Haptics::PlayedCount(), 1);
}

TEST_F(NodeLifecycleTest, AClearVibratesThroughTheHapticManagerOnlyWhenVibrationIsOn) {
  Make();
  PlayerPrefKeys::SetVibrationState(false);
  Node* node = board->MakeNode("RRRRRB");
  LiveBoard::Place(node, {});
  ASSERT_TRUE(RunUntil([&] { return !events->destroys.empty(); }, 3.0f));
  EXPECT_EQ(engine::Haptics::PlayedCount(), 0);
}

TEST_F(NodeLifecycleTest, ANodeEmptiedByAClearIsDestroyedLaterAndStaysRegistered) {
  Make();
  Node* node = board->MakeNode("RRRRR");
  engine::Ref<Node> ref(node);
  LiveBoard::Place(node, {});
  ASSERT_TRUE(RunUntil([&] { return !events->destroys.empty(); }, 3.0f));
  const double clearTime = events->destroys[0].time;
  ASSERT_EQ(events->entered.size(), 1u) << "the clear holds off the fail check";

  // 0.35 s after the clear the empty node raises the event again and starts its destroy routine.
  ASSERT_TRUE(RunUntil([&] { return events->entered.size() == 2; }, 1.0f));
  const double destroyStart = events->entered[1];
  EXPECT_NEAR(destroyStart - clearTime, 0.35, kFrame + 1e-6);
  ASSERT_TRUE(ref);

  // 0.35 s later the object is gone; the registry still lists it (as a destroyed node).
  engine::Engine::RunFor(0.35f - kFrame);
  EXPECT_TRUE(ref) << "not before 0.35 s";
  ASSERT_TRUE(RunUntil([&] { return !ref; }, 2 * kFrame));
  EXPECT_NEAR(engine::Time::timeAsDouble() - destroyStart, 0.35, kFrame + 1e-6);
  ASSERT_EQ(board->registry->allPlacedNodeList.size(), 1u);
  EXPECT_FALSE(board->registry->allPlacedNodeList[0]);
  EXPECT_EQ(engine::FindObjectsOfType<NodeItem>(true).size(), 0u) << "the items went with the node";

  // The search and the sweep pass over the destroyed entry.
  engine::Engine::RunFor(2.0f);
  EXPECT_GE(events->periodic, 1);
}

TEST_F(NodeLifecycleTest, ANodeEmptiedByAMoveIsUnregisteredAndDestroyedAtOnce) {
  Make();
  Node* target = board->MakeNode("RRRR.", {0, 0, 0});
  LiveBoard::Place(target, {});
  // A full one-slot node next to it: its red goes over in the first move, inside the placement.
  Node* source = board->MakeNode("R", {2, 0, 0});
  engine::Ref<Node> sourceRef(source);
  NodeItem* moving = LiveBoard::Item(source, 0);
  LiveBoard::Place(source, {target});

  EXPECT_FALSE(sourceRef) << "destroyed within the placement";
  ASSERT_EQ(board->registry->allPlacedNodeList.size(), 1u);
  EXPECT_TRUE(board->registry->allPlacedNodeList[0].Is(target));
  EXPECT_EQ(LiveBoard::Contents(target), "RRRRR");
  ASSERT_FALSE(moving->IsDestroyed()) << "the moving item was re-parented before its node went";
  EXPECT_EQ(moving->transform()->parent(), LiveBoard::Slot(target, 4)->transform());
}

TEST_F(NodeLifecycleTest, RegisteringTheSameNodeTwiceSearchesOnce) {
  Make();
  Node* node = board->MakeNode("RB...");
  AllNodes::AddPlacedNodeAction.Raise(node);
  AllNodes::AddPlacedNodeAction.Raise(node);
  EXPECT_EQ(events->newInputs, 1);
  EXPECT_EQ(board->registry->allPlacedNodeList.size(), 1u);
  AllNodes::RemovePlacedNodeAction.Raise(node);
  EXPECT_TRUE(board->registry->allPlacedNodeList.empty());
  AllNodes::RemovePlacedNodeAction.Raise(node);  // not listed: nothing
  EXPECT_TRUE(board->registry->allPlacedNodeList.empty());
}

TEST_F(NodeLifecycleTest, WithAnEmptyRegistryThePeriodicRoutineRaisesNothing) {
  Make();
  NodeAnimationManager::IsTotalAnimationEnded = true;
  engine::Engine::RunFor(3.0f);
  EXPECT_EQ(events->periodic, 0);
  EXPECT_EQ(events->newInputs, 0);
}

TEST_F(NodeLifecycleTest, ThePeriodicRoutineSearchesEverySecondWhileTheBoardRests) {
  Make({.registry = true, .search = false, .animation = false, .particles = false});
  Node* node = board->MakeNode("RB...");
  AllNodes::AddPlacedNodeAction.Raise(node);
  // No path played yet: the flag is false and the routine only looks at it every half second.
  engine::Engine::RunFor(2.0f);
  EXPECT_EQ(events->periodic, 0);

  NodeAnimationManager::IsTotalAnimationEnded = true;
  AlgoManager::CurrentLoopCount = 123;
  std::vector<double> times;
  engine::Subscriptions subs;
  subs.Add(AlgoManager::NodePlacedAction, [&](bool) { times.push_back(engine::Time::timeAsDouble()); });
  engine::Engine::RunFor(3.0f + kFrame);
  ASSERT_EQ(times.size(), 3u);
  EXPECT_NEAR(times[1] - times[0], 1.0, 1e-6);
  EXPECT_NEAR(times[2] - times[1], 1.0, 1e-6);
  EXPECT_EQ(AlgoManager::CurrentLoopCount, 0) << "set back right after the raise";
}

TEST_F(NodeLifecycleTest, ASortWithEveryItemInPlaceTakesNoFrame) {
  Make({.registry = false, .search = false, .animation = false, .particles = false});
  Node* node = board->MakeNode("BBR..");
  const engine::Coroutine sort = node->StartSortItemsAction();
  EXPECT_FALSE(sort.IsRunning());
  EXPECT_EQ(LiveBoard::Contents(node), "BBR..");
}

TEST_F(NodeLifecycleTest, ASortPacksTheLargestColourFirstAtOnceAndGlidesOneItemPerFrame) {
  Make({.registry = false, .search = false, .animation = false, .particles = false});
  Node* node = board->MakeNode("R.BB.");
  NodeItem* red = LiveBoard::Item(node, 0);
  NodeItem* lastBlue = LiveBoard::Item(node, 3);
  const engine::Coroutine sort = node->StartSortItemsAction();
  // The model is sorted at once: no book is ever without a slot while the glides start.
  EXPECT_EQ(LiveBoard::Contents(node), "BBR..");
  EXPECT_TRUE(board->Disagreements(true).empty());
  EXPECT_TRUE(sort.IsRunning());
  // Every item has to move (the blues left, the red right); one glide starts per frame.
  engine::Engine::Tick();
  EXPECT_TRUE(sort.IsRunning());
  EXPECT_EQ(lastBlue->transform()->parent(), LiveBoard::Slot(node, 1)->transform());
  EXPECT_FALSE(Near(lastBlue->transform()->localPosition(), glm::vec3(0.0f))) << "its glide has just begun";
  engine::Engine::Tick();
  EXPECT_TRUE(sort.IsRunning());
  EXPECT_GT(red->transform()->localScale().x, 1.0f) << "the red's glide and pop have started";
  engine::Engine::Tick();
  EXPECT_FALSE(sort.IsRunning());
  EXPECT_EQ(red->transform()->parent(), LiveBoard::Slot(node, 2)->transform());
  // The glide (0.4 s, out-back) and the pop from 1.15 (0.4 s, in-back).
  engine::Engine::RunFor(0.4f);
  EXPECT_TRUE(Near(red->transform()->localPosition(), glm::vec3(0.0f)));
  EXPECT_NEAR(red->transform()->localScale().x, 1.0f, 1e-5f);
}

TEST_F(NodeLifecycleTest, ANewSortThatStopsARunningOneLosesNoItem) {
  Make({.registry = false, .search = false, .animation = false, .particles = false});
  Node* node = board->MakeNode("R.BB.");
  const engine::Coroutine first = node->StartSortItemsAction();
  ASSERT_TRUE(first.IsRunning());
  const engine::Coroutine second = node->StartSortItemsAction();
  EXPECT_FALSE(first.IsRunning());
  engine::Engine::RunFrames(4);
  EXPECT_FALSE(second.IsRunning());
  EXPECT_EQ(LiveBoard::Contents(node), "BBR..");
  // Nothing became a stray: a sweep now destroys nothing.
  EXPECT_TRUE(board->Disagreements(true).empty());
  node->CheckNotMineItems();
  engine::Engine::Tick();
  EXPECT_EQ(LiveBoard::Contents(node), "BBR..");
  EXPECT_EQ(engine::FindObjectsOfType<NodeItem>().size(), 3u);
  engine::Engine::RunFor(0.5f);
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(Near(LiveBoard::Item(node, static_cast<std::size_t>(i))->transform()->localPosition(), glm::vec3(0.0f)));
}

TEST_F(NodeLifecycleTest, TheSweepDuringASortDestroysNoItem) {
  Make({.search = false, .animation = false, .particles = false});
  // Twelve books, none in its sorted place: the sort glides them in over twelve frames.
  Node* node = board->MakeNode("..R.B.G.Y.P.O.R.B.G.Y.P.O");
  LiveBoard::Place(node, {});
  ASSERT_EQ(node->ItemCount(), 12);
  const engine::Coroutine sort = node->StartSortItemsAction();
  for (int frame = 0; frame < 14; ++frame) {
    node->CheckNotMineItems();  // the registry's sweep, as often as it could ever come
    engine::Engine::Tick();
    ASSERT_EQ(node->ItemCount(), 12) << "frame " << frame;
  }
  EXPECT_FALSE(sort.IsRunning());
  EXPECT_EQ(engine::FindObjectsOfType<NodeItem>().size(), 12u);
  EXPECT_TRUE(board->Disagreements(true).empty());
}

TEST_F(NodeLifecycleTest, TheSweepDestroysItemsThatTheirSlotDoesNotReference) {
  Make({.registry = false, .search = false, .animation = false, .particles = false});
  Node* node = board->MakeNode("RB.");
  NodeItem* mine = LiveBoard::Item(node, 0);
  NodeItem* stray = LiveBoard::MakeItem(NodeItemType::Green);
  stray->transform()->SetParent(LiveBoard::Slot(node, 0)->transform(), false);
  NodeItem* loose = LiveBoard::MakeItem(NodeItemType::Yellow);
  loose->transform()->SetParent(LiveBoard::Slot(node, 2)->transform(), false);
  engine::Ref<NodeItem> exploded(LiveBoard::Item(node, 1));
  LiveBoard::Slot(node, 1)->DestroyItem();  // let go of at once, shrinks, stays under the slot
  EXPECT_EQ(LiveBoard::Contents(node), "R..");
  ASSERT_TRUE(exploded);
  EXPECT_EQ(exploded->transform()->parent(), LiveBoard::Slot(node, 1)->transform());
  engine::Engine::RunFor(0.25f);
  EXPECT_NEAR(exploded->transform()->localScale().x, 0.0f, 1e-5f);
  EXPECT_EQ(board->Disagreements(true).size(), 3u);
  node->CheckNotMineItems();
  EXPECT_FALSE(mine->IsDestroyed());
  EXPECT_TRUE(stray->IsDestroyed());
  EXPECT_TRUE(loose->IsDestroyed());
  EXPECT_FALSE(exploded);
  EXPECT_TRUE(board->Disagreements(true).empty());
}

TEST_F(NodeLifecycleTest, DestroyNodeImmediatelyLeavesANodeWithItems) {
  Make();
  Node* node = board->MakeNode("R..");
  AllNodes::AddPlacedNodeAction.Raise(node);
  node->DestroyNodeImmediately();
  EXPECT_FALSE(node->IsDestroyed());
  EXPECT_EQ(board->registry->allPlacedNodeList.size(), 1u);
  LiveBoard::Slot(node, 0)->RemoveItem();
  node->DestroyNodeImmediately();
  EXPECT_TRUE(node->IsDestroyed());
  EXPECT_TRUE(board->registry->allPlacedNodeList.empty());
}

TEST_F(NodeLifecycleTest, InitializePutsItemIIntoSlotIAndPopsThemIn) {
  Make({.registry = false, .search = false, .animation = false, .particles = false});
  engine::GameObject* go = engine::Prefabs::Instantiate(content::kNodePrefab);
  go->transform()->SetPosition({3, 0, 1});
  auto* node = go->GetComponent<Node>();
  std::vector<NodeSlot*> slots;
  for (int i = 0; i < 3; ++i) {
    auto* s = engine::Prefabs::Instantiate(content::kNodeSlotPrefab, go->transform())->GetComponent<NodeSlot>();
    s->transform()->SetLocalPosition({0.25f * i, 0, 0});
    s->Initialize(node);
    slots.push_back(s);
  }
  std::vector<NodeItem*> items{LiveBoard::MakeItem(NodeItemType::Blue), LiveBoard::MakeItem(NodeItemType::Blue),
                               LiveBoard::MakeItem(NodeItemType::Red)};
  items[0]->transform()->SetPosition({9, 9, 9});
  int initDone = 0;
  engine::Subscriptions subs;
  subs.Add(node->InitDone, [&] { ++initDone; });
  node->Initialize(slots, items);
  EXPECT_EQ(initDone, 1);
  EXPECT_EQ(node->NodeSlotsCount(), 3);
  EXPECT_EQ(LiveBoard::Contents(node), "BBR");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(items[i]->transform()->parent(), slots[i]->transform());
    EXPECT_TRUE(Near(items[i]->transform()->localPosition(), glm::vec3(0.0f)));
    EXPECT_EQ(items[i]->transform()->localScale(), glm::vec3(0.0f)) << "the creation tween starts from zero";
  }
  engine::Engine::RunFor(0.25f);
  for (NodeItem* item : items) EXPECT_NEAR(item->transform()->localScale().x, 1.0f, 1e-5f);

  // Widening appends the given slots in order.
  auto* extra = engine::Prefabs::Instantiate(content::kNodeSlotPrefab, go->transform())->GetComponent<NodeSlot>();
  node->AdjustAdditionalSlots({extra});
  EXPECT_EQ(node->NodeSlotsCount(), 4);
  EXPECT_EQ(node->nodeSlots[3].Get(), extra);
}

TEST_F(NodeLifecycleTest, NodePlacedOnAShelfRaisesItsEventsInOrder) {
  Make();
  // Two shelves that are each other's neighbours; the first already holds a node.
  auto* shelfA = engine::GameObject::Create("ShelfA")->AddComponent<Shelf::Shelf>();
  auto* shelfB = engine::GameObject::Create("ShelfB")->AddComponent<Shelf::Shelf>();
  shelfB->transform()->SetPosition({2, 0, 0});
  shelfA->capacity = 5;
  shelfB->capacity = 6;
  shelfA->TryAddNeighbour(shelfB);
  shelfB->TryAddNeighbour(shelfA);
  Node* first = board->MakeNode("BB...");
  shelfA->NodePlaced(first);
  ASSERT_EQ(board->registry->allPlacedNodeList.size(), 1u);
  EXPECT_TRUE(first->neighbourNodeList.empty());

  Node* node = board->MakeNode("RR");
  std::vector<std::string> order;
  engine::Subscriptions subs;
  const auto firstKnows = [&] { return " first knows " + std::to_string(first->neighbourNodeList.size()); };
  subs.Add(node->Placed, [&] { order.push_back("Placed"); });
  subs.Add(Node::CreateAdditionalNodeSlotAction, [&](Node* n) {
    order.push_back("CreateAdditionalNodeSlot " + std::to_string(n->ShelfCapacity() - n->NodeSlotsCount()));
    // The node supply's part: new slots up to the capacity.
    std::vector<NodeSlot*> more;
    for (int i = n->NodeSlotsCount(); i < n->ShelfCapacity(); ++i) {
      auto* s = engine::Prefabs::Instantiate(content::kNodeSlotPrefab, n->transform())->GetComponent<NodeSlot>();
      s->transform()->SetLocalPosition({0.25f * static_cast<float>(i), 0, 0});
      s->Initialize(n);
      more.push_back(s);
    }
    n->AdjustAdditionalSlots(more);
  });
  subs.Add(AllNodes::AddPlacedNodeAction, [&](Node*) { order.push_back("AddPlacedNode"); });
  subs.Add(AlgoManager::FoundPath, [&](std::shared_ptr<Path>) { order.push_back("FoundPath" + firstKnows()); });
  subs.Add(Node::NodePlacedAction, [&] { order.push_back("NodePlaced" + firstKnows()); });
  shelfB->NodePlaced(node);
  EXPECT_EQ(node->GetShelf(), shelfB);
  EXPECT_EQ(node->NodeSlotsCount(), 6);
  ASSERT_EQ(node->neighbourNodeList.size(), 1u);
  EXPECT_EQ(node->neighbourNodeList[0].Get(), first);
  // The registry heard the node before this test's handler did, and ran the pass inside it. The
  // pass found nothing (no colour in common), so its empty path ended at once and every node's check
  // routine looked its neighbours up first thing: the other node knows the new one already when the
  // test hears FoundPath (after the move animation did).
  const std::vector<std::string> expected{"Placed", "CreateAdditionalNodeSlot 4", "FoundPath first knows 1",
                                          "AddPlacedNode", "NodePlaced first knows 1"};
  EXPECT_EQ(order, expected);
  ASSERT_EQ(first->neighbourNodeList.size(), 1u);
  EXPECT_EQ(first->neighbourNodeList[0].Get(), node);
  EXPECT_EQ(board->registry->allPlacedNodeList.size(), 2u);
}

TEST_F(NodeLifecycleTest, GetNeighboursNeedsTheBoardAndAShelf) {
  Make({.registry = false, .search = false, .animation = false, .particles = false});
  Node* a = board->MakeNode("R");
  Node* b = board->MakeNode("B");
  a->SetNeighbourList(std::vector<Node*>{b});
  a->GetNeighbours();  // no shelf: the list stays
  ASSERT_EQ(a->neighbourNodeList.size(), 1u);
  auto* shelf = engine::GameObject::Create("Shelf")->AddComponent<Shelf::Shelf>();
  shelf->capacity = 1;
  a->Status()->ChangeStatus(NodeStatusT::Drag);
  a->NodePlaced(shelf);  // not on the board: the neighbours are not looked up
  EXPECT_EQ(a->neighbourNodeList.size(), 1u);
  a->Status()->ChangeStatus(NodeStatusT::OnBoard);
  a->GetNeighbours();
  EXPECT_TRUE(a->neighbourNodeList.empty()) << "the shelf has no occupied neighbour";
}

TEST_F(NodeLifecycleTest, PlaceParticleAboveTheMiddleItem) {
  Make({.registry = false, .search = false, .animation = false, .particles = true});
  Node* node = board->MakeNode(".RBG.");
  node->PlaceParticle();
  const auto effects = ActiveEffects("PutTheBook");
  ASSERT_EQ(effects.size(), 1u);
  // ItemCount 3 -> item 1 of the list, the blue in slot 2.
  EXPECT_TRUE(Near(effects[0]->transform()->position(),
                   LiveBoard::Slot(node, 2)->transform()->position() + glm::vec3(0, 1, 0)));
  EXPECT_TRUE(effects[0]->isPlaying());
}

TEST_F(NodeLifecycleTest, GetSpritePosIsTheMiddleSlotOfTheList) {
  Make({.registry = false, .search = false, .animation = false, .particles = false});
  Node* node = board->MakeNode("RRRR");
  const std::vector<NodeSlot*> slots{LiveBoard::Slot(node, 0), LiveBoard::Slot(node, 1), LiveBoard::Slot(node, 2),
                                     LiveBoard::Slot(node, 3)};
  EXPECT_TRUE(Near(node->GetSpritePos(slots), slots[2]->transform()->position()));
  EXPECT_TRUE(Near(node->GetSpritePos({slots[0], slots[1], slots[3]}), slots[1]->transform()->position()));
}

TEST_F(NodeLifecycleTest, PinItemAnimationPopsEachItemInTurn) {
  Make({.registry = false, .search = false, .animation = false, .particles = false});
  Node* node = board->MakeNode("RB.G");
  auto* owner = engine::GameObject::Create("PinHandler")->AddComponent<Owner>();
  owner->StartCoroutine(node->PinItemAnimation());
  const auto scale = [&](int slot) { return LiveBoard::Item(node, slot)->transform()->localScale().x; };
  EXPECT_FLOAT_EQ(scale(0), 1.15f);
  EXPECT_FLOAT_EQ(scale(1), 1.0f);
  // 0.075 s apart: the next frame at or after it.
  const int gap = static_cast<int>(std::ceil(0.075f / kFrame - 1e-4f));
  engine::Engine::RunFrames(gap - 1);
  EXPECT_FLOAT_EQ(scale(1), 1.0f);
  engine::Engine::Tick();
  EXPECT_FLOAT_EQ(scale(1), 1.15f);
  engine::Engine::RunFrames(gap);
  EXPECT_FLOAT_EQ(scale(3), 1.15f);
  engine::Engine::RunFor(0.15f);
  EXPECT_NEAR(scale(3), 1.0f, 1e-5f);
}

TEST_F(NodeLifecycleTest, LocalRotateZeroTurnsTheNodeBackInATenthOfASecond) {
  Make({.registry = false, .search = false, .animation = false, .particles = false});
  Node* node = board->MakeNode("R");
  node->transform()->SetLocalEulerAngles({0, 270, 0});
  node->LocalRotateZero();
  engine::Engine::RunFrames(3);
  // The shortest way: from 270 towards 360, not back through 180.
  const float y = node->transform()->localEulerAngles().y;
  EXPECT_GT(y, 270.0f);
  engine::Engine::RunFor(0.1f);
  const glm::quat q = node->transform()->localRotation();
  EXPECT_NEAR(std::fabs(q.w), 1.0f, 1e-5f);
}

TEST_F(NodeLifecycleTest, SortedItemsGroupsByColourLargestFirst) {
  Make({.registry = false, .search = false, .animation = false, .particles = false});
  Node* node = board->MakeNode("BRGRGB.R");
  const std::vector<NodeItem*> sorted = NodeItemCreator::SortedItems(node->GetAllItem());
  std::string letters;
  for (NodeItem* i : sorted) letters += testsupport::ColourLetter(i->nodeItemType);
  // R has three; B and G two each, in order of first appearance.
  EXPECT_EQ(letters, "RRRBBGG");
  // Within a group, slot order.
  EXPECT_EQ(sorted[0], LiveBoard::Item(node, 1));
  EXPECT_EQ(sorted[2], LiveBoard::Item(node, 7));
  EXPECT_TRUE(NodeItemCreator::SortedItems({}).empty());
  // Into a kept list: the same order, whatever the list held before.
  std::vector<NodeItem*> kept(9, nullptr);
  NodeItemCreator::SortItemsInto(node->GetAllItem(), kept);
  EXPECT_EQ(kept, sorted);
  NodeItemCreator::SortItemsInto({}, kept);
  EXPECT_TRUE(kept.empty());
}

TEST_F(NodeLifecycleTest, ParticleColourTableAnswersWhiteForNone) {
  ParticleColorDataSo table;
  table.red = {1, 0, 0, 1};
  table.orange = {1, 0.5f, 0, 1};
  EXPECT_EQ(table.GetColor(NodeItemType::Red), table.red);
  EXPECT_EQ(table.GetColor(NodeItemType::Orange), table.orange);
  EXPECT_EQ(table.GetColor(NodeItemType::None), engine::Colors::white);
  EXPECT_EQ(table.GetColor(static_cast<NodeItemType>(42)), engine::Colors::white);
}

}  // namespace
