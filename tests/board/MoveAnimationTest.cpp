// The move animation, driven frame by frame on the virtual clock with hand-made paths.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "board/AlgoManager.h"
#include "board/AllNodes.h"
#include "board/Node.h"
#include "board/NodeAnimationHelper.h"
#include "board/NodeAnimationManager.h"
#include "board/Path.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "support/BoardBuilder.h"
#include "support/Headless.h"
#include "support/LiveBoard.h"

namespace {

using namespace Main::Scripts::Sort;
using testsupport::LiveBoard;

constexpr float kFrame = engine::Engine::kFixedStep;
// Frames a wait of `s` seconds takes: it ends in the first frame at or after it.
int FramesFor(float s) { return static_cast<int>(std::ceil(s / kFrame - 1e-3f)); }

std::shared_ptr<Path> MakePath(const std::vector<std::pair<NodeSlot*, NodeSlot*>>& moves,
                               SubPathType type = SubPathType::TransferToEmptySlot) {
  auto path = std::make_shared<Path>();
  for (const auto& [from, to] : moves) path->AddSubPathToList(SubPath(from, to, type, 1));
  return path;
}

glm::vec3 Rotate(const engine::Transform* t, const glm::vec3& v) { return t->rotation() * v; }
bool Near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) { return glm::length(a - b) < eps; }

class MoveAnimationTest : public testsupport::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    testsupport::ResetBoardStatics();
    // The animation and the registry; no search (the paths are made by hand).
    board = std::make_unique<LiveBoard>(LiveBoard::Options{.registry = true, .search = false});
    subs.Add(NodeAnimationManager::CheckUpdateAction, [this] { checks.push_back(engine::Time::timeAsDouble()); });
  }
  void TearDown() override {
    subs.Clear();
    board.reset();
    HeadlessTest::TearDown();
    testsupport::ResetBoardStatics();
  }
  NodeAnimationManager& anim() { return *board->animation; }
  // A node registered without a search (AddNodeList raises the search's event, which nobody hears).
  Node* Add(std::string_view slots, const glm::vec3& at) {
    Node* n = board->MakeNode(slots, at);
    AllNodes::AddPlacedNodeAction.Raise(n);
    return n;
  }

  std::unique_ptr<LiveBoard> board;
  std::vector<double> checks;
  engine::Subscriptions subs;
};

TEST_F(MoveAnimationTest, AnEmptyPathEndsBeforeTheCallReturns) {
  EXPECT_FALSE(NodeAnimationManager::IsTotalAnimationEnded) << "no path played yet";
  AlgoManager::CurrentLoopCount = 77;
  anim().StartFoundPathRoutine(std::make_shared<Path>());
  EXPECT_EQ(checks.size(), 1u);
  EXPECT_TRUE(NodeAnimationManager::IsTotalAnimationEnded);
  EXPECT_EQ(AlgoManager::CurrentLoopCount, 0);
  // Through the search's event as well.
  AlgoManager::FoundPath.Raise(std::make_shared<Path>());
  EXPECT_EQ(checks.size(), 2u);
}

TEST_F(MoveAnimationTest, SameColourIntoOneNodeWaitsAnEighthThenAQuarterAfterTheLast) {
  Node* target = Add("RR...", {0, 0, 0});
  Node* a = Add("R.", {2, 0, 0});
  Node* b = Add("R.", {-2, 0, 0});
  Node* c = Add("R.", {0, 0, 2});
  const engine::Ref<Node> ra(a), rb(b), rc(c);
  auto path = MakePath({{LiveBoard::Slot(a, 0), LiveBoard::Slot(target, 2)},
                        {LiveBoard::Slot(b, 0), LiveBoard::Slot(target, 3)},
                        {LiveBoard::Slot(c, 0), LiveBoard::Slot(target, 4)}});
  std::vector<int> moveFrames;
  const int start = engine::Time::frameCount;
  anim().StartFoundPathRoutine(path);
  EXPECT_FALSE(NodeAnimationManager::IsTotalAnimationEnded);
  EXPECT_EQ(LiveBoard::Contents(target), "RRR..") << "the first move is made on the model at once";
  std::string last = LiveBoard::Contents(target);
  for (int f = 0; f < 120 && checks.empty(); ++f) {
    engine::Engine::Tick();
    const std::string now = LiveBoard::Contents(target);
    if (now != last) moveFrames.push_back(engine::Time::frameCount - start);
    last = now;
  }
  ASSERT_EQ(moveFrames.size(), 2u);
  EXPECT_EQ(moveFrames[0], FramesFor(0.125f));
  EXPECT_EQ(moveFrames[1] - moveFrames[0], FramesFor(0.125f));
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(engine::Time::frameCount - start - moveFrames[1], FramesFor(0.25f));
  EXPECT_TRUE(NodeAnimationManager::IsTotalAnimationEnded);
  EXPECT_EQ(LiveBoard::Contents(target), "RRRRR");
  // The sources were emptied by their moves: unregistered and destroyed at once.
  EXPECT_EQ(board->registry->allPlacedNodeList.size(), 1u);
  EXPECT_TRUE(!ra && !rb && !rc);
}

TEST_F(MoveAnimationTest, ADifferentColourOrADifferentNodeWaitsAQuarter) {
  Node* t1 = Add("B....", {0, 0, 0});
  Node* t2 = Add("R....", {0, 0, 4});
  Node* src = Add("RBRR", {2, 0, 0});
  const engine::Ref<Node> srcRef(src);
  // Red then blue into t1 (colours differ); then red into t1 and red into t2 (nodes differ).
  auto path = MakePath({{LiveBoard::Slot(src, 0), LiveBoard::Slot(t1, 1)},
                        {LiveBoard::Slot(src, 1), LiveBoard::Slot(t1, 2)},
                        {LiveBoard::Slot(src, 2), LiveBoard::Slot(t1, 3)},
                        {LiveBoard::Slot(src, 3), LiveBoard::Slot(t2, 1)}});
  const int start = engine::Time::frameCount;
  std::vector<int> frames{0};
  std::string last = LiveBoard::Contents(src);
  anim().StartFoundPathRoutine(path);
  last = LiveBoard::Contents(src);
  for (int f = 0; f < 200 && checks.empty(); ++f) {
    engine::Engine::Tick();
    const std::string now = srcRef ? LiveBoard::Contents(src) : "gone";
    if (now != last) frames.push_back(engine::Time::frameCount - start);
    last = now;
  }
  ASSERT_EQ(frames.size(), 4u);
  // Move 0 (red) then move 1 (blue): different colours; move 1 (blue) then 2 (red): different
  // colours; move 2 (red into t1) then 3 (red into t2): different nodes. All a quarter.
  for (std::size_t i = 1; i < frames.size(); ++i) EXPECT_EQ(frames[i] - frames[i - 1], FramesFor(0.25f)) << i;
  EXPECT_FALSE(srcRef);
}

TEST_F(MoveAnimationTest, AMoveWhoseItemArrivesByThePreviousMoveIsSkippedWithIt) {
  Node* a = Add("R.", {0, 0, 0});
  Node* b = Add("..", {2, 0, 0});
  Node* c = Add("B.", {4, 0, 0});
  const engine::Ref<Node> rb(b), rc(c);
  // Move 1 takes the item that move 0 would bring. Move 0 is skipped (move 1's item is not there
  // yet), then move 1 (its own item is not there): no animation, no model change, no wait. Move 2
  // plays at once.
  auto path = MakePath({{LiveBoard::Slot(a, 0), LiveBoard::Slot(b, 0)},
                        {LiveBoard::Slot(b, 0), LiveBoard::Slot(c, 1)},
                        {LiveBoard::Slot(c, 0), LiveBoard::Slot(a, 1)}});
  const int start = engine::Time::frameCount;
  anim().StartFoundPathRoutine(path);
  EXPECT_EQ(LiveBoard::Contents(a), "RB") << "move 2 was made at once";
  EXPECT_EQ(LiveBoard::Contents(b), "..");
  EXPECT_FALSE(rc) << "emptied by move 2";
  for (int f = 0; f < 120 && checks.empty(); ++f) engine::Engine::Tick();
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(engine::Time::frameCount - start, FramesFor(0.25f)) << "only the played move waited";
  EXPECT_TRUE(rb) << "b was never the node of a move that was made";
}

TEST_F(MoveAnimationTest, ALaterMoveOntoASlotThatASkippedMoveWouldHaveEmptiedIsNotMade) {
  Node* a = Add("R.", {0, 0, 0});
  Node* b = Add("..", {2, 0, 0});
  Node* c = Add("B.", {4, 0, 0});
  // Moves 0 and 1 are skipped as above, so a's red never leaves; move 2 would put c's blue onto it.
  auto path = MakePath({{LiveBoard::Slot(a, 0), LiveBoard::Slot(b, 0)},
                        {LiveBoard::Slot(b, 0), LiveBoard::Slot(c, 1)},
                        {LiveBoard::Slot(c, 0), LiveBoard::Slot(a, 0)}});
  anim().StartFoundPathRoutine(path);
  for (int f = 0; f < 120 && checks.empty(); ++f) engine::Engine::Tick();
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(LiveBoard::Contents(a), "R.");
  EXPECT_EQ(LiveBoard::Contents(c), "B.");
  for (Node* n : {a, b, c}) n->CheckNotMineItems();
  engine::Engine::Tick();
  EXPECT_EQ(engine::FindObjectsOfType<NodeItem>().size(), 2u) << "no book was dropped or swept";
  EXPECT_TRUE(board->Disagreements(true).empty());
}

TEST_F(MoveAnimationTest, ASecondFoundPathStopsTheFirstAfterItsFirstMove) {
  Node* target = Add(".....", {0, 0, 0});
  Node* src = Add("RGBY", {2, 0, 0});
  Node* other = Add("OO...", {0, 0, 2});
  auto first = MakePath({{LiveBoard::Slot(src, 0), LiveBoard::Slot(target, 0)},
                         {LiveBoard::Slot(src, 1), LiveBoard::Slot(target, 1)},
                         {LiveBoard::Slot(src, 2), LiveBoard::Slot(target, 2)},
                         {LiveBoard::Slot(src, 3), LiveBoard::Slot(target, 3)}});
  AlgoManager::FoundPath.Raise(first);
  engine::Engine::RunFor(0.1f);
  EXPECT_EQ(LiveBoard::Contents(target), "R....");
  auto second = MakePath({{LiveBoard::Slot(other, 0), LiveBoard::Slot(target, 4)},
                          {LiveBoard::Slot(src, 3), LiveBoard::Slot(other, 0)}});
  AlgoManager::FoundPath.Raise(second);
  EXPECT_FALSE(NodeAnimationManager::IsTotalAnimationEnded);
  engine::Engine::RunFor(1.0f);
  ASSERT_EQ(checks.size(), 1u) << "only the second path reached its end";
  EXPECT_EQ(LiveBoard::Contents(target), "R...O");
  EXPECT_EQ(LiveBoard::Contents(src), ".GB.");
  EXPECT_EQ(LiveBoard::Contents(other), "YO...");
  EXPECT_TRUE(NodeAnimationManager::IsTotalAnimationEnded);
  EXPECT_TRUE(board->Disagreements(false).empty());
}

TEST_F(MoveAnimationTest, FlipAxesAndSigns) {
  using H = NodeAnimationHelper;
  // Mainly along X: about Z, positive when the move goes towards -X.
  EXPECT_EQ(H::RotationDirection({0, 0, 0}, {2, 0, 1}), glm::vec3(0, 0, -1));
  EXPECT_EQ(H::RotationDirection({2, 0, 1}, {0, 0, 0}), glm::vec3(0, 0, 1));
  // Mainly along Z (or equal): about X, (-1, 0, 0) times the sign of dz.
  EXPECT_EQ(H::RotationDirection({0, 0, 0}, {0, 0, 2}), glm::vec3(1, 0, 0));
  EXPECT_EQ(H::RotationDirection({0, 0, 2}, {0, 0, 0}), glm::vec3(-1, 0, 0));
  EXPECT_EQ(H::RotationDirection({0, 0, 0}, {1, 0, 1}), glm::vec3(1, 0, 0)) << "a tie goes to X";
  EXPECT_EQ(H::RotationDirection({0, 5, 0}, {0, -3, 0}), glm::vec3(-1, 0, 0)) << "no move: dz = 0 counts as +";
}

TEST_F(MoveAnimationTest, TheItemFlipsAFullTurnAboutTheChosenWorldAxisAndLandsUpright) {
  struct Case {
    glm::vec3 to;
    glm::vec3 axis;  // the world axis of the flip
    float sign;      // the direction the angle runs
  };
  for (const Case& c : {Case{{2, 0, 1}, {0, 0, 1}, -1.0f}, Case{{0, 0, 2}, {1, 0, 0}, 1.0f}}) {
    SCOPED_TRACE(c.to.x);
    Node* from = Add("R", {0, 0, 0});
    Node* to = Add("..", c.to);
    NodeItem* item = LiveBoard::Item(from, 0);
    anim().TransferAnimationFromToTarget(LiveBoard::Slot(from, 0), LiveBoard::Slot(to, 0));
    EXPECT_EQ(item->transform()->parent(), LiveBoard::Slot(to, 0)->transform()) << "re-parented at once";
    // Part way: the rotation is about the axis, by an angle of the expected sign.
    engine::Engine::RunFor(0.1f);
    const glm::quat q = item->transform()->rotation();
    const float angle = glm::degrees(glm::angle(q));
    const glm::vec3 axis = glm::axis(q);
    EXPECT_GT(angle, 10.0f);
    EXPECT_LT(angle, 170.0f);
    EXPECT_TRUE(Near(axis * c.sign, c.axis, 1e-3f)) << axis.x << " " << axis.y << " " << axis.z;
    // At the end: a whole turn about that axis, so the book stands upright in its slot again.
    engine::Engine::RunFor(0.5f);
    const glm::vec3 up = Rotate(item->transform(), {0, 1, 0});
    EXPECT_TRUE(Near(up, {0, 1, 0}, 1e-3f)) << up.x << " " << up.y << " " << up.z;
    EXPECT_TRUE(Near(Rotate(item->transform(), c.axis), c.axis, 1e-3f));
    EXPECT_TRUE(Near(item->transform()->localPosition(), glm::vec3(0.0f)));
  }
}

TEST_F(MoveAnimationTest, ATransferJumpsLandsWithAPopAndCountsAVisit) {
  Node* from = Add("RB", {0, 0, 0});
  Node* to = Add("...", {3, 0, 0});
  NodeItem* item = LiveBoard::Item(from, 0);
  anim().TransferAnimationFromToTarget(LiveBoard::Slot(from, 0), LiveBoard::Slot(to, 0));
  EXPECT_EQ(LiveBoard::Contents(from), ".B");
  EXPECT_EQ(LiveBoard::Contents(to), "R..");
  // Mid-jump the item is above the straight line (jump height 4).
  engine::Engine::RunFor(0.125f);
  EXPECT_GT(item->transform()->localPosition().y, 1.0f);
  // Landed after 0.25 s: then the pop from 1.15 back to 1 over 0.25 s.
  engine::Engine::RunFor(0.125f + kFrame);
  EXPECT_TRUE(Near(item->transform()->localPosition(), glm::vec3(0.0f)));
  EXPECT_GT(item->transform()->localScale().x, 1.05f);
  engine::Engine::RunFor(0.25f);
  EXPECT_NEAR(item->transform()->localScale().x, 1.0f, 1e-5f);
  // Five transfers reach the visit cap (asking resets it).
  for (int i = 0; i < 4; ++i) item->IncreaseVisitedCount();
  EXPECT_TRUE(item->IsVisitedCountReachCap());
  EXPECT_FALSE(item->IsVisitedCountReachCap());
}

TEST_F(MoveAnimationTest, AnItemMovedAgainMidJumpHasItsJumpCompletedAtOnce) {
  Node* a = Add("R..", {0, 0, 0});
  Node* b = Add("...", {2, 0, 0});
  Node* c = Add("...", {4, 0, 0});
  NodeItem* item = LiveBoard::Item(a, 0);
  anim().TransferAnimationFromToTarget(LiveBoard::Slot(a, 0), LiveBoard::Slot(b, 0));
  engine::Engine::RunFor(0.1f);
  const glm::vec3 before = item->transform()->position();
  EXPECT_FALSE(Near(before, LiveBoard::Slot(b, 0)->transform()->position()));
  anim().TransferAnimationFromToTarget(LiveBoard::Slot(b, 0), LiveBoard::Slot(c, 0));
  // The first jump jumped to its end (the landing pop, its callback, did not run) before the re-parent.
  EXPECT_NEAR(item->transform()->localScale().x, 1.0f, 1e-5f);
  engine::Engine::RunFor(0.5f);
  EXPECT_TRUE(Near(item->transform()->position(), LiveBoard::Slot(c, 0)->transform()->position()));
  EXPECT_EQ(LiveBoard::Contents(c), "R..");
}

TEST_F(MoveAnimationTest, ATransferWithoutAnItemOrATargetDoesNothing) {
  Node* a = Add("..", {0, 0, 0});
  Node* b = Add("R.", {2, 0, 0});
  anim().TransferAnimationFromToTarget(LiveBoard::Slot(a, 0), LiveBoard::Slot(b, 1));
  EXPECT_EQ(LiveBoard::Contents(b), "R.") << "no item in the source: not even the reverse model move";
  anim().TransferAnimationFromToTarget(LiveBoard::Slot(b, 0), nullptr);
  EXPECT_EQ(LiveBoard::Contents(b), "R.");
}

TEST_F(MoveAnimationTest, ASwitchExchangesTwoItemsOnTheModelAndInTheScene) {
  Node* a = Add("R.", {0, 0, 0});
  Node* b = Add("B.", {2, 0, 0});
  NodeItem* red = LiveBoard::Item(a, 0);
  NodeItem* blue = LiveBoard::Item(b, 0);
  auto path = MakePath({{LiveBoard::Slot(a, 0), LiveBoard::Slot(b, 0)}}, SubPathType::Switch);
  anim().StartFoundPathRoutine(path);
  EXPECT_EQ(LiveBoard::Contents(a), "B.");
  EXPECT_EQ(LiveBoard::Contents(b), "R.");
  engine::Engine::RunFor(0.3f);
  EXPECT_EQ(red->transform()->parent(), LiveBoard::Slot(b, 0)->transform());
  EXPECT_EQ(blue->transform()->parent(), LiveBoard::Slot(a, 0)->transform());
  EXPECT_TRUE(Near(red->transform()->localPosition(), glm::vec3(0.0f)));
  EXPECT_TRUE(board->Disagreements(true).empty());
}

TEST_F(MoveAnimationTest, IsAllNodeAnimationEndedIsFalseForThreeSecondsAfterAClear) {
  engine::Engine::Tick();
  EXPECT_TRUE(NodeAnimationManager::IsAllNodeAnimationEnded);
  NodeAnimationManager::AnyNodeEnteredAnimationAction.Raise();
  EXPECT_TRUE(NodeAnimationManager::IsAllNodeAnimationEnded) << "turns false in the frame after";
  engine::Engine::Tick();
  EXPECT_FALSE(NodeAnimationManager::IsAllNodeAnimationEnded);
  engine::Engine::RunFor(3.0f - 2 * kFrame);
  EXPECT_FALSE(NodeAnimationManager::IsAllNodeAnimationEnded);
  engine::Engine::RunFrames(3);
  EXPECT_TRUE(NodeAnimationManager::IsAllNodeAnimationEnded);
  // A new clear restarts the count.
  NodeAnimationManager::AnyNodeEnteredAnimationAction.Raise();
  engine::Engine::RunFor(1.5f);
  NodeAnimationManager::AnyNodeEnteredAnimationAction.Raise();
  engine::Engine::RunFor(2.5f);
  EXPECT_FALSE(NodeAnimationManager::IsAllNodeAnimationEnded);
  engine::Engine::RunFor(0.6f);
  EXPECT_TRUE(NodeAnimationManager::IsAllNodeAnimationEnded);
}

TEST_F(MoveAnimationTest, TheRecipes) {
  using H = NodeAnimationHelper;
  Node* n = Add("R.", {0, 0, 0});
  engine::Transform* t = LiveBoard::Item(n, 0)->transform();
  int done = 0;
  // Creation: from zero to one.
  H::Creation(t, 0.25f, engine::Ease::OutBack, [&] { ++done; });
  EXPECT_EQ(t->localScale(), glm::vec3(0.0f));
  engine::Engine::RunFor(0.25f);
  EXPECT_NEAR(t->localScale().x, 1.0f, 1e-5f);
  EXPECT_EQ(done, 1);
  // Explode, interrupted by a local-zero move: the explode jumps to its end without its callback.
  t->SetLocalPosition({1, 0, 0});
  H::Explode(t, 0.25f, engine::Ease::InBack, [&] { done += 10; });
  engine::Engine::Tick();
  H::NodeItemLocalZero(t, 0.4f, engine::Ease::OutBack, [&] { done += 100; });
  EXPECT_NEAR(t->localScale().x, 0.0f, 1e-6f);
  engine::Engine::RunFor(0.4f);
  EXPECT_EQ(done, 101);
  EXPECT_TRUE(Near(t->localPosition(), glm::vec3(0.0f)));
  // The landing pop: from 1.15 at once, back to 1.
  H::ItemSlotMovementEndScaleAnimation(t, 0.25f, engine::Ease::InOutSine);
  EXPECT_NEAR(t->localScale().x, 1.15f, 1e-6f);
  engine::Engine::RunFor(0.25f);
  EXPECT_NEAR(t->localScale().x, 1.0f, 1e-5f);
}

}  // namespace
