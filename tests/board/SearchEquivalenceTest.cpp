/*
 * Runs the board search and a separate flat implementation on the same seeded random boards and
 * requires identical moves and examination counts. Each round resets the engine and the board
 * statics, builds a board and copies it into a flat snapshot for the reference. Only then does it
 * raise NodePlacedAction, so both searches start from the same state; the real one hands its path
 * back through FoundPath. The closing totals make sure the boards gave the searches real work.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "board/AlgoManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "support/BoardFixture.h"
#include "support/FlatBoardSearch.h"

namespace {

using namespace Main::Scripts::Sort;
using testsupport::BoardBuilder;

// Random boards: up to 12 nodes of 1 to 10 slots, 1 to 6 colours (now and then a colourless
// item), sparse to complete neighbour lists in random order, visit counts below the cap, match
// counts 3 to 5, and now and then a destroyed item, a destroyed node or a node left unregistered.
struct RandomBoard {
  std::unique_ptr<BoardBuilder> builder;
  // Starting visit count of each item, zero included, kept here to be passed on to the flat
  // snapshot.
  std::unordered_map<const NodeItem*, int> visits;
};

// All draws come from one generator, so adding, removing or reordering a draw changes this board
// and every later one.
RandomBoard MakeRandomBoard(std::mt19937& rng) {
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto chance = [&](double p) { return std::bernoulli_distribution(p)(rng); };
  RandomBoard rb;
  rb.builder = std::make_unique<BoardBuilder>();
  NodeHelper::MatchCount = uniform(3, 5);
  const int nodeCount = uniform(1, 12);
  const int colours = uniform(1, 6);
  const double fill = uniform(30, 90) / 100.0;
  const double density = uniform(20, 100) / 100.0;
  const char letters[] = "NRBGYPO";
  std::vector<Node*> nodes;
  for (int i = 0; i < nodeCount; ++i) {
    std::string slots;
    const int capacity = uniform(1, 10);
    // Index 0 is the colourless letter, drawn for about 3% of filled slots; otherwise the index
    // runs from 1 to colours, so with 2 colours only R and B appear.
    for (int s = 0; s < capacity; ++s)
      slots += chance(fill) ? letters[chance(0.03) ? 0 : uniform(1, colours)] : '.';
    nodes.push_back(rb.builder->MakeNode(slots));
  }
  for (Node* node : nodes) {
    std::vector<Node*> neighbours;
    // Each direction is drawn on its own, so a node may list a neighbour that does not list it
    // back.
    for (Node* other : nodes)
      if (other != node && chance(density)) neighbours.push_back(other);
    std::shuffle(neighbours.begin(), neighbours.end(), rng);
    BoardBuilder::SetNeighbours(node, neighbours);
    for (std::size_t s = 0; s < node->nodeSlots.size(); ++s)
      if (NodeItem* item = BoardBuilder::Item(node, s)) {
        const int v = uniform(0, NodeItem::MaxVisitedCap - 1);
        for (int k = 0; k < v; ++k) item->IncreaseVisitedCount();
        rb.visits[item] = v;
      }
  }
  std::vector<Node*> order = nodes;
  std::shuffle(order.begin(), order.end(), rng);
  for (Node* node : order)
    if (!chance(0.08)) rb.builder->Register(node);
  // Destroying comes after linking and registering, so that neighbour lists and the registry can
  // still refer to destroyed nodes when the search runs.
  for (Node* node : nodes) {
    if (chance(0.05)) {
      engine::Destroy(node->gameObject());
      continue;
    }
    for (std::size_t s = 0; s < node->nodeSlots.size(); ++s)
      if (NodeItem* item = BoardBuilder::Item(node, s); item && chance(0.04)) engine::Destroy(item->gameObject());
  }
  return rb;
}

class SearchEquivalenceTest : public testsupport::BoardTest {};

TEST_F(SearchEquivalenceTest, SameBestPathAsTheFlatSearchOnRandomBoards) {
  std::mt19937 rng(20261223u);
  testsupport::flat::Search reference;
  constexpr int kBoards = 2000;
  int withMoves = 0, moves = 0, emptyRegistry = 0;
  for (int round = 0; round < kBoards; ++round) {
    SCOPED_TRACE("board " + std::to_string(round));
    engine::Engine::Reset();
    testsupport::ResetBoardStatics();
    RandomBoard rb = MakeRandomBoard(rng);
    BoardBuilder& b = *rb.builder;

    testsupport::flat::Snapshot snap = testsupport::flat::FromObjects(b, rb.visits);
    const std::vector<testsupport::flat::Move> expected = reference.Run(snap.board);
    // An item at its cap would start an inner pass that raises a path of its own, and the check
    // for exactly one path below would no longer hold.
    ASSERT_FALSE(reference.reachedVisitCap);

    std::vector<std::shared_ptr<Path>> found;
    engine::Subscriptions subs;
    subs.Add(AlgoManager::FoundPath, [&](std::shared_ptr<Path> p) { found.push_back(std::move(p)); });
    const auto before = b.Snapshot();
    AlgoManager::CurrentLoopCount = 0;
    AlgoManager::NodePlacedAction.Raise(true);

    EXPECT_EQ(b.Snapshot(), before);
    // Without registered nodes no path is raised at all, whereas a board with nodes but no
    // possible move still raises an empty one.
    if (b.registry->allPlacedNodeList.empty()) {
      EXPECT_TRUE(found.empty());
      ++emptyRegistry;
      continue;
    }
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(snap.Moves(*found[0]), expected);
    EXPECT_EQ(AlgoManager::CurrentLoopCount, reference.examinations);
    if (HasFailure()) break;
    withMoves += expected.empty() ? 0 : 1;
    moves += static_cast<int>(expected.size());
  }
  // The boards must exercise the search, not just agree on doing nothing.
  EXPECT_GT(withMoves, kBoards / 2);
  EXPECT_GT(moves, 3 * kBoards);
  EXPECT_LT(emptyRegistry, kBoards / 10);
}

}  // namespace
