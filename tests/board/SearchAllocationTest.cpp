// The search must not allocate in its innermost loop, nor per pass: a search on a board it has
// searched before reuses its storage (node list, candidate paths, per-pass records).
#include <gtest/gtest.h>

#include <string>

#include "board/AlgoManager.h"
#include "support/AllocationCounter.h"
#include "support/BoardFixture.h"

namespace {

using namespace Main::Scripts::Sort;
using testsupport::BoardBuilder;

class SearchAllocationTest : public testsupport::BoardTest {};

TEST_F(SearchAllocationTest, AllocationsFollowPassesNotExaminations) {
  // Twelve nodes of ten slots, every node a neighbour of every other, two colours interleaved.
  std::vector<Node*> nodes;
  for (int i = 0; i < 12; ++i) {
    std::string slots;
    for (int s = 0; s < 10; ++s) slots += s >= 8 ? '.' : ((s + i) % 2 ? 'R' : 'B');
    nodes.push_back(board->AddNode(slots));
  }
  for (Node* n : nodes) {
    std::vector<Node*> others;
    for (Node* o : nodes)
      if (o != n) others.push_back(o);
    BoardBuilder::SetNeighbours(n, others);
  }
  int raised = 0;
  engine::Subscriptions subs;
  subs.Add(AlgoManager::FoundPath, [&](const std::shared_ptr<Path>&) { ++raised; });
  board->search->MainLoop(true);  // the first call sets up the reusable buffers

  AlgoManager::CurrentLoopCount = 0;
  ASSERT_TRUE(testsupport::AllocationCounterSeesMalloc());
  testsupport::AllocationCounter counter;
  board->search->MainLoop(true);
  const long allocations = static_cast<long>(counter.Count());
  const int examined = AlgoManager::CurrentLoopCount;
  EXPECT_EQ(raised, 2);
  EXPECT_GT(examined, 5000);
  EXPECT_EQ(allocations, 0) << examined << " examined";
  RecordProperty("allocations", static_cast<int>(allocations));
  RecordProperty("examined", examined);
}

}  // namespace
