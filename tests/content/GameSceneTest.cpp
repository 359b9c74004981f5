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
#include "content/prefabs/LockOpening.h"
#include "content/scenes/RefillSlideIn.h"
#include "content/prefabs/ShelfPrefab.h"
#include "content/prefabs/TutorialHint.h"
#include "content/scenes/AutoPlayer.h"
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
  // Counts the shelves that hold a node already; this level starts with exactly one.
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

namespace {

// A lock that lifts opens with a show: its padlock's double springs the shackle, then drops away and
// goes; the shelf itself is open from the first moment (the lock visual goes at once, as before).
// A shelf open from the start, and a lock that has not lifted, show nothing.
TEST_F(GameSceneTest, ALiftedLockOpensWithAShowWhileItsShelfIsOpenAtOnce) {
  struct Case {
    const char* name;
    bool locked;
    float score;  // reported to the shelves
    bool opens;
  };
  const Case cases[] = {{"reached", true, 30.0f, true},
                        {"passed", true, 42.0f, true},
                        {"short of it", true, 29.0f, false},
                        {"open from the start", false, 30.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    content::ShelfParams p;
    p.isLocked = c.locked;
    p.score = 30;
    auto* shelf = content::BuildShelf(p);
    auto* opening = shelf->GetComponent<content::LockOpening>();
    ASSERT_NE(opening, nullptr);
    RunFrames(3);
    ASSERT_EQ(shelf->lockObject->activeSelf(), c.locked);
    EXPECT_FALSE(opening->padlock->activeSelf());
    const glm::vec3 shackleAt = opening->shackle->localPosition();

    sort::Goal::GoalBar::GoalUpdate.Raise(c.score);
    EXPECT_EQ(shelf->isLocked, c.locked && !c.opens);
    EXPECT_FALSE(shelf->lockObject->activeSelf() && c.opens) << "the lock visual goes at once";
    RunFrames(1);
    EXPECT_EQ(opening->IsPlaying(), c.opens);
    EXPECT_EQ(opening->padlock->activeSelf(), c.opens);
    if (c.opens) {
      RunFor(content::LockOpening::kShackleSeconds * 0.6f);
      EXPECT_GT(opening->shackle->localPosition().y, shackleAt.y + 0.05f) << "the shackle springs up";
      RunFor(content::LockOpening::kShackleSeconds * 0.4f + content::LockOpening::kDropSeconds * 0.8f);
      EXPECT_TRUE(opening->IsPlaying());
      EXPECT_LT(opening->body->localScale().x, 0.6f) << "the body shrinks as it falls";
      EXPECT_LT(opening->body->localPosition().y, shelf->lockObject->transform()->localPosition().y);
      EXPECT_LT(opening->shade->color().a, 0.05f) << "the shade has faded";
    }
    RunFor(content::LockOpening::kSeconds);
    EXPECT_FALSE(opening->IsPlaying());
    EXPECT_FALSE(opening->padlock->activeSelf()) << "nothing is left of the show";
    // It plays once: later reports change nothing.
    sort::Goal::GoalBar::GoalUpdate.Raise(c.score + 10.0f);
    RunFrames(2);
    EXPECT_EQ(opening->IsPlaying(), c.locked && !c.opens);
    engine::Destroy(shelf->gameObject());
    RunFor(content::LockOpening::kSeconds + 0.1f);
  }
}

}  // namespace

namespace {

// A refill glides in from the right, each node in turn, and stands exactly in its place before the
// node supply lets it be taken; the level's first nodes stand in place from the start.
TEST_F(GameSceneTest, ARefillGlidesInAndHasArrivedBeforeItCanBeTaken) {
  using Status = Main::Scripts::Input::NodeStatus::Status;
  DragSetup start = StartCross([](float s) { RunFor(s); });
  ASSERT_TRUE(start.node);
  auto* holders = sort::BookHolder::BookHolderHandler::Instance();
  auto* manager = engine::FindObjectOfType<sort::Shelf::ShelfManager>();
  ASSERT_TRUE(holders && manager);
  auto* glide = engine::FindObjectOfType<content::RefillSlideIn>();
  ASSERT_NE(glide, nullptr);
  EXPECT_EQ(glide->Gliding(), 0) << "the first nodes do not glide";
  std::vector<glm::vec3> homes;
  for (int i = 0; i < 3; ++i) {
    sort::Node* node = holders->GetBookHolder(i)->GetNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->transform()->localPosition(), glm::vec3(0.0f)) << "holder " << i;
    homes.push_back(holders->GetBookHolder(i)->placeTransform->position());
  }
  // Place the three waiting nodes: the third placement starts the refill.
  for (int i = 0; i < 3; ++i) {
    sort::Node* node = holders->GetBookHolder(i)->GetNode();
    sort::Shelf::Shelf* target = nullptr;
    for (auto& s : manager->Shelves())
      if (!target && s->CanNodePlace(node)) target = s.Get();
    ASSERT_NE(target, nullptr) << "holder " << i;
    node->ShelfNodeCreateAction.Raise(target);
  }
  std::vector<sort::Node*> fresh(3, nullptr);
  std::vector<float> lastX(3, 0.0f);
  std::vector<int> arrivedAt(3, -1), readyAt(3, -1);
  bool sawAway = false;
  for (int frame = 0; frame < 60; ++frame) {
    RunFrames(1);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(testing::Message() << "holder " << i << " frame " << frame);
      sort::Node* node = holders->GetBookHolder(i)->GetNode();
      if (!node) continue;
      const glm::vec3 at = node->transform()->position();
      if (!fresh[i]) {
        fresh[i] = node;
        // It shows first beyond the right of its place, level with it.
        EXPECT_GT(at.x, homes[i].x + 3.0f);
        EXPECT_NEAR(at.y, homes[i].y, 1e-4f);
        EXPECT_NEAR(at.z, homes[i].z, 1e-4f);
        lastX[i] = at.x;
        continue;
      }
      ASSERT_EQ(node, fresh[i]);
      EXPECT_LE(at.x, lastX[i] + 1e-5f) << "always on its way in";
      EXPECT_GE(at.x, homes[i].x - 1e-5f) << "never past its place";
      sawAway = sawAway || at.x > homes[i].x + 0.5f;
      lastX[i] = at.x;
      if (arrivedAt[i] < 0 && node->transform()->localPosition() == glm::vec3(0.0f)) arrivedAt[i] = frame;
      if (readyAt[i] < 0 && node->Status()->nodeStatus == Status::Stationary) {
        readyAt[i] = frame;
        EXPECT_EQ(node->transform()->localPosition(), glm::vec3(0.0f)) << "in its very place when it can be taken";
      }
    }
  }
  EXPECT_TRUE(sawAway);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(fresh[i], nullptr);
    EXPECT_GE(arrivedAt[i], 0);
    EXPECT_GE(readyAt[i], 0);
    EXPECT_LE(arrivedAt[i], readyAt[i]);
    if (i > 0) {
      EXPECT_GE(arrivedAt[i], arrivedAt[i - 1]) << "one after another";
    }
  }
  EXPECT_EQ(glide->Gliding(), 0);
}

}  // namespace

namespace {

// The tutorial helps with a wrong move: a press on a node it did not ask for shakes that node and
// the line of guidance names the middle books; the guided node let go where it cannot go makes the
// line say where it can go. The right node, taken and put on a free shelf, gets no hint, and the
// line says its usual words again once a hint's time is up.
TEST_F(GameSceneTest, TheTutorialHintsAtAWrongNodeOrShelfAndNotAtTheRightMove) {
  using Status = Main::Scripts::Input::NodeStatus::Status;
  engine::SceneManager::LoadSceneNow(content::SceneForLevel(1));
  RunFor(1.0f);
  if (auto* input = Main::Scripts::Input::InputHandler::Instance()) input->SetCanHandleTrue();
  auto* hint = engine::FindObjectOfType<content::TutorialHint>();
  ASSERT_NE(hint, nullptr);
  ASSERT_TRUE(hint->tutorial && hint->tutorial->IsRunning());
  auto* line = hint->line.Get();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->text, content::kTutorialHint);
  auto* holders = sort::BookHolder::BookHolderHandler::Instance();
  engine::Camera* cam = engine::Camera::main();
  auto grab = [&](sort::Node* n) { return cam->WorldToScreenPoint(n->transform()->position() + glm::vec3(0.5f, 0.3f, 0.0f)); };

  // A frozen node, pressed and let go.
  sort::Node* wrong = holders->GetBookHolder(0)->GetNode();
  ASSERT_NE(wrong, nullptr);
  const glm::vec3 wrongAt = wrong->transform()->position();
  engine::ScriptedPointer press;
  press.PressAt(grab(wrong)).Wait(6).Release().Wait(2);
  press.Play();
  EXPECT_EQ(hint->HintsShown(), 1);
  EXPECT_EQ(line->text, content::kTutorialWrongNodeHint);
  EXPECT_EQ(wrong->Status()->nodeStatus, Status::None) << "still frozen";
  EXPECT_EQ(holders->GetBookHolder(0)->GetNode(), wrong);
  EXPECT_NE(wrong->transform()->localEulerAngles().y, 0.0f) << "it shakes its head";
  RunFor(1.0f);
  EXPECT_NEAR(wrong->transform()->localEulerAngles().y, 0.0f, 1e-3f) << "and ends upright";
  EXPECT_EQ(wrong->transform()->position(), wrongAt);
  RunFor(content::TutorialHint::kShowSeconds);
  EXPECT_EQ(line->text, content::kTutorialHint) << "the usual words again";

  // The guided node, taken and let go over a shelf the tutorial keeps locked.
  DragSetup d;
  d.node = hint->tutorial->SelectedNode();
  ASSERT_NE(d.node, nullptr);
  auto* manager = engine::FindObjectOfType<sort::Shelf::ShelfManager>();
  for (auto& s : manager->Shelves())
    if (!d.target && s->isLocked) d.target = s.Get();
  ASSERT_NE(d.target, nullptr) << "the tutorial board keeps a shelf locked";
  DragOnto(d, [&] { EXPECT_EQ(hint->HintsShown(), 1) << "taking the right node is no mistake"; });
  EXPECT_EQ(hint->HintsShown(), 2);
  EXPECT_EQ(line->text, content::kTutorialWrongShelfHint);
  EXPECT_TRUE(hint->tutorial->IsRunning());
  RunFor(1.0f);

  // The right move: no hint, and the tutorial ends with the usual words back.
  d.target = nullptr;
  for (auto& s : manager->Shelves())
    if (!d.target && s->CanNodePlace(d.node)) d.target = s.Get();
  ASSERT_NE(d.target, nullptr);
  DragOnto(d);
  EXPECT_EQ(d.target->ShelfNode(), d.node);
  EXPECT_EQ(hint->HintsShown(), 2);
  RunFor(0.5f);
  EXPECT_TRUE(hint->tutorial->IsPinned());
  EXPECT_EQ(line->text, content::kTutorialHint);
  // After the tutorial a press on a node that cannot be taken says nothing.
  sort::Node* onShelf = d.target->ShelfNode();
  if (onShelf) {
    engine::ScriptedPointer late;
    late.PressAt(grab(onShelf)).Wait(3).Release().Wait(2);
    late.Play();
    EXPECT_EQ(hint->HintsShown(), 2);
  }
}

}  // namespace
