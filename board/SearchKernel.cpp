#include "board/SearchKernel.h"

#include <algorithm>
#include <bit>
#include <functional>

#include "board/NodeHelper.h"
#include "board/NodeItem.h"
#include "board/SubPathScore.h"

namespace Main::Scripts::Sort {

namespace {
constexpr std::uint64_t Bit(int s) { return std::uint64_t{1} << s; }
int Lowest(std::uint64_t mask) { return std::countr_zero(mask); }
}  // namespace

std::int32_t SearchKernel::IndexOf(const Node* node) {
  const std::size_t mask = table_.size() - 1;
  for (std::size_t h = std::hash<const Node*>{}(node) & mask;; h = (h + 1) & mask) {
    if (!table_[h].first) return -1;
    if (table_[h].first == node) return table_[h].second;
  }
}

void SearchKernel::Add(Node* node) {
  const auto index = static_cast<std::int32_t>(nodes_.size());
  // Kept at most half full, so that a look-up ends at a free entry soon.
  if (2 * (nodes_.size() + 1) > table_.size()) {
    std::vector<std::pair<const Node*, std::int32_t>> old;
    old.swap(table_);
    table_.assign(old.empty() ? 64 : 2 * old.size(), {nullptr, 0});
    for (const auto& entry : old)
      if (entry.first) {
        const std::size_t mask = table_.size() - 1;
        std::size_t h = std::hash<const Node*>{}(entry.first) & mask;
        while (table_[h].first) h = (h + 1) & mask;
        table_[h] = entry;
      }
  }
  const std::size_t mask = table_.size() - 1;
  std::size_t h = std::hash<const Node*>{}(node) & mask;
  while (table_[h].first) h = (h + 1) & mask;
  table_[h] = {node, index};

  KNode k;
  k.size = static_cast<std::int32_t>(node->nodeSlots.size());
  k.slotBegin = static_cast<std::int32_t>(slots_.size());
  nodes_.push_back(k);
  nodeRefs_.emplace_back(node);
  nodePtrs_.push_back(node);
  for (const SlotHandle& handle : node->nodeSlots) {
    NodeSlot* slot = handle.Get();
    slots_.push_back(slot);
    items_.push_back(slot ? slot->GetItem() : nullptr);
    slotNode_.push_back(index);
    colourAt_.push_back(-1);
  }
}

void SearchKernel::Place(std::int32_t slot, std::int8_t colour) {
  KNode& k = nodes_[static_cast<std::size_t>(slotNode_[static_cast<std::size_t>(slot)])];
  const std::uint64_t bit = Bit(slot - k.slotBegin);
  colourAt_[static_cast<std::size_t>(slot)] = colour;
  k.full |= bit;
  k.open &= ~bit;
  k.colour[static_cast<std::size_t>(colour)] |= bit;
  const std::int32_t n = ++k.count[static_cast<std::size_t>(colour)];
  if (n >= matchCount_) k.matched |= 1u << colour;
}

void SearchKernel::Take(std::int32_t slot) {
  KNode& k = nodes_[static_cast<std::size_t>(slotNode_[static_cast<std::size_t>(slot)])];
  const std::uint64_t bit = Bit(slot - k.slotBegin);
  const std::int8_t colour = colourAt_[static_cast<std::size_t>(slot)];
  colourAt_[static_cast<std::size_t>(slot)] = -1;
  k.full &= ~bit;
  k.open |= bit;
  k.colour[static_cast<std::size_t>(colour)] &= ~bit;
  const std::int32_t n = --k.count[static_cast<std::size_t>(colour)];
  if (n <= 0 || n < matchCount_) k.matched &= ~(1u << colour);
}

void SearchKernel::MakeMove(std::int32_t from, std::int32_t target) {
  const std::int8_t colour = colourAt_[static_cast<std::size_t>(from)];
  KNode& source = nodes_[static_cast<std::size_t>(slotNode_[static_cast<std::size_t>(from)])];
  const bool tired = (source.tired >> (from - source.slotBegin)) & 1;
  source.tired &= ~Bit(from - source.slotBegin);
  Take(from);
  Place(target, colour);
  KNode& receiver = nodes_[static_cast<std::size_t>(slotNode_[static_cast<std::size_t>(target)])];
  if (tired) receiver.tired |= Bit(target - receiver.slotBegin);
}

bool SearchKernel::Build(const std::vector<engine::Ref<Node>>& order) {
  built_ = false;
  matchCount_ = NodeHelper::MatchCount;
  nodes_.clear();
  nodeRefs_.clear();
  nodePtrs_.clear();
  nb_.clear();
  nbPtrs_.clear();
  order_.clear();
  slots_.clear();
  items_.clear();
  colourAt_.clear();
  slotNode_.clear();
  for (auto& entry : table_) entry = {nullptr, 0};
  if (table_.empty()) table_.assign(64, {nullptr, 0});
  // Room for twice the board (nodes of up to 10 slots, 8 neighbours) at once, so that a board
  // growing in play does not grow the lists in one of its frames.
  const std::size_t room = std::max<std::size_t>(64, 2 * order.size());
  if (nodes_.capacity() < room) {
    nodes_.reserve(room);
    nodeRefs_.reserve(room);
    nodePtrs_.reserve(room);
    order_.reserve(room);
    nb_.reserve(room * 8);
    nbPtrs_.reserve(room * 8);
    slots_.reserve(room * 10);
    items_.reserve(room * 10);
    colourAt_.reserve(room * 10);
    slotNode_.reserve(room * 10);
  }

  // A node's place in the mirror, mirroring it first when it is not there yet; false for a node
  // too large for the masks.
  auto placeOf = [this](Node* node, std::int32_t& index) {
    index = IndexOf(node);
    if (index >= 0) return true;
    if (node->nodeSlots.size() > MaxSlots) return false;
    index = static_cast<std::int32_t>(nodes_.size());
    Add(node);
    return true;
  };
  for (const auto& ref : order) {
    Node* node = ref.Get();
    std::int32_t index = -1;
    if (node && !placeOf(node, index)) return false;
    order_.push_back(index);
  }
  // The neighbours and their neighbours are read by the scans and the scores: every node reached
  // is mirrored (the list grows while it is walked).
  for (std::size_t k = 0; k < nodePtrs_.size(); ++k) {
    const Node* node = nodePtrs_[k];
    nodes_[k].nbBegin = static_cast<std::int32_t>(nb_.size());
    nodes_[k].nbCount = static_cast<std::int32_t>(node->neighbourNodeList.size());
    for (const auto& ref : node->neighbourNodeList) {
      Node* neighbour = ref.Get();
      nbPtrs_.push_back(neighbour);
      std::int32_t index = -1;
      if (neighbour && !placeOf(neighbour, index)) return false;
      nb_.push_back(index);
    }
  }
  for (std::size_t k = 0; k < nodes_.size(); ++k) {
    KNode& node = nodes_[k];
    for (std::int32_t s = 0; s < node.size; ++s) {
      const std::int32_t id = node.slotBegin + s;
      const NodeSlot* slot = slots_[static_cast<std::size_t>(id)];
      if (!slot) continue;
      const NodeItem* item = slot->GetItem();
      if (!item) {
        node.open |= Bit(s);
        continue;
      }
      const std::int8_t colour = slot->ItemColour();
      if (colour < 0 || colour >= NodeSlot::OtherColour) return false;
      Place(id, colour);
      if (item->VisitedCount() >= NodeItem::MaxVisitedCap) node.tired |= Bit(s);
    }
  }
  passWorkBound_ = 0;
  for (const std::int32_t k : order_) {
    if (k < 0) continue;
    const KNode& node = nodes_[static_cast<std::size_t>(k)];
    passWorkBound_ += std::int64_t{node.size} * node.nbCount;
  }
  builtNodes_.assign(nodes_.begin(), nodes_.end());
  builtColourAt_.assign(colourAt_.begin(), colourAt_.end());
  built_ = true;
  return true;
}

bool SearchKernel::Matches() const {
  if (matchCount_ != NodeHelper::MatchCount) return false;
  for (std::size_t k = 0; k < nodes_.size(); ++k) {
    const Node* node = nodeRefs_[k].Get();
    if (node != nodePtrs_[k]) return false;
    const KNode& mirror = nodes_[k];
    if (node->nodeSlots.size() != static_cast<std::size_t>(mirror.size)) return false;
    for (std::int32_t s = 0; s < mirror.size; ++s) {
      const auto id = static_cast<std::size_t>(mirror.slotBegin + s);
      const NodeSlot* slot = node->nodeSlots[static_cast<std::size_t>(s)].Get();
      if (slot != slots_[id]) return false;
      const NodeItem* item = slot ? slot->GetItem() : nullptr;
      if (item != items_[id]) return false;
      if (!item) continue;
      if (slot->ItemColour() != colourAt_[id]) return false;
      const bool tired = item->VisitedCount() >= NodeItem::MaxVisitedCap;
      if (tired != (((mirror.tired >> s) & 1) != 0)) return false;
    }
    if (node->neighbourNodeList.size() != static_cast<std::size_t>(mirror.nbCount)) return false;
    for (std::int32_t i = 0; i < mirror.nbCount; ++i)
      if (node->neighbourNodeList[static_cast<std::size_t>(i)].Get() !=
          nbPtrs_[static_cast<std::size_t>(mirror.nbBegin + i)])
        return false;
  }
  return true;
}

bool SearchKernel::AllNeighboursFull(const KNode& node) const {
  for (std::int32_t i = 0; i < node.nbCount; ++i) {
    const std::int32_t m = nb_[static_cast<std::size_t>(node.nbBegin + i)];
    // A neighbour whose object is gone counts as not full.
    if (m < 0 || nodes_[static_cast<std::size_t>(m)].open != 0) return false;
  }
  return true;
}

bool SearchKernel::MultipleNeighbours(const KNode& node, int colour) const {
  int count = 0;
  for (std::int32_t i = 0; i < node.nbCount; ++i) {
    const std::int32_t m = nb_[static_cast<std::size_t>(node.nbBegin + i)];
    if (m >= 0 && nodes_[static_cast<std::size_t>(m)].colour[static_cast<std::size_t>(colour)] != 0 && ++count > 1)
      return true;
  }
  return false;
}

std::int32_t SearchKernel::Score(const KNode& receiver, int colour, bool fromElsewhere, bool multiple) const {
  // The receiver with the moved item in it: one more of the colour when it came from another node.
  const std::int32_t n = receiver.count[static_cast<std::size_t>(colour)] + (fromElsewhere ? 1 : 0);
  const bool match = (receiver.matched & ~(1u << colour)) != 0 || (n > 0 && n >= matchCount_);
  if (multiple)
    return SubPathScore::TransferPoint + (match ? SubPathScore::FullMatchPoint : 0) +
           SubPathScore::MultipleNeighbourMatchedPoint;
  return match ? SubPathScore::FullMatchPoint : SubPathScore::TransferPoint;
}

void SearchKernel::Offer(const KNode& sel, std::int32_t selected, std::int32_t slotId, int colour, std::int32_t m,
                         const KNode& nb, int first, std::int32_t& intoScore, Loop& loop) const {
  std::int32_t from, target, score;
  if (sel.open != 0 && !(nb.open == 0 && nb.matched != 0)) {
    if (intoScore < 0) intoScore = Score(sel, colour, m != selected, MultipleNeighbours(sel, colour));
    from = nb.slotBegin + first;
    target = sel.slotBegin + Lowest(sel.open);
    score = intoScore;
  } else {
    from = slotId;
    target = nb.slotBegin + Lowest(nb.open);
    score = Score(nb, colour, m != selected, MultipleNeighbours(nb, colour));
  }
  // The highest score; ties go to the candidate found last.
  if (score >= loop.bestScore) {
    loop.have = true;
    loop.bestFrom = from;
    loop.bestTarget = target;
    loop.bestScore = score;
  }
  loop.lastMove = true;
}

std::int64_t SearchKernel::GoOnAfterMeeting(std::int32_t selected, std::int32_t slot) {
  // The scan that met a tired item goes on after it, with what the board says now: the loop holds
  // the neighbour (its list is not asked again) and asks nothing before going on. Works on the
  // cursor, so that the pass's own loop state never leaves its registers.
  Loop loop{cur_.neighbour, cur_.nextSlot, cur_.limit, cur_.have, cur_.lastMove, bestFromId_, bestTargetId_,
            cur_.bestScore};
  const KNode& sel = nodes_[static_cast<std::size_t>(selected)];
  const std::int32_t slotId = sel.slotBegin + slot;
  const int colour = colourAt_[static_cast<std::size_t>(slotId)];  // -1: emptied meanwhile
  const KNode& nb = nodes_[static_cast<std::size_t>(scanNode_)];
  const std::int32_t j0 = loop.nextSlot;
  const std::uint64_t same =
      colour < 0 || j0 >= MaxSlots ? 0 : nb.colour[static_cast<std::size_t>(colour)] & (~std::uint64_t{0} << j0);
  const bool selOpen = sel.open != 0, nbOpen = nb.open != 0;
  const bool selTired = ((sel.tired >> slot) & 1) != 0;
  const bool decides = selOpen || nbOpen;
  const bool canMove = (selOpen && !(!nbOpen && nb.matched != 0)) || (nbOpen && !(!selOpen && sel.matched != 0));
  // The first slot of the colour decides where a move is possible; else each is a decision for
  // none, until a tired item is met.
  const std::uint64_t stop = canMove || selTired ? (same & (~same + 1)) : (nb.tired & same);
  std::int64_t examined = 0;
  loop.nextSlot = 0;
  if (stop == 0) {
    if (same != 0 && decides) loop.lastMove = false;
    examined = std::max(0, nb.size - j0);
    ++loop.neighbour;
  } else {
    const int at = Lowest(stop);
    examined = at + 1 - j0;
    if (selTired || ((nb.tired >> at) & 1) != 0) {
      if (decides && at != Lowest(same)) loop.lastMove = false;
      loop.nextSlot = at + 1;
    } else {
      std::int32_t intoScore = -1;
      Offer(sel, selected, slotId, colour, scanNode_, nb, at, intoScore, loop);
      ++loop.neighbour;
    }
  }
  cur_.neighbour = loop.neighbour;
  cur_.nextSlot = loop.nextSlot;
  cur_.have = loop.have;
  cur_.lastMove = loop.lastMove;
  cur_.bestScore = loop.bestScore;
  bestFromId_ = loop.bestFrom;
  bestTargetId_ = loop.bestTarget;
  return examined;
}

template <bool fromCursor>
bool SearchKernel::LoopNeighbours(std::int32_t selected, std::int32_t slot, std::int64_t& examined) {
  const KNode& sel = nodes_[static_cast<std::size_t>(selected)];
  const std::int32_t slotId = sel.slotBegin + slot;
  // A selected slot emptied by a re-entry matches no slot: its masks read as empty. A loop from its
  // start has had no re-entry: its slot is full and its best move fits the board (both checks
  // cost the innermost loop a sixth of its time, so they are left to resumed loops).
  const std::int8_t c = colourAt_[static_cast<std::size_t>(slotId)];
  [[maybe_unused]] const bool emptied = fromCursor && c < 0;
  const int colour = emptied ? 0 : c;
  const bool selOpen = sel.open != 0;
  // Full with a match: no move is possible, every slot of the colour decides for none.
  const bool selFullMatch = !selOpen && sel.matched != 0;
  const bool selTired = ((sel.tired >> slot) & 1) != 0;
  // The loop's state.
  std::int32_t i = 0, limit = sel.nbCount;
  bool have = false, lastMove = false;
  std::int32_t bestFrom = 0, bestTarget = 0, bestScore = 0;
  if constexpr (fromCursor) {
    i = cur_.neighbour;
    limit = std::min(cur_.limit, sel.nbCount);
    have = cur_.have;
    lastMove = cur_.lastMove;
    bestFrom = bestFromId_;
    bestTarget = bestTargetId_;
    bestScore = cur_.bestScore;
  }
  std::int32_t intoScore = -1;  // every move into the selected node scores the same
  for (; i < limit; ++i) {
    const std::int32_t m = nb_[static_cast<std::size_t>(sel.nbBegin + i)];
    if (m < 0) continue;
    const KNode& nb = nodes_[static_cast<std::size_t>(m)];
    const bool nbOpen = nb.open != 0;
    if (!nbOpen && nb.matched != 0) continue;
    if (!selOpen && !nbOpen) continue;
    std::uint64_t same = nb.colour[static_cast<std::size_t>(colour)];
    if constexpr (fromCursor) same = emptied ? 0 : same;
    if (same == 0) {
      examined += nb.size;
      continue;
    }
    const int first = Lowest(same);
    std::int32_t metAt = -1;
    if (selFullMatch) {
      const std::uint64_t tired = selTired ? (same & (~same + 1)) : (nb.tired & same);
      if (tired == 0) {
        lastMove = false;
        examined += nb.size;
        continue;
      }
      metAt = Lowest(tired);
      if (metAt != first) lastMove = false;
    } else if (selTired || ((nb.tired >> first) & 1) != 0) {
      metAt = first;
    }
    if (metAt >= 0) {
      examined += metAt + 1;
      scanNode_ = m;
      cur_.neighbour = i;
      cur_.nextSlot = metAt + 1;
      if constexpr (!fromCursor) cur_.limit = sel.nbCount;
      cur_.have = have;
      cur_.lastMove = lastMove;
      cur_.bestScore = bestScore;
      bestFromId_ = bestFrom;
      bestTargetId_ = bestTarget;
      return false;
    }
    examined += first + 1;
    Loop offer{0, 0, 0, have, lastMove, bestFrom, bestTarget, bestScore};
    Offer(sel, selected, slotId, colour, m, nb, first, intoScore, offer);
    have = offer.have;
    lastMove = offer.lastMove;
    bestFrom = offer.bestFrom;
    bestTarget = offer.bestTarget;
    bestScore = offer.bestScore;
  }
  if (!have || !lastMove) return true;
  // A move found before a re-entry may no longer fit the board: it would lose an item.
  if constexpr (fromCursor) {
    if (bestFrom < 0 || bestTarget < 0 || colourAt_[static_cast<std::size_t>(bestFrom)] < 0 ||
        colourAt_[static_cast<std::size_t>(bestTarget)] >= 0)
      return true;
  }
  pass_.push_back(bestFrom);
  pass_.push_back(bestTarget);
  pass_.push_back(bestScore);
  MakeMove(bestFrom, bestTarget);
  return true;
}

void SearchKernel::Flush(std::vector<Move>& moves) {
  for (std::size_t i = 0; i + 2 < pass_.size(); i += 3)
    moves.push_back({slots_[static_cast<std::size_t>(pass_[i])], slots_[static_cast<std::size_t>(pass_[i + 1])],
                     pass_[i + 2]});
  pass_.clear();
}

void SearchKernel::BeginPass() {
  pass_.clear();
  cur_ = Cursor();
  scanNode_ = -1;
}

void SearchKernel::Stop(std::int32_t order, std::int32_t slot) {
  const std::int32_t k = order_[static_cast<std::size_t>(order)];
  const KNode& node = nodes_[static_cast<std::size_t>(k)];
  const KNode& nb = nodes_[static_cast<std::size_t>(scanNode_)];
  cur_.order = order;
  cur_.slot = slot;
  cur_.inLoop = true;
  cur_.selectedNode = nodePtrs_[static_cast<std::size_t>(k)];
  cur_.selectedSlot = slots_[static_cast<std::size_t>(node.slotBegin + slot)];
  cur_.neighbourNode = nodePtrs_[static_cast<std::size_t>(scanNode_)];
  cur_.neighbourSlot = slots_[static_cast<std::size_t>(nb.slotBegin + cur_.nextSlot - 1)];
  cur_.bestFrom = cur_.have && bestFromId_ >= 0 ? slots_[static_cast<std::size_t>(bestFromId_)] : nullptr;
  cur_.bestTarget = cur_.have && bestTargetId_ >= 0 ? slots_[static_cast<std::size_t>(bestTargetId_)] : nullptr;
}

SearchKernel::PassResult SearchKernel::RunPass(std::vector<Move>& moves, std::int64_t& examined, std::int64_t& work) {
  // Summed in locals and added at the end: the loop writes no memory it could be reading, and
  // nothing takes the locals' addresses (they stay in registers).
  std::int64_t passExamined = 0, passWork = 0;
  const auto orderCount = static_cast<std::int32_t>(order_.size());
  std::int32_t o = 0, s = 0;
  bool met = false;
  bool resumed = cur_.inLoop;
  if (resumed) {
    // Inside a node's turn and a slot's loop, after a meeting.
    o = cur_.order;
    s = cur_.slot;
    const std::int32_t k = order_[static_cast<std::size_t>(o)];
    if (cur_.nextSlot > 0) passExamined += GoOnAfterMeeting(k, s);
    met = cur_.nextSlot > 0 || !LoopNeighbours<true>(k, s, passExamined);
    if (!met) ++s;
  }
  for (; !met && o < orderCount; ++o, s = 0) {
    const std::int32_t k = order_[static_cast<std::size_t>(o)];
    if (k < 0) continue;
    const KNode& node = nodes_[static_cast<std::size_t>(k)];
    // Asked when the node's turn comes, on the board as this pass has left it so far.
    if (!resumed && node.open == 0 && (node.matched != 0 || AllNeighboursFull(node))) continue;
    resumed = false;
    for (; s < node.size; ++s) {
      if (((node.full >> s) & 1) == 0) continue;
      passWork += node.nbCount;
      if (!LoopNeighbours<false>(k, s, passExamined)) {
        met = true;
        break;
      }
    }
    if (met) break;
  }
  examined += passExamined;
  work += passWork;
  if (met) {
    Stop(o, s);
    Flush(moves);
    return PassResult::Met;
  }
  // Back to the built board: a copy of the node records and colours is cheaper than undoing moves.
  std::copy(builtNodes_.begin(), builtNodes_.end(), nodes_.begin());
  std::copy(builtColourAt_.begin(), builtColourAt_.end(), colourAt_.begin());
  Flush(moves);
  return PassResult::Done;
}

std::int32_t SearchKernel::SlotIdOf(const NodeSlot* slot) {
  const Node* node = slot ? slot->GetParentNode() : nullptr;
  const std::int32_t k = node ? IndexOf(node) : -1;
  if (k < 0) return -1;
  const KNode& mirror = nodes_[static_cast<std::size_t>(k)];
  for (std::int32_t s = 0; s < mirror.size; ++s)
    if (slots_[static_cast<std::size_t>(mirror.slotBegin + s)] == slot) return mirror.slotBegin + s;
  return -1;
}

bool SearchKernel::Refresh(bool asBuilt) {
  if (!built_ || matchCount_ != NodeHelper::MatchCount) return false;
  for (std::size_t k = 0; k < nodes_.size(); ++k) {
    const Node* node = nodeRefs_[k].Get();
    if (node != nodePtrs_[k]) return false;
    KNode& mirror = nodes_[k];
    if (node->nodeSlots.size() != static_cast<std::size_t>(mirror.size)) return false;
    std::uint64_t tired = 0;
    for (std::int32_t s = 0; s < mirror.size; ++s) {
      const auto id = static_cast<std::size_t>(mirror.slotBegin + s);
      const NodeSlot* slot = node->nodeSlots[static_cast<std::size_t>(s)].Get();
      if (slot != slots_[id]) return false;
      if (!slot) continue;
      if (slot->ItemColour() != colourAt_[id]) return false;
      const NodeItem* item = slot->GetItem();
      if (asBuilt) items_[id] = const_cast<NodeItem*>(item);
      if (item && item->VisitedCount() >= NodeItem::MaxVisitedCap) tired |= Bit(s);
    }
    mirror.tired = tired;
    if (node->neighbourNodeList.size() != static_cast<std::size_t>(mirror.nbCount)) return false;
    for (std::int32_t i = 0; i < mirror.nbCount; ++i)
      if (node->neighbourNodeList[static_cast<std::size_t>(i)].Get() !=
          nbPtrs_[static_cast<std::size_t>(mirror.nbBegin + i)])
        return false;
  }
  if (asBuilt) {
    builtNodes_.assign(nodes_.begin(), nodes_.end());
    builtColourAt_.assign(colourAt_.begin(), colourAt_.end());
  }
  return true;
}

bool SearchKernel::Resume(const std::vector<engine::Ref<Node>>& order) {
  // Nothing but the counts changed: the pass's place and its best move stand as they are.
  if (Refresh(false)) return true;
  if (!Build(order)) return false;
  const std::int32_t k = order_[static_cast<std::size_t>(cur_.order)];
  if (k < 0 || nodePtrs_[static_cast<std::size_t>(k)] != cur_.selectedNode) return false;
  const KNode& node = nodes_[static_cast<std::size_t>(k)];
  if (cur_.slot >= node.size || slots_[static_cast<std::size_t>(node.slotBegin + cur_.slot)] != cur_.selectedSlot)
    return false;
  scanNode_ = IndexOf(cur_.neighbourNode);
  if (scanNode_ < 0) return false;
  if (cur_.have) {
    // A slot gone since reads as no move (the objects' check); one that lives on must be mirrored.
    NodeSlot* from = cur_.bestFrom.Get();
    NodeSlot* target = cur_.bestTarget.Get();
    bestFromId_ = from ? SlotIdOf(from) : -1;
    bestTargetId_ = target ? SlotIdOf(target) : -1;
    if ((from && bestFromId_ < 0) || (target && bestTargetId_ < 0)) return false;
  }
  return true;
}

}  // namespace Main::Scripts::Sort
