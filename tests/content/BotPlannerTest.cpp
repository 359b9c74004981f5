#include <gtest/gtest.h>

#include "content/scenes/BotPlanner.h"

namespace {

using content::PlanBoard;
using content::PlanNode;
using content::PlanShelf;

constexpr std::int8_t R = 1, G = 3;

// Shelves with capacities and neighbour lists; `nodes` puts contents on shelves (in search order).
PlanBoard Board(std::vector<std::pair<int, std::vector<int>>> shelves,
                std::vector<std::pair<int, std::vector<std::int8_t>>> nodes) {
  PlanBoard b;
  for (auto& [capacity, neighbours] : shelves) {
    PlanShelf s;
    s.capacity = capacity;
    s.neighbours = neighbours;
    b.shelves.push_back(s);
  }
  for (auto& [shelf, items] : nodes) {
    PlanNode n;
    n.shelf = shelf;
    n.slots = items;
    n.slots.resize(static_cast<std::size_t>(b.shelves[static_cast<std::size_t>(shelf)].capacity), 0);
    b.shelves[static_cast<std::size_t>(shelf)].node = static_cast<int>(b.nodes.size());
    b.nodes.push_back(n);
  }
  content::RefreshNeighbours(b);
  return b;
}

// The copy's auto-sort: the placement's own search runs before the older node hears of the new
// one, so the new node takes the three reds next door into its empty slots (three moves), the five
// clear, both emptied nodes leave their shelves, the score opens the lock; a shelf without
// neighbours sorts nothing.
TEST(BotPlanner, TheCopyOfTheBoardSortsClearsAndOpensLocks) {
  PlanBoard b = Board({{5, {1}}, {5, {0}}, {5, {}}, {5, {}}}, {{0, {R, R, R}}});
  b.shelves[3].locked = true;
  b.shelves[3].lockScore = 5;
  PlanBoard apart = b;
  const auto o = content::SimulatePlacement(b, {R, R}, 1);
  EXPECT_EQ(o.cleared, 5);
  EXPECT_EQ(o.moves, 3);
  EXPECT_EQ(b.shelves[0].node, -1);
  EXPECT_EQ(b.shelves[1].node, -1);
  EXPECT_FLOAT_EQ(b.score, 5);
  EXPECT_FALSE(b.shelves[3].locked);

  const auto none = content::SimulatePlacement(apart, {R, R}, 2);
  EXPECT_EQ(none.cleared, 0);
  EXPECT_EQ(none.moves, 0);
  EXPECT_EQ(apart.nodes.back().slots, (std::vector<std::int8_t>{R, R, 0, 0, 0}));
  EXPECT_TRUE(apart.shelves[3].locked);
  // A full, locked or too small shelf takes nothing and changes nothing.
  EXPECT_EQ(content::SimulatePlacement(apart, {G}, 2).moves, 0);
  EXPECT_EQ(apart.nodes.size(), 2u);
  EXPECT_FALSE(content::PlanFits(apart, 3, 1));
  EXPECT_FALSE(content::PlanFits(apart, 1, 6));
  EXPECT_TRUE(content::PlanFits(apart, 1, 5));
}

TEST(BotPlanner, ThePlacementThatClearsWinsAndOneThatStrandsANodeLoses) {
  PlanBoard b = Board({{5, {1}}, {5, {0}}, {5, {}}}, {{0, {R, R, R}}});
  auto c = content::PlanPlacement(b, {{G, G}, {R, R}});
  EXPECT_EQ(c.waiting, 1);
  EXPECT_EQ(c.shelf, 1);

  // Two free shelves, of 3 and 5: the four greens fit only the larger one, so the reds go on the
  // smaller whichever is placed first.
  PlanBoard tight = Board({{3, {}}, {5, {}}}, {});
  c = content::PlanPlacement(tight, {{R, R}, {G, G, G, G}});
  ASSERT_GE(c.waiting, 0);
  EXPECT_FALSE(c.waiting == 0 && c.shelf == 1) << "the reds on the large shelf strand the greens";

  // Nothing fits: no choice.
  c = content::PlanPlacement(Board({{2, {}}}, {}), {{G, G, G}});
  EXPECT_EQ(c.waiting, -1);
}

}  // namespace
