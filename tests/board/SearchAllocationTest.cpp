// The search must not allocate in its innermost loop, nor per pass: a search on a board it has
// searched before reuses its storage (node list, candidate paths, per-pass records).
// GCC cannot see that the replaced operator new below is malloc-based, and warns at every inlined
// new/delete pair of this file.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "board/AlgoManager.h"
#include "support/BoardFixture.h"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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
  g_allocations = 0;
  g_counting = true;
  ::operator delete(::operator new(16));  // a call the compiler may not leave out
  const long probe = g_allocations.exchange(0);
  board->search->MainLoop(true);
  g_counting = false;
  const long allocations = g_allocations.load();
  const int examined = AlgoManager::CurrentLoopCount;
  EXPECT_EQ(raised, 2);
  EXPECT_GT(examined, 5000);
  EXPECT_EQ(probe, 1);  // the counter sees this file's allocations at all
  EXPECT_EQ(allocations, 0) << examined << " examined";
  RecordProperty("allocations", static_cast<int>(allocations));
  RecordProperty("examined", examined);
}

}  // namespace
