#pragma once
// The planner bot's look-ahead: the board as plain numbers, the auto-sort replayed on a copy of it
// (the search's move choice and scores, the clears and packing at the end of each played path, at
// most two paths per placement, locks opening with the score), and the placement that leaves the
// best board. Plain data only, so that a placement can be weighed thousands of times a second.
#include <cstdint>
#include <vector>

namespace content {

struct PlanShelf {
  int capacity = 0;
  bool locked = false;
  float lockScore = 0;        // opens at this score (tutorial locks never open by score)
  bool tutorialLock = false;
  std::vector<int> neighbours;  // shelf indices, in the shelf's own order
  int node = -1;                // index into PlanBoard::nodes, -1 when free
};

struct PlanNode {
  int shelf = -1;                  // -1 once the node has gone
  std::vector<std::int8_t> slots;  // colour per slot, 0 for an empty slot
  // The nodes it exchanges with, as it last looked: a node learns of a newer neighbour only after
  // the first search of that neighbour's placement.
  std::vector<int> neighbours;
};

struct PlanBoard {
  std::vector<PlanShelf> shelves;
  std::vector<PlanNode> nodes;  // the placed nodes, in the order the search visits them
  float score = 0;              // the goal bar's score
  float goal = 0;               // the level is won at this score (0: not known)
  int matchCount = 5;
};

struct PlanChoice {
  int waiting = -1;  // index into the waiting nodes; -1 when nothing fits
  int shelf = -1;
  double value = 0;  // how good the board it leaves is
};

struct PlanOutcome {
  int cleared = 0;  // items cleared by the placement's auto-sort
  int moves = 0;
};

// Every node's neighbours as they stand now, from the shelves.
void RefreshNeighbours(PlanBoard& board);

// Places `items` on free shelf `shelf` of `board` and lets the auto-sort run there, changing `board`.
PlanOutcome SimulatePlacement(PlanBoard& board, const std::vector<std::int8_t>& items, int shelf);

// True when `shelf` is free, open and holds `itemCount` items.
bool PlanFits(const PlanBoard& board, int shelf, int itemCount);

// Every waiting node on every free shelf that takes it, each weighed on a copy of the board after
// its auto-sort, with the best placements of the other waiting nodes after it counted in; the best
// (ties: the first in waiting and shelf order).
PlanChoice PlanPlacement(const PlanBoard& board, const std::vector<std::vector<std::int8_t>>& waiting);

}  // namespace content
