#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

#include "board/Node.h"
#include "board/Shelf.h"
#include "board/ShelfManager.h"
#include "board/InputHandler.h"
#include "board/NodeStatus.h"
#include "board/lab/Lab.h"
#include "content/ui/DebugPanel.h"
#include "engine/core/Application.h"
#include "engine/core/ScriptedPointer.h"
#include "engine/render/Camera.h"
#include "shell/SettingsUI.h"
#include "shell/UIManager.h"
#include "content/scenes/GameScene.h"
#include "content/prefabs/ShelfPrefab.h"
#include "content/prefabs/TutorialPrefab.h"
#include "content/prefabs/BoardPrefabs.h"
#include "engine/render/Renderer.h"
#include "board/NodeSlot.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneQuery.h"
#include "level/BookHolder.h"
#include "level/BookHolderHandler.h"
#include "level/GoalBar.h"
#include "engine/ui/Image.h"
#include "support/BoardBuilder.h"
#include "support/Headless.h"

namespace {
namespace sort = Main::Scripts::Sort;

class GameSceneTest : public testsupport::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    testsupport::ResetBoardStatics();
    content::RegisterGameScenes();
  }
  void TearDown() override {
    HeadlessTest::TearDown();
    testsupport::ResetBoardStatics();
    engine::SceneManager::ClearRegisteredScenes();
  }
};

TEST_F(GameSceneTest, ALevelBuildsItsBoardHoldersAndPresetNodes) {
  engine::SceneManager::LoadSceneNow(content::GameSceneName("Cross"));
  RunFor(1.0f);
  auto* manager = engine::FindObjectOfType<sort::Shelf::ShelfManager>();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->Shelves().size(), 8u);
  // The shelves in the middle of the cross touch four others.
  int most = 0;
  for (auto& s : manager->Shelves()) most = std::max(most, static_cast<int>(s->NeighbourShelves().size()));
  EXPECT_EQ(most, 4);
  auto* holders = sort::BookHolder::BookHolderHandler::Instance();
  ASSERT_NE(holders, nullptr);
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(holders->GetBookHolder(i), nullptr);
    EXPECT_FALSE(holders->GetBookHolder(i)->IsEmpty()) << "holder " << i;
  }
  int presetNodes = 0;
  for (auto& s : manager->Shelves()) presetNodes += s->IsEmpty() ? 0 : 1;
  EXPECT_EQ(presetNodes, 1);
}

// A level at its start with board input on, its first waiting node and a free shelf it fits on.
struct DragSetup {
  sort::Node* node = nullptr;
  sort::Shelf::Shelf* target = nullptr;
};

DragSetup StartCross(const std::function<void(float)>& runFor) {
  engine::SceneManager::LoadSceneNow(content::GameSceneName("Cross"));
  runFor(1.0f);
  if (auto* input = Main::Scripts::Input::InputHandler::Instance()) input->SetCanHandleTrue();
  DragSetup d;
  d.node = sort::BookHolder::BookHolderHandler::Instance()->GetBookHolder(0)->GetNode();
  if (auto* manager = engine::FindObjectOfType<sort::Shelf::ShelfManager>())
    for (auto& s : manager->Shelves())
      if (!d.target && d.node && s->CanNodePlace(d.node)) d.target = s.Get();
  return d;
}

// The pointer from the node to the shelf; `between` runs with the node carried over the shelf,
// before the release.
void DragOnto(const DragSetup& d, const std::function<void()>& between = {}) {
  engine::Camera* cam = engine::Camera::main();
  glm::vec3 onPlane = d.target->transform()->position();
  onPlane.y = 0.0f;
  engine::ScriptedPointer carry;
  carry.PressAt(cam->WorldToScreenPoint(d.node->transform()->position() + glm::vec3(0.5f, 0.3f, 0.0f)))
      .DragTo(cam->WorldToScreenPoint(onPlane), 18)
      .Wait(2);
  carry.Play();
  if (between) between();
  engine::ScriptedPointer drop;
  drop.Release().Wait(2);
  drop.Play();
}

// Every layer that covers the board holds play: no node is taken or dropped under it, and the
// same drag places the node once it is gone.
TEST_F(GameSceneTest, NoNodeIsTakenOrDroppedUnderALayerThatHoldsPlay) {
  struct Case {
    const char* layer;
    std::function<void()> open, close;
  };
  auto settings = [] { return Quarn::Loft::UI::UIManager::Instance()->SettingsUI(); };
  const Case cases[] = {
      {"settings panel", [&] { settings()->HandleSettingsButtonClick(); }, [&] { settings()->HandleCloseButtonClick(); }},
      {"paused screen", [] { engine::Application::SetFocus(false); }, [] { engine::Application::SetFocus(true); }},
      {"debug panel", [] { content::ui::EnsureDebugPanel()->Open(); }, [] { content::ui::DebugPanel::Instance()->Close(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layer);
    DragSetup d = StartCross([](float s) { RunFor(s); });
    ASSERT_TRUE(d.node && d.target);
    c.open();
    DragOnto(d);
    EXPECT_TRUE(d.target->IsEmpty()) << "the board takes no input under the layer";
    EXPECT_EQ(d.node->Status()->nodeStatus, Main::Scripts::Input::NodeStatus::Status::Stationary);
    c.close();
    DragOnto(d);
    EXPECT_EQ(d.target->ShelfNode(), d.node) << "the same drag places the node once the layer is gone";
  }
}

// A layer that comes while a node is carried (the window loses focus, the QA panel opens): the
// node waits, and a release under the layer sends it home instead of dropping it.
TEST_F(GameSceneTest, ANodeLetGoUnderALayerThatCameMidDragGoesBackToItsHolder) {
  struct Case {
    const char* layer;
    std::function<void()> open, close;
  };
  const Case cases[] = {
      {"paused screen", [] { engine::Application::SetFocus(false); }, [] { engine::Application::SetFocus(true); }},
      {"debug panel", [] { content::ui::EnsureDebugPanel()->Open(); }, [] { content::ui::DebugPanel::Instance()->Close(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layer);
    DragSetup d = StartCross([](float s) { RunFor(s); });
    ASSERT_TRUE(d.node && d.target);
    engine::Transform* holderPlace = d.node->transform()->parent();
    DragOnto(d, [&] {
      ASSERT_EQ(d.node->Status()->nodeStatus, Main::Scripts::Input::NodeStatus::Status::Drag);
      c.open();
    });
    EXPECT_TRUE(d.target->IsEmpty());
    EXPECT_EQ(d.node->Status()->nodeStatus, Main::Scripts::Input::NodeStatus::Status::Stationary);
    EXPECT_EQ(d.node->transform()->parent(), holderPlace) << "back in its holder";
    c.close();
    DragOnto(d);
    EXPECT_EQ(d.target->ShelfNode(), d.node);
  }
}

}  // namespace

namespace {
// The goal bar's marker rides the fill from end to end, inside the bar, and never over the score.
TEST_F(GameSceneTest, TheGoalMarkerFollowsTheFillInsideTheBarAndBesideTheScore) {
  engine::SceneManager::LoadSceneNow(content::GameSceneName("Grid"));
  RunFrames(3);
  auto* bar = engine::FindObjectOfType<sort::Goal::GoalBar>();
  ASSERT_NE(bar, nullptr);
  auto* fill = bar->fillImage.Get();
  auto* marker = bar->target.Get();
  auto* text = bar->goalText.Get();
  ASSERT_TRUE(fill && marker && text);
  const auto barRect = bar->GetComponent<engine::ui::Image>()->ScreenRect();
  const auto fillRect = fill->ScreenRect();
  for (float amount : {0.0f, 0.1f, 0.5f, 0.9f, 1.0f}) {
    SCOPED_TRACE(amount);
    fill->SetFillAmount(amount);
    RunFrames(1);
    const auto m = marker->WorldRect();
    const auto t = text->ScreenRect();
    const float edge = fillRect.x + fillRect.width * amount;
    EXPECT_NEAR(m.center().x, edge, m.width * 0.5f + 1.0f) << "the marker stands at the fill's end";
    EXPECT_GE(m.x, barRect.x - 0.5f);
    EXPECT_LE(m.x + m.width, barRect.x + barRect.width + 0.5f) << "inside the bar, also when full";
    EXPECT_TRUE(m.x + m.width <= t.x || m.x >= t.x + t.width) << "never over the score";
  }
}
}  // namespace

namespace {
// Every shelf shows its capacity as marks on the board, one under each place a node's slot takes.
TEST_F(GameSceneTest, EveryShelfShowsItsCapacityAsMarksUnderItsSlots) {
  for (const std::string& board : content::BoardNames()) {
    SCOPED_TRACE(board);
    engine::SceneManager::LoadSceneNow(content::GameSceneName(board));
    RunFor(1.0f);
    auto* manager = engine::FindObjectOfType<sort::Shelf::ShelfManager>();
    ASSERT_NE(manager, nullptr);
    for (auto& shelf : manager->Shelves()) {
      auto* marks = shelf->transform()->Find(content::kSlotMarksName);
      ASSERT_NE(marks, nullptr);
      ASSERT_EQ(static_cast<int>(marks->childCount()), shelf->capacity) << shelf->gameObject()->name;
      // On a shelf with a node, each of its slots stands on a mark.
      if (sort::Node* node = shelf->ShelfNode()) {
        ASSERT_EQ(node->NodeSlotsCount(), shelf->capacity);
        for (int i = 0; i < node->NodeSlotsCount(); ++i) {
          const glm::vec3 slot = node->nodeSlots[static_cast<std::size_t>(i)]->transform()->position();
          const glm::vec3 mark = marks->GetChild(i)->position();
          EXPECT_NEAR(slot.x, mark.x, 1e-3f);
          EXPECT_NEAR(slot.z, mark.z, 1e-3f);
        }
      }
    }
  }
}
}  // namespace

namespace {
// The carried node is drawn over the books, padlocks and their labels; let go on a locked shelf,
// it travels back to its holder from there rather than jumping, and comes to rest at home.
TEST_F(GameSceneTest, ACarriedNodeIsDrawnOnTopAndARefusedOneTravelsHome) {
  DragSetup d = StartCross([](float s) { RunFor(s); });
  ASSERT_TRUE(d.node);
  auto* manager = engine::FindObjectOfType<sort::Shelf::ShelfManager>();
  d.target = nullptr;
  for (auto& s : manager->Shelves())
    if (!d.target && s->isLocked) d.target = s.Get();
  ASSERT_NE(d.target, nullptr) << "the board has a locked shelf";
  auto layers = [&] {
    std::set<int> seen;
    for (auto* r : d.node->GetComponentsInChildren<engine::Renderer>(true)) seen.insert(r->sortingOrder);
    return seen;
  };
  engine::Transform* holderPlace = d.node->transform()->parent();
  std::vector<float> distances;
  DragOnto(d, [&] { EXPECT_EQ(layers(), std::set<int>{content::kCarriedLayer}) << "over the padlocks' layer"; });
  // DragOnto has run two frames past the release: the node is on its way, not home yet.
  for (int i = 0; i < 40; ++i) {
    distances.push_back(glm::length(d.node->transform()->localPosition()));
    RunFrames(1);
  }
  EXPECT_EQ(d.node->transform()->parent(), holderPlace);
  EXPECT_EQ(layers(), std::set<int>{content::kBookLayer});
  EXPECT_GT(distances.front(), 0.3f) << "it starts from where it was let go";
  EXPECT_LT(glm::length(d.node->transform()->localPosition()), 1e-3f) << "and rests at home";
  EXPECT_EQ(d.node->Status()->nodeStatus, Main::Scripts::Input::NodeStatus::Status::Stationary);
  EXPECT_TRUE(d.target->IsEmpty());
}
}  // namespace

namespace {
// The tutorial's hand steps aside while the player drags, and comes back once the node is down.
TEST_F(GameSceneTest, TheTutorialHandHidesWhileThePlayerDrags) {
  engine::SceneManager::LoadSceneNow(content::GameSceneName("Tutorial"));
  RunFor(1.5f);
  if (auto* input = Main::Scripts::Input::InputHandler::Instance()) input->SetCanHandleTrue();
  auto* hand = engine::GameObject::Find(content::kTutorialHandModelName);
  ASSERT_NE(hand, nullptr) << "the tutorial shows its hand";
  engine::Ref<engine::GameObject> handRef(hand);
  DragSetup d;
  d.node = sort::BookHolder::BookHolderHandler::Instance()->GetBookHolder(1)->GetNode();
  ASSERT_NE(d.node, nullptr);
  for (auto& s : engine::FindObjectOfType<sort::Shelf::ShelfManager>()->Shelves())
    if (!d.target && s->CanNodePlace(d.node)) d.target = s.Get();
  ASSERT_NE(d.target, nullptr);
  bool hiddenWhileCarried = false;
  DragOnto(d, [&] { hiddenWhileCarried = handRef && !handRef->activeSelf(); });
  EXPECT_TRUE(hiddenWhileCarried);
  EXPECT_EQ(d.target->ShelfNode(), d.node);
  // The tutorial may end with the move; a hand still there is shown again.
  if (handRef && handRef->transform()->parent()->gameObject()->activeInHierarchy()) {
    EXPECT_TRUE(handRef->activeSelf());
  }
}
}  // namespace
