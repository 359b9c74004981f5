// What must never happen on a running board: a book lost by a re-entered search, or a clear held
// back for ever by fast play.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/AlgoManager.h"
#include "board/AllNodes.h"
#include "board/Node.h"
#include "board/NodeAnimationManager.h"
#include "board/NodeHelper.h"
#include "board/Path.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "support/BoardBuilder.h"
#include "support/BookLedger.h"
#include "support/Headless.h"
#include "support/LiveBoard.h"

namespace {

using namespace Main::Scripts::Sort;
using testsupport::LiveBoard;

class BoardIntegrityTest : public testsupport::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    testsupport::ResetBoardStatics();
    board = std::make_unique<LiveBoard>();
    engine::Engine::Tick();  // the search takes its match count
  }
  void TearDown() override {
    board.reset();
    HeadlessTest::TearDown();
    testsupport::ResetBoardStatics();
  }
  Node* Registered(const char* slots, float x) {
    Node* n = board->MakeNode(slots, {x, 0, 0});
    board->registry->allPlacedNodeList.emplace_back(n);
    return n;
  }
  std::unique_ptr<LiveBoard> board;
};

TEST_F(BoardIntegrityTest, AReenteredSearchPlaysNoMoveOnTheOuterPassTrialBoard) {
  // The outer pass moves b's red into a; then c's green meets a book at its visit cap and the
  // search re-enters on that trial board, with the move animation listening.
  Node* a = Registered("RR...", 0);
  Node* b = Registered("R....", 4);
  Node* c = Registered("G....", 8);
  Node* d = Registered("G....", 12);
  testsupport::BoardBuilder::Link(a, b);
  testsupport::BoardBuilder::Link(c, d);
  for (int i = 0; i < NodeItem::MaxVisitedCap; ++i) LiveBoard::Item(d, 0)->IncreaseVisitedCount();
  testsupport::BookLedger ledger;
  ledger.CountBoardAsPlaced();

  std::vector<std::shared_ptr<Path>> raised;
  std::vector<std::uint64_t> movesWhenRaised;
  engine::Subscriptions subs;
  subs.Add(AlgoManager::FoundPath, [&](std::shared_ptr<Path> p) {
    raised.push_back(p);
    movesWhenRaised.push_back(NodeHelper::BoardMoveCount);
  });
  const std::uint64_t before = NodeHelper::BoardMoveCount;
  board->search->MainLoop(true);

  ASSERT_EQ(raised.size(), 2u) << "the inner pass and the outer pass";
  EXPECT_FALSE(raised[0]->GetSubPathList().empty());
  // The inner path moved nothing; the outer path's first move (made as the animation heard it,
  // before this listener) is the only one on the model when the call returns.
  EXPECT_EQ(movesWhenRaised[0], before);
  EXPECT_EQ(movesWhenRaised[1], before + 1);
  EXPECT_EQ(NodeHelper::BoardMoveCount, before + 1);
  const SubPath& first = raised[1]->GetSubPathList().front();
  const NodeSlot* from = first.fromSlot.Get();  // gone when the move emptied its node
  EXPECT_TRUE(!from || !from->isFull());
  ASSERT_TRUE(first.targetSlot);
  EXPECT_TRUE(first.targetSlot->isFull());
  for (int f = 0; f < 600; ++f) {
    engine::Engine::Tick();
    const auto broken = ledger.Check();
    ASSERT_TRUE(broken.empty()) << "frame " << f << ": " << broken.front();
  }
  EXPECT_EQ(ledger.placed, 5);
}

TEST_F(BoardIntegrityTest, PathsEndingFasterThanTheCheckWaitDoNotPostponeAClear) {
  Registered("RRRRR.", 0);
  int cleared = 0;
  double clearedAt = -1;
  engine::Subscriptions subs;
  subs.Add(Node::DestroyAction, [&](glm::vec3, NodeItemType, float count) {
    cleared += static_cast<int>(count);
    if (clearedAt < 0) clearedAt = engine::Time::timeAsDouble();
  });
  const double start = engine::Time::timeAsDouble();
  // A path ends every 0.3 s (quick placements), each telling every node to check itself again.
  for (int i = 0; i < 10; ++i) {
    board->animation->StartFoundPathRoutine(std::make_shared<Path>());
    engine::Engine::RunFor(0.3f);
  }
  EXPECT_EQ(cleared, 5);
  EXPECT_LT(clearedAt - start, 0.6) << "the first check's wait is not restarted";
}

}  // namespace
