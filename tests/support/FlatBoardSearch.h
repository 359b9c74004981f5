#pragma once
// The same search as AlgoManager::MainLoop (steps 3 to 5: n passes, undo, best path) on flat arrays:
// no objects, no handles. It is the yardstick of the benchmark and the oracle of the equivalence
// test. It does not run the re-entrant pass of the visit cap; it reports reaching the cap instead.
#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "board/NodeHelper.h"
#include "board/Path.h"
#include "support/BoardBuilder.h"

namespace testsupport::flat {

struct Board {
  std::vector<std::int32_t> slotBegin;  // per node: its first slot in the slot arrays
  std::vector<std::int32_t> slotCount;
  std::vector<std::int8_t> colour;  // per slot: the held item's colour, -1 when empty
  std::vector<std::uint8_t> visits;  // per slot: the held item's visit count
  std::vector<std::int32_t> nbBegin;  // per node: its neighbour list in `nb`
  std::vector<std::int32_t> nbCount;
  std::vector<std::int32_t> nb;
  std::vector<std::uint8_t> alive;  // per node
  std::vector<std::int32_t> registry;  // placed nodes in registration order
  std::int32_t matchCount = 5;
};

struct Move {
  std::int32_t from;
  std::int32_t target;
  std::int32_t score;
  bool operator==(const Move&) const = default;
};

class Search {
 public:
  // The best path of one MainLoop, the number of neighbour slots examined, and whether an item
  // reached its visit cap (then the result is not comparable: the object search re-enters there).
  const std::vector<Move>& Run(Board& b) {
    b_ = &b;
    examinations = 0;
    sameColour = 0;
    scans = 0;
    candidates = 0;
    reachedVisitCap = false;
    const std::size_t n = b.registry.size();
    if (candidates_.size() < n) candidates_.resize(n);
    std::size_t best = 0;
    std::int32_t bestScore = 0;
    for (std::size_t i = 0; i < n; ++i) {
      std::vector<Move>& path = candidates_[i];
      path.clear();
      InnerLoop(path);
      for (auto it = path.rbegin(); it != path.rend(); ++it) MoveItem(it->target, it->from);
      std::int32_t score = 0;
      for (const Move& m : path) score += m.score;
      if (score >= bestScore) {
        bestScore = score;
        best = i;
      }
    }
    if (n == 0) {
      candidates_.resize(1);
      candidates_[0].clear();
    }
    return candidates_[best];
  }

  std::int64_t examinations = 0;
  std::int64_t sameColour = 0;  // examinations that met the selected item's colour
  std::int64_t scans = 0;       // neighbours whose slots were scanned for a selected slot
  std::int64_t candidates = 0;  // candidate moves recorded (at most one per scan)
  bool reachedVisitCap = false;

 private:
  bool Empty(std::int32_t s) const { return b_->colour[static_cast<std::size_t>(s)] < 0; }
  std::int8_t Colour(std::int32_t s) const { return b_->colour[static_cast<std::size_t>(s)]; }
  std::int32_t Begin(std::int32_t node) const { return b_->slotBegin[static_cast<std::size_t>(node)]; }
  std::int32_t End(std::int32_t node) const { return Begin(node) + b_->slotCount[static_cast<std::size_t>(node)]; }
  bool Alive(std::int32_t node) const { return b_->alive[static_cast<std::size_t>(node)] != 0; }

  std::int32_t EmptySlot(std::int32_t node) const {
    for (std::int32_t s = Begin(node), e = End(node); s < e; ++s)
      if (Empty(s)) return s;
    return -1;
  }
  bool AnyEmpty(std::int32_t node) const { return EmptySlot(node) >= 0; }
  bool AnyMatch(std::int32_t node) const {
    std::array<std::int32_t, 7> counts{};
    for (std::int32_t s = Begin(node), e = End(node); s < e; ++s)
      if (!Empty(s) && ++counts[static_cast<std::size_t>(Colour(s))] >= b_->matchCount) return true;
    return false;
  }
  bool FullAndMatch(std::int32_t node) const { return !AnyEmpty(node) && AnyMatch(node); }
  bool FullAndNeighboursFull(std::int32_t node) const {
    if (AnyEmpty(node)) return false;
    for (std::int32_t i = 0; i < b_->nbCount[static_cast<std::size_t>(node)]; ++i) {
      const std::int32_t m = b_->nb[static_cast<std::size_t>(b_->nbBegin[static_cast<std::size_t>(node)] + i)];
      if (!Alive(m) || AnyEmpty(m)) return false;
    }
    return true;
  }
  bool MultipleNeighbours(std::int32_t node, std::int8_t colour) const {
    int count = 0;
    for (std::int32_t i = 0; i < b_->nbCount[static_cast<std::size_t>(node)]; ++i) {
      const std::int32_t m = b_->nb[static_cast<std::size_t>(b_->nbBegin[static_cast<std::size_t>(node)] + i)];
      if (!Alive(m)) continue;
      for (std::int32_t s = Begin(m), e = End(m); s < e; ++s)
        if (Colour(s) == colour) {
          if (++count > 1) return true;
          break;
        }
    }
    return false;
  }
  void MoveItem(std::int32_t from, std::int32_t to) {
    auto f = static_cast<std::size_t>(from), t = static_cast<std::size_t>(to);
    b_->colour[t] = b_->colour[f];
    b_->visits[t] = b_->visits[f];
    b_->colour[f] = -1;
    b_->visits[f] = 0;
  }
  std::int32_t Score(std::int32_t judged, bool multiple) const {
    const bool match = AnyMatch(judged);
    if (multiple) return 1 + (match ? 6 : 0) + 3;
    return match ? 6 : 1;
  }
  // Tries the move, scores it on the receiving node, records it and takes it back.
  void Trial(std::int32_t from, std::int32_t target, std::int32_t receiver, bool multiple) {
    MoveItem(from, target);
    neighbourPath_.push_back({from, target, Score(receiver, multiple)});
    MoveItem(target, from);
  }

  void InnerLoop(std::vector<Move>& path) {
    for (std::int32_t node : b_->registry) {
      if (!Alive(node)) continue;
      if (FullAndMatch(node) || FullAndNeighboursFull(node)) continue;
      for (std::int32_t s = Begin(node), e = End(node); s < e; ++s)
        if (!Empty(s)) LoopNeighbours(node, s, path);
    }
  }

  // Facts about a node hold until the board changes; trial moves are undone at once, and this
  // search has no inner pass, so they hold for one scan over the neighbours (as in the object
  // search, which reads them again after an inner pass).
  struct Facts {
    std::int32_t firstEmpty = -1;
    signed char fullAndMatch = -1;
  };
  bool FullAndMatch(std::int32_t node, Facts& f) const {
    if (f.fullAndMatch < 0) f.fullAndMatch = (f.firstEmpty < 0 && AnyMatch(node)) ? 1 : 0;
    return f.fullAndMatch == 1;
  }

  void LoopNeighbours(std::int32_t sel, std::int32_t selSlot, std::vector<Move>& path) {
    neighbourPath_.clear();
    bool found = false;
    Facts selFacts{EmptySlot(sel), -1};
    signed char selMultiple = -1;
    std::int32_t intoSelectedScore = -1;  // every move into the selected node scores the same
    const std::int32_t count = b_->nbCount[static_cast<std::size_t>(sel)];
    for (std::int32_t i = 0; i < count; ++i) {
      const std::int32_t nbNode = b_->nb[static_cast<std::size_t>(b_->nbBegin[static_cast<std::size_t>(sel)] + i)];
      if (!Alive(nbNode)) continue;
      Facts nbFacts{EmptySlot(nbNode), -1};
      if (FullAndMatch(nbNode, nbFacts)) continue;
      if (selFacts.firstEmpty < 0 && nbFacts.firstEmpty < 0) continue;
      ++scans;
      for (std::int32_t s = Begin(nbNode), e = End(nbNode); s < e; ++s) {
        ++examinations;
        if (Empty(s) || Empty(selSlot) || Colour(s) != Colour(selSlot)) continue;
        ++sameColour;
        if (b_->visits[static_cast<std::size_t>(selSlot)] >= sort::NodeItem::MaxVisitedCap ||
            b_->visits[static_cast<std::size_t>(s)] >= sort::NodeItem::MaxVisitedCap) {
          reachedVisitCap = true;
          continue;
        }
        if (selFacts.firstEmpty >= 0 || nbFacts.firstEmpty >= 0) {
          found = false;
          if (selFacts.firstEmpty >= 0 && !FullAndMatch(nbNode, nbFacts)) {
            if (intoSelectedScore < 0) {
              if (selMultiple < 0) selMultiple = MultipleNeighbours(sel, Colour(selSlot)) ? 1 : 0;
              Trial(s, selFacts.firstEmpty, sel, selMultiple == 1);
              intoSelectedScore = neighbourPath_.back().score;
            } else {
              neighbourPath_.push_back({s, selFacts.firstEmpty, intoSelectedScore});
            }
            found = true;
          } else if (nbFacts.firstEmpty >= 0 && !FullAndMatch(sel, selFacts)) {
            Trial(selSlot, nbFacts.firstEmpty, nbNode, MultipleNeighbours(nbNode, Colour(s)));
            found = true;
          }
          if (found) {
            ++candidates;
            break;
          }
        }
      }
    }
    if (!found || neighbourPath_.empty()) return;
    const Move* best = nullptr;
    std::int32_t bestScore = 0;
    for (const Move& m : neighbourPath_)
      if (m.score >= bestScore) {
        bestScore = m.score;
        best = &m;
      }
    path.push_back(*best);
    MoveItem(best->from, best->target);
  }

  Board* b_ = nullptr;
  std::vector<std::vector<Move>> candidates_;
  std::vector<Move> neighbourPath_;
};

// The object board written as flat arrays, with the slot numbering used to compare paths.
struct Snapshot {
  Board board;
  std::unordered_map<const sort::NodeSlot*, std::int32_t> slotIndex;

  std::vector<Move> Moves(const sort::Path& path) const {
    std::vector<Move> out;
    for (const sort::SubPath& s : path.GetSubPathList()) {
      auto f = slotIndex.find(s.fromSlot.Get());
      auto t = slotIndex.find(s.targetSlot.Get());
      out.push_back({f == slotIndex.end() ? -1 : f->second, t == slotIndex.end() ? -1 : t->second, s.subPathScore});
    }
    return out;
  }
};

// Visit counts cannot be read from an item without resetting them, so the caller passes them
// (item -> count; absent means 0).
inline Snapshot FromObjects(const BoardBuilder& builder,
                            const std::unordered_map<const sort::NodeItem*, int>& visitCounts = {}) {
  Snapshot snap;
  Board& b = snap.board;
  std::unordered_map<const sort::Node*, std::int32_t> nodeIndex;
  for (std::size_t i = 0; i < builder.nodes.size(); ++i)
    if (builder.nodes[i]) nodeIndex[builder.nodes[i].Get()] = static_cast<std::int32_t>(i);
  for (const auto& ref : builder.nodes) {
    const sort::Node* node = ref.Get();
    const bool alive = node != nullptr;
    b.alive.push_back(alive ? 1 : 0);
    b.slotBegin.push_back(static_cast<std::int32_t>(b.colour.size()));
    b.slotCount.push_back(alive ? static_cast<std::int32_t>(node->nodeSlots.size()) : 0);
    if (alive)
      for (const auto& slot : node->nodeSlots) {
        const sort::NodeItem* item = slot ? slot->GetItem() : nullptr;
        snap.slotIndex[slot.Get()] = static_cast<std::int32_t>(b.colour.size());
        b.colour.push_back(item ? static_cast<std::int8_t>(item->nodeItemType) : std::int8_t{-1});
        auto v = item ? visitCounts.find(item) : visitCounts.end();
        b.visits.push_back(v == visitCounts.end() ? 0 : static_cast<std::uint8_t>(v->second));
      }
    b.nbBegin.push_back(static_cast<std::int32_t>(b.nb.size()));
    b.nbCount.push_back(alive ? static_cast<std::int32_t>(node->neighbourNodeList.size()) : 0);
    if (alive)
      for (const auto& n : node->neighbourNodeList) {
        auto it = n ? nodeIndex.find(n.Get()) : nodeIndex.end();
        // A neighbour that is gone (or unknown to the builder) is a dead node of its own.
        b.nb.push_back(it == nodeIndex.end() ? -1 : it->second);
      }
  }
  // Entries that are gone point at one extra node that is not alive.
  const auto dead = static_cast<std::int32_t>(b.alive.size());
  for (auto& m : b.nb)
    if (m < 0) m = dead;
  b.alive.push_back(0);
  b.slotBegin.push_back(static_cast<std::int32_t>(b.colour.size()));
  b.slotCount.push_back(0);
  b.nbBegin.push_back(static_cast<std::int32_t>(b.nb.size()));
  b.nbCount.push_back(0);
  for (const auto& ref : builder.registry->allPlacedNodeList) {
    auto it = ref ? nodeIndex.find(ref.Get()) : nodeIndex.end();
    b.registry.push_back(it == nodeIndex.end() ? dead : it->second);
  }
  b.matchCount = sort::NodeHelper::MatchCount;
  return snap;
}

}  // namespace testsupport::flat
