#pragma once
// The auto-sort search's passes on a mirror of the board: per node a bit per slot for the full
// slots, the free ones and each colour, so that a neighbour's scan for a colour is a mask test
// instead of a walk over its slots. The mirror is built from the board's objects for one search
// and never written back; the objects stay the truth the rest of the game sees. A pass here finds
// the same moves, in the same order, with the same examination count as the pass on the objects.
//
// What the mirror cannot do it hands back. A pass that meets an item at its visit cap re-enters the
// search on the objects: the pass stops there (Met), its caller puts the pass's moves so far on the
// objects and re-enters, and the pass goes on from the same place on a mirror built again from the
// objects as the re-entry left them (Resume). Where the mirror cannot take it on, the caller goes on
// on the objects from the pass's place (Position).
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
  enum class PassResult { Done, Met };

  // Where a pass stands, told in the objects' terms (entries of the order, of a node's slots and
  // of its neighbour list), so that it can go on on a mirror built again or on the objects.
  struct Cursor {
    std::int32_t order = 0;     // the entry of the order whose turn it is
    std::int32_t slot = 0;      // the selected node's slot whose neighbour loop runs
    std::int32_t neighbour = 0; // the entry of the neighbour list being scanned
    std::int32_t nextSlot = 0;  // the scanned neighbour's first slot not examined yet (0: none examined)
    std::int32_t limit = 0;     // the neighbour count fixed when the loop began
    bool inLoop = false;        // inside the node's turn and the slot's neighbour loop (after a meeting)
    // The loop's best move so far (ties go to the later one) and whether its last decision was a move.
    bool have = false;
    bool lastMove = false;
    std::int32_t bestScore = 0;
    engine::Ref<NodeSlot> bestFrom, bestTarget;
    // The meeting: the objects the loop holds, as the objects' loop holds them.
    Node* selectedNode = nullptr;
    NodeSlot* selectedSlot = nullptr;
    Node* neighbourNode = nullptr;
    NodeSlot* neighbourSlot = nullptr;
  };

  // Mirrors the nodes of `order` (the search's copy of the registry, in its order) and every node
  // reached from them through neighbour lists (a score reads the neighbours' neighbours). False when the board is one the mirror does not model (a node of more
  // than MaxSlots slots, an item whose colour is outside the enumeration); the search then runs on
  // the objects. Reuses its storage.
  bool Build(const std::vector<engine::Ref<Node>>& order);

  // The board is still as it was built: the same nodes alive, slots, items, colours, tired items,
  // neighbour lists and match count. Between passes the mirror is at its built state.
  bool Matches() const;

  // A pass over the order, from the built board.
  void BeginPass();
  // Runs the pass on from where it stands. Its moves since the last call are appended to `moves`
  // (read them before the next Build), its examinations since then added to `examined`, its
  // neighbour visits to `work`. Done: the pass has ended and the mirror is back at its built state.
  // Met: the pass has met an item at its visit cap (Position() tells where: the examination of
  // that slot is counted), and the mirror holds the pass's moves so far.
  PassResult RunPass(std::vector<Move>& moves, std::int64_t& examined, std::int64_t& work);
  // After a meeting, once the objects carry the pass's moves so far and the re-entry has run: the
  // mirror reads the board again (Refresh, or Build where more than the counts changed), and the
  // pass stands where it stopped. False when the mirror cannot take it on from there (a board it
  // does not model, or a node or slot the loop holds is no longer mirrored where it was);
  // Position() stays valid for the objects.
  bool Resume(const std::vector<engine::Ref<Node>>& order);
  // The objects hold what the mirror holds now but for the items' identities and visit counts:
  // those are read again (the tired items, and, with `asBuilt`, the items and the built board the
  // passes start from). False when anything else differs; the mirror must then be built again.
  // Far cheaper than Build: after a re-entry the board is the same but for the counts it reset.
  bool Refresh(bool asBuilt);
  const Cursor& Position() const { return cur_; }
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
  // A neighbour loop's state (see Cursor), the moves as mirrored slots.
  struct Loop {
    std::int32_t neighbour, nextSlot, limit;
    bool have, lastMove;
    std::int32_t bestFrom, bestTarget, bestScore;
  };
  // The neighbour loop of `slot`, from its start or (`fromCursor`) from where cur_ stands; its
  // best move is made at its end. False: an item at its visit cap was met (cur_ tells where).
  template <bool fromCursor>
  bool LoopNeighbours(std::int32_t selected, std::int32_t slot, std::int64_t& examined);
  // The rest of the scan that met a tired item, after a re-entry, on cur_ (kept out of the loop
  // above); its examinations. cur_.nextSlot > 0: it met another.
  [[gnu::noinline]] std::int64_t GoOnAfterMeeting(std::int32_t selected, std::int32_t slot);
  // The move of neighbour `m`'s first slot of the colour, kept when it is the loop's best so far.
  [[gnu::always_inline]] inline void Offer(const KNode& sel, std::int32_t selected, std::int32_t slotId, int colour,
                                           std::int32_t m, const KNode& nb, int first, std::int32_t& intoScore,
                                           Loop& loop) const;
  // Keeps in cur_ where the pass met a tired item, in the objects' terms too.
  void Stop(std::int32_t order, std::int32_t slot);
  // The mirrored slot of an object slot; -1 when it is not mirrored.
  std::int32_t SlotIdOf(const NodeSlot* slot);
  void Flush(std::vector<Move>& moves);

  std::int32_t matchCount_ = 5;
  bool built_ = false;  // the last Build ended well (one that gave up leaves a partial mirror)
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
  Cursor cur_;
  // The cursor's best move and scanned neighbour as mirror indices.
  std::int32_t bestFromId_ = 0, bestTargetId_ = 0, scanNode_ = -1;
  // The board as built: every pass starts from it.
  std::vector<KNode> builtNodes_;
  std::vector<std::int8_t> builtColourAt_;
  // Node -> index, open addressing over a power-of-two table (index + 1; 0 is free).
  std::vector<std::pair<const Node*, std::int32_t>> table_;
};

}  // namespace Main::Scripts::Sort
