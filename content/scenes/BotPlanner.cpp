#include "content/scenes/BotPlanner.h"

#include <algorithm>
#include <array>
#include <limits>

namespace content {

namespace {

constexpr int kColours = 8;  // colour values 0..7 (0: empty)
constexpr int kPathsPerPlacement = 2;
// The search's move scores.
constexpr int kTransferPoint = 1, kMultipleNeighbourPoint = 3, kFullMatchPoint = 6;

using Counts = std::array<int, kColours>;

Counts CountColours(const PlanNode& n) {
  Counts c{};
  for (std::int8_t s : n.slots)
    if (s > 0 && s < kColours) ++c[static_cast<std::size_t>(s)];
  return c;
}

int FirstEmpty(const PlanNode& n) {
  for (std::size_t i = 0; i < n.slots.size(); ++i)
    if (n.slots[i] == 0) return static_cast<int>(i);
  return -1;
}

bool AnyMatch(const PlanNode& n, int matchCount) {
  const Counts c = CountColours(n);
  for (int k = 1; k < kColours; ++k)
    if (c[static_cast<std::size_t>(k)] >= matchCount) return true;
  return false;
}

bool FullAndMatch(const PlanNode& n, int matchCount) { return FirstEmpty(n) < 0 && AnyMatch(n, matchCount); }

bool Alive(const PlanBoard& b, int node) { return node >= 0 && b.nodes[static_cast<std::size_t>(node)].shelf >= 0; }

// The node's neighbours that are still there.
void NeighbourNodes(const PlanBoard& b, int node, std::vector<int>& out) {
  out.clear();
  for (int n : b.nodes[static_cast<std::size_t>(node)].neighbours)
    if (Alive(b, n)) out.push_back(n);
}

// The nodes on the shelf's neighbour shelves, in the shelf's order.
std::vector<int> ShelfNeighbourNodes(const PlanBoard& b, int shelf) {
  std::vector<int> out;
  for (int s : b.shelves[static_cast<std::size_t>(shelf)].neighbours) {
    const int n = b.shelves[static_cast<std::size_t>(s)].node;
    if (Alive(b, n)) out.push_back(n);
  }
  return out;
}

// More than one neighbour of `node` holds `colour`.
bool MatchedMultipleNeighbours(const PlanBoard& b, int node, std::int8_t colour) {
  std::vector<int> neighbours;
  NeighbourNodes(b, node, neighbours);
  int count = 0;
  for (int n : neighbours) {
    const auto& slots = b.nodes[static_cast<std::size_t>(n)].slots;
    if (std::find(slots.begin(), slots.end(), colour) != slots.end() && ++count > 1) return true;
  }
  return false;
}

struct Move {
  int fromNode, fromSlot, toNode, toSlot, score;
};

// The score the search gives an item of `colour` arriving in `receiver`.
int TransferScore(PlanBoard& b, int receiver, int slot, std::int8_t colour, bool multiple) {
  PlanNode& n = b.nodes[static_cast<std::size_t>(receiver)];
  n.slots[static_cast<std::size_t>(slot)] = colour;
  const bool match = AnyMatch(n, b.matchCount);
  n.slots[static_cast<std::size_t>(slot)] = 0;
  if (multiple) return kTransferPoint + (match ? kFullMatchPoint : 0) + kMultipleNeighbourPoint;
  return match ? kFullMatchPoint : kTransferPoint;
}

// One filled slot against its neighbours, as the search weighs it: per neighbour the first slot of
// the same colour decides a move into the selected node's first empty slot or out of it into the
// neighbour's; the best of them (ties: the later) is made.
int NeighbourLoop(PlanBoard& b, int node, int slot, std::vector<int>& neighbours, std::vector<Move>& candidates) {
  candidates.clear();
  NeighbourNodes(b, node, neighbours);
  const PlanNode& selected = b.nodes[static_cast<std::size_t>(node)];
  const std::int8_t colour = selected.slots[static_cast<std::size_t>(slot)];
  const int selectedEmpty = FirstEmpty(selected);
  bool last = false;
  for (int nb : neighbours) {
    const PlanNode& other = b.nodes[static_cast<std::size_t>(nb)];
    if (FullAndMatch(other, b.matchCount)) continue;
    const int otherEmpty = FirstEmpty(other);
    if (selectedEmpty < 0 && otherEmpty < 0) continue;
    for (std::size_t t = 0; t < other.slots.size(); ++t) {
      if (other.slots[t] != colour) continue;
      if (selectedEmpty >= 0) {
        const bool multiple = MatchedMultipleNeighbours(b, node, colour);
        candidates.push_back({nb, static_cast<int>(t), node, selectedEmpty,
                              TransferScore(b, node, selectedEmpty, colour, multiple)});
        last = true;
        break;
      }
      if (otherEmpty >= 0 && !FullAndMatch(selected, b.matchCount)) {
        const bool multiple = MatchedMultipleNeighbours(b, nb, colour);
        candidates.push_back({node, slot, nb, otherEmpty, TransferScore(b, nb, otherEmpty, colour, multiple)});
        last = true;
        break;
      }
      last = false;
    }
  }
  if (!last || candidates.empty()) return 0;
  const Move* best = nullptr;
  for (const Move& m : candidates)
    if (!best || m.score >= best->score) best = &m;
  auto& from = b.nodes[static_cast<std::size_t>(best->fromNode)].slots[static_cast<std::size_t>(best->fromSlot)];
  auto& to = b.nodes[static_cast<std::size_t>(best->toNode)].slots[static_cast<std::size_t>(best->toSlot)];
  if (from == 0 || to != 0) return 0;
  to = from;
  from = 0;
  return 1;
}

// One search pass over the placed nodes in their order; its moves are made as found. The moves made.
int SearchPass(PlanBoard& b) {
  int moves = 0;
  std::vector<int> neighbours;
  std::vector<Move> candidates;
  for (std::size_t i = 0; i < b.nodes.size(); ++i) {
    const int node = static_cast<int>(i);
    if (!Alive(b, node)) continue;
    const PlanNode& n = b.nodes[i];
    const bool full = FirstEmpty(n) < 0;
    if (full && AnyMatch(n, b.matchCount)) continue;
    if (full) {
      NeighbourNodes(b, node, neighbours);
      const bool allFull = std::all_of(neighbours.begin(), neighbours.end(), [&](int nb) {
        return FirstEmpty(b.nodes[static_cast<std::size_t>(nb)]) < 0;
      });
      if (allFull) continue;
    }
    for (std::size_t s = 0; s < b.nodes[i].slots.size(); ++s)
      if (b.nodes[i].slots[s] != 0) moves += NeighbourLoop(b, node, static_cast<int>(s), neighbours, candidates);
  }
  return moves;
}

// The end of a played path: each node clears its colours of match count or more and packs the rest
// to the front, largest colour first (ties: first seen); an emptied node leaves its shelf.
int ClearAndPack(PlanBoard& b) {
  int cleared = 0;
  for (PlanNode& n : b.nodes) {
    if (n.shelf < 0) continue;
    Counts c = CountColours(n);
    for (int k = 1; k < kColours; ++k)
      if (c[static_cast<std::size_t>(k)] >= b.matchCount) cleared += c[static_cast<std::size_t>(k)], c[static_cast<std::size_t>(k)] = 0;
    std::array<std::int8_t, kColours> order{};
    int kinds = 0;
    for (std::int8_t s : n.slots)
      if (s > 0 && c[static_cast<std::size_t>(s)] > 0 &&
          std::find(order.begin(), order.begin() + kinds, s) == order.begin() + kinds)
        order[static_cast<std::size_t>(kinds++)] = s;
    std::stable_sort(order.begin(), order.begin() + kinds,
                     [&](std::int8_t x, std::int8_t y) { return c[static_cast<std::size_t>(x)] > c[static_cast<std::size_t>(y)]; });
    std::size_t at = 0;
    for (int k = 0; k < kinds; ++k)
      for (int j = 0; j < c[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])]; ++j) n.slots[at++] = order[static_cast<std::size_t>(k)];
    for (; at < n.slots.size(); ++at) n.slots[at] = 0;
    if (kinds == 0) {
      b.shelves[static_cast<std::size_t>(n.shelf)].node = -1;
      n.shelf = -1;
    }
  }
  b.score += static_cast<float>(cleared);
  for (PlanShelf& s : b.shelves)
    if (s.locked && !s.tutorialLock && b.score >= s.lockScore) s.locked = false;
  return cleared;
}

// How good a board is to go on from: space to place, room to sort, colours kept together.
double BoardValue(const PlanBoard& b) {
  double v = 0;
  for (const PlanShelf& s : b.shelves) {
    if (s.node >= 0 || s.locked) continue;
    v += 8.0 + 0.5 * s.capacity;
  }
  for (const PlanNode& n : b.nodes) {
    if (n.shelf < 0) continue;
    const Counts c = CountColours(n);
    int kinds = 0;
    for (int k = 1; k < kColours; ++k) {
      const int m = c[static_cast<std::size_t>(k)];
      if (m == 0) continue;
      ++kinds;
      v += 0.6 * m * m;
    }
    v -= 2.0 * kinds;
    for (std::int8_t s : n.slots) v += s == 0 ? 0.5 : 0.0;
  }
  // Neighbours sharing a colour can sort it further.
  for (const PlanShelf& s : b.shelves) {
    if (!Alive(b, s.node)) continue;
    const Counts a = CountColours(b.nodes[static_cast<std::size_t>(s.node)]);
    for (int nb : s.neighbours) {
      const int other = b.shelves[static_cast<std::size_t>(nb)].node;
      if (!Alive(b, other)) continue;
      const Counts o = CountColours(b.nodes[static_cast<std::size_t>(other)]);
      for (int k = 1; k < kColours; ++k)
        if (a[static_cast<std::size_t>(k)] > 0 && o[static_cast<std::size_t>(k)] > 0) v += 0.4;
    }
  }
  return v;
}

bool AnyFits(const PlanBoard& b, const std::vector<std::vector<std::int8_t>>& waiting, const std::vector<char>& used) {
  for (std::size_t w = 0; w < waiting.size(); ++w) {
    if (used[w]) continue;
    for (std::size_t s = 0; s < b.shelves.size(); ++s)
      if (PlanFits(b, static_cast<int>(s), static_cast<int>(waiting[w].size()))) return true;
  }
  return false;
}

constexpr double kLost = -1e6;
constexpr double kWon = 1e6;
constexpr double kClearedPoint = 12.0;
// A clear now is worth a little more than the same clear a placement later.
constexpr double kClearedNowPoint = 1.0;
// Placements of the other waiting nodes looked at after each candidate: all of them (three
// holders) while the placements to try stay few enough for a frame (bench_bot_planner), one
// otherwise. A roomy board, where the count grows, is the one that needs the look-ahead least.
constexpr int kLookAhead = 2;
constexpr double kMaxPlacementsTried = 2500;

int LookAhead(const PlanBoard& b, std::size_t waiting) {
  double free = 0;
  for (const PlanShelf& s : b.shelves) free += (s.node < 0 && !s.locked) ? 1 : 0;
  double tried = 1;
  for (int d = 0; d <= kLookAhead && static_cast<std::size_t>(d) < waiting; ++d)
    tried *= static_cast<double>(waiting - static_cast<std::size_t>(d)) * std::max(1.0, free - d);
  return tried > kMaxPlacementsTried ? 1 : kLookAhead;
}

// The value of the board after the nodes marked used have been placed; `depth` more placements
// of the others are looked at.
double Weigh(const PlanBoard& b, const std::vector<std::vector<std::int8_t>>& waiting, std::vector<char>& used,
             int depth) {
  if (b.goal > 0 && b.score >= b.goal) return kWon;
  const bool allPlaced = std::all_of(used.begin(), used.end(), [](char u) { return u != 0; });
  if (!allPlaced && !AnyFits(b, waiting, used)) return kLost;
  if (allPlaced) {
    // A refill comes next and needs a free shelf.
    bool free = false;
    for (const PlanShelf& s : b.shelves) free = free || (s.node < 0 && !s.locked);
    if (!free) return kLost;
  }
  if (depth == 0 || allPlaced) return BoardValue(b);
  double best = kLost;
  for (std::size_t w = 0; w < waiting.size(); ++w) {
    if (used[w]) continue;
    for (std::size_t s = 0; s < b.shelves.size(); ++s) {
      if (!PlanFits(b, static_cast<int>(s), static_cast<int>(waiting[w].size()))) continue;
      PlanBoard copy = b;
      const PlanOutcome o = SimulatePlacement(copy, waiting[w], static_cast<int>(s));
      used[w] = 1;
      const double v = kClearedPoint * o.cleared + Weigh(copy, waiting, used, depth - 1);
      used[w] = 0;
      best = std::max(best, v);
    }
  }
  return best;
}

}  // namespace

void RefreshNeighbours(PlanBoard& board) {
  for (PlanNode& n : board.nodes)
    if (n.shelf >= 0) n.neighbours = ShelfNeighbourNodes(board, n.shelf);
}

bool PlanFits(const PlanBoard& board, int shelf, int itemCount) {
  if (shelf < 0 || static_cast<std::size_t>(shelf) >= board.shelves.size()) return false;
  const PlanShelf& s = board.shelves[static_cast<std::size_t>(shelf)];
  return !s.locked && s.node < 0 && s.capacity >= itemCount;
}

PlanOutcome SimulatePlacement(PlanBoard& board, const std::vector<std::int8_t>& items, int shelf) {
  PlanOutcome out;
  if (!PlanFits(board, shelf, static_cast<int>(items.size()))) return out;
  PlanNode node;
  node.shelf = shelf;
  node.slots = items;
  node.slots.resize(static_cast<std::size_t>(board.shelves[static_cast<std::size_t>(shelf)].capacity), 0);
  node.neighbours = ShelfNeighbourNodes(board, shelf);
  board.shelves[static_cast<std::size_t>(shelf)].node = static_cast<int>(board.nodes.size());
  board.nodes.push_back(std::move(node));
  // The placement's own search runs before the other nodes hear of the new one; after it they do,
  // and the searches that follow see them all.
  int paths = 0;
  for (int pass = 0; pass <= kPathsPerPlacement && paths < kPathsPerPlacement; ++pass) {
    const int moves = SearchPass(board);
    if (pass == 0) RefreshNeighbours(board);
    if (moves == 0) {
      if (pass > 0) break;
      continue;
    }
    ++paths;
    out.moves += moves;
    out.cleared += ClearAndPack(board);
    RefreshNeighbours(board);
  }
  return out;
}

PlanChoice PlanPlacement(const PlanBoard& board, const std::vector<std::vector<std::int8_t>>& waiting) {
  PlanChoice best;
  best.value = -std::numeric_limits<double>::infinity();
  std::vector<char> used(waiting.size(), 0);
  const int depth = LookAhead(board, waiting.size());
  for (std::size_t w = 0; w < waiting.size(); ++w) {
    for (std::size_t s = 0; s < board.shelves.size(); ++s) {
      if (!PlanFits(board, static_cast<int>(s), static_cast<int>(waiting[w].size()))) continue;
      PlanBoard copy = board;
      const PlanOutcome o = SimulatePlacement(copy, waiting[w], static_cast<int>(s));
      used[w] = 1;
      const double v = (kClearedPoint + kClearedNowPoint) * o.cleared + Weigh(copy, waiting, used, depth);
      used[w] = 0;
      if (v > best.value) best = {static_cast<int>(w), static_cast<int>(s), v};
    }
  }
  if (best.waiting < 0) best.value = 0;
  return best;
}

}  // namespace content
