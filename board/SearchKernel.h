#pragma once
// The auto-sort search's passes on a mirror of the board: per node a bit per slot for the full
// slots, the free ones and each colour, so that a neighbour's scan for a colour is a mask test
// instead of a walk over its slots. The mirror is built from the board's objects for one search
// and never written back; the objects stay the truth the rest of the game sees. A pass here finds
// the same moves, in the same order, with the same examination count as the pass on the objects.
//
// What the mirror cannot do it hands back: a pass that meets an item at its visit cap re-enters
// the search on the objects, so it is run there (the mirror says so and is left as it was).
#include <array>
#include <cstdint>
#include <vector>

#include "board/Node.h"
#include "board/NodeSlot.h"
#include "engine/core/Ref.h"

namespace Main::Scripts::Sort {

class SearchKernel {
 public:
  static constexpr int MaxSlots = 64;

  struct Move {
    NodeSlot* from;
    NodeSlot* target;
    std::int32_t score;
  };
  enum class PassResult { Done, NeedsObjects };

  // Mirrors the nodes of `order` (the search's copy of the registry, in its order) and every node
  // reached from them through neighbour lists (a score reads the neighbours' neighbours). False when the board is one the mirror does not model (a node of more
  // than MaxSlots slots, an item whose colour is outside the enumeration); the search then runs on
  // the objects. Reuses its storage.
  bool Build(const std::vector<engine::Ref<Node>>& order);

  // The board is still as it was built: the same nodes alive, slots, items, colours, tired items,
  // neighbour lists and match count. Between passes the mirror is at its built state.
  bool Matches() const;

  // One pass over the order. Its moves are appended to `moves` (read them before the next Build),
  // its examinations added to `examined`, its neighbour visits to `work`. The moves are undone
  // before it returns, so every pass starts from the built board. NeedsObjects: nothing is added.
  PassResult RunPass(std::vector<Move>& moves, std::int64_t& examined, std::int64_t& work);
  // The neighbour visits of a pass at most (every slot of every node of the order full).
  std::int64_t PassWorkBound() const { return passWorkBound_; }

 private:
  struct KNode {
    std::uint64_t full = 0;
    std::uint64_t open = 0;   // slots an item can go to: present and empty
    std::uint64_t tired = 0;  // slots whose item has reached its visit cap
    std::array<std::uint64_t, 7> colour{};
    std::array<std::int32_t, 7> count{};
    std::uint32_t matched = 0;  // a bit per colour present at least MatchCount times
    std::int32_t size = 0;      // entries of nodeSlots, destroyed slots included
    std::int32_t slotBegin = 0;
    std::int32_t nbBegin = 0;
    std::int32_t nbCount = 0;
  };

  std::int32_t IndexOf(const Node* node);
  void Add(Node* node);
  void Place(std::int32_t slot, std::int8_t colour);
  void Take(std::int32_t slot);
  void MakeMove(std::int32_t from, std::int32_t target);
  bool AllNeighboursFull(const KNode& node) const;
  bool MultipleNeighbours(const KNode& node, int colour) const;
  std::int32_t Score(const KNode& receiver, int colour, bool fromElsewhere, bool multiple) const;
  // False: an item at its visit cap was met.
  bool LoopNeighbours(std::int32_t selected, std::int32_t slot, std::vector<std::int32_t>& pass,
                      std::int64_t& examined, std::int64_t& work);

  std::int32_t matchCount_ = 5;
  std::int64_t passWorkBound_ = 0;
  std::vector<KNode> nodes_;
  std::vector<engine::Ref<Node>> nodeRefs_;
  std::vector<Node*> nodePtrs_;
  std::vector<std::int32_t> nb_;        // neighbour entries; -1 for one whose object is gone
  std::vector<Node*> nbPtrs_;           // as built, for Matches
  std::vector<std::int32_t> order_;     // per entry of the order: its node, -1 when gone
  std::vector<NodeSlot*> slots_;        // per mirrored slot
  std::vector<NodeItem*> items_;        // as built, for Matches
  std::vector<std::int8_t> colourAt_;   // current colour per slot, -1 when empty
  std::vector<std::int32_t> slotNode_;  // the node of each slot
  std::vector<std::int32_t> pass_;      // the current pass's moves as (from, target, score) triples
  // The board as built: every pass starts from it.
  std::vector<KNode> builtNodes_;
  std::vector<std::int8_t> builtColourAt_;
  // Node -> index, open addressing over a power-of-two table (index + 1; 0 is free).
  std::vector<std::pair<const Node*, std::int32_t>> table_;
};

}  // namespace Main::Scripts::Sort
