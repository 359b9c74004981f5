#include "board/AlgoManager.h"

#include <algorithm>
#include <limits>
#include <string>

#include "board/AllNodes.h"
#include "board/NodeAnimationManager.h"
#include "board/NodeHelper.h"
#include "board/SubPathScore.h"
#include "engine/core/BlockPool.h"
#include "engine/core/Log.h"

namespace Main::Scripts::Sort {

namespace {
constexpr std::size_t kNeighbourPathReserve = 32;
constexpr std::size_t kPathReserve = 32;
constexpr std::size_t kNodeListReserve = 64;
}  // namespace

void AlgoManager::OnEnable() {
  _subscriptions.Add(NodePlacedAction, [this](bool isNewInput) { MainLoop(isNewInput); });
}

void AlgoManager::OnDisable() {
  _subscriptions.Clear();
  if (_pending) {
    _pending = false;
    _searchDepth = std::max(0, _searchDepth - 1);
    MainLoopScratch& scratch = *_mainLoopScratch[0];
    scratch.passes.clear();
    scratch.moves.clear();
    scratch.nodes.clear();
  }
}

void AlgoManager::Start() {
  if (matchCount < 1) {
    engine::Debug::LogError("AlgoManager: matchCount " + std::to_string(matchCount) +
                                " is below 1; keeping " + std::to_string(NodeHelper::MatchCount),
                            this);
    return;
  }
  NodeHelper::MatchCount = matchCount;
}

namespace {
struct DepthGuard {
  std::size_t& depth;
  explicit DepthGuard(std::size_t& d) : depth(d) { ++depth; }
  ~DepthGuard() { --depth; }
};

// Saturates: a long pass on a big board must not wrap the count below the cap.
void AddExaminations(std::int64_t examined) {
  const std::int64_t sum = std::int64_t{AlgoManager::CurrentLoopCount} + examined;
  AlgoManager::CurrentLoopCount = static_cast<std::int32_t>(
      std::min<std::int64_t>(sum, std::numeric_limits<std::int32_t>::max()));
}
}  // namespace

void AlgoManager::MainLoop(bool isNewInput) {
  // One search at a time: one still spread over frames ends first, so that results keep their order.
  if (_mainLoopDepth == 0 && _pending) ContinueSearch(0);

  if (isNewInput) {
    duplicateMoveFoundCount = 0;
    _duplicateMoveFound = false;
    previousPathList.clear();
  } else if (_duplicateMoveFound) {
    ++_pathCountFoundZeroFailCheck;
    if (_pathCountFoundZeroFailCheck < PathCountFoundZeroFailCheckMaxCap) return;
    NodeAnimationManager::AnimationEndedAction.Raise();
    _pathCountFoundZeroFailCheck = 0;
    return;
  }

  if (CurrentLoopCount >= MaxLoopCount) return;

  AllNodes* registry = AllNodes::Instance();
  if (!registry) {
    if (!_warnedNoRegistry) {
      engine::Debug::LogWarning("AlgoManager: no AllNodes in the scene; nothing to search", this);
      _warnedNoRegistry = true;
    }
    return;
  }
  if (registry->allPlacedNodeList.empty()) return;
  // Storage of this depth of re-entry, kept between searches (see MainLoopScratch).
  if (_mainLoopDepth >= _mainLoopScratch.size()) {
    auto scratch = std::make_unique<MainLoopScratch>();
    // More than a board holds, so that a growing board does not grow them a node at a time.
    scratch->nodes.reserve(kNodeListReserve);
    scratch->passes.reserve(kNodeListReserve);
    scratch->moves.reserve(4 * kPathReserve);
    _mainLoopScratch.push_back(std::move(scratch));
    if (_keptPaths.empty()) {
      _keptPaths.reserve(kNodeListReserve);
      previousPathList.reserve(kNodeListReserve);
    }
  }
  MainLoopScratch& scratch = *_mainLoopScratch[_mainLoopDepth];
  DepthGuard guard(_mainLoopDepth);
  // A copy: the registry may change while the passes run (a move can empty and remove a node).
  scratch.nodes.assign(registry->allPlacedNodeList.begin(), registry->allPlacedNodeList.end());
  BeginPasses(scratch);
  ++_searchDepth;
  // Only the outermost search is spread: an inner one runs inside a pass, on its trial board.
  if (!RunPasses(scratch, _mainLoopDepth == 1 ? searchWorkPerFrame : 0)) {
    _pending = true;
    return;
  }
  --_searchDepth;
  EndSearch(scratch);
}

void AlgoManager::Update() {
  if (_pending) ContinueSearch(searchWorkPerFrame);
}

void AlgoManager::ContinueSearch(std::int64_t budget) {
  MainLoopScratch& scratch = *_mainLoopScratch[0];
  DepthGuard guard(_mainLoopDepth);
  // The board changed since the last frame: the passes so far were found on another board.
  if (!scratch.kernel.Matches()) BeginPasses(scratch);
  if (!RunPasses(scratch, budget)) return;
  _pending = false;
  --_searchDepth;
  EndSearch(scratch);
}

void AlgoManager::BeginPasses(MainLoopScratch& scratch) {
  scratch.passes.clear();
  scratch.moves.clear();
  scratch.kernelReady = useSearchKernel && scratch.kernel.Build(scratch.nodes);
}

bool AlgoManager::RunPasses(MainLoopScratch& scratch, std::int64_t budget) {
  std::int64_t work = 0;
  // Every pass starts from the same board; passes can only differ through visit counts that an
  // earlier pass reset and through anything an inner pass changed. A search on the objects alone
  // is not spread: between frames the mirror tells whether the board is still the one searched.
  while (scratch.passes.size() < scratch.nodes.size()) {
    if (budget > 0 && work >= budget && scratch.kernelReady) return false;
    RunPass(scratch, work);
  }
  return true;
}

void AlgoManager::RunPass(MainLoopScratch& scratch, std::int64_t& work) {
  PassRecord record;
  record.movesAtStart = NodeHelper::BoardMoveCount;
  std::shared_ptr<Path> path;
  if (scratch.kernelReady) {
    record.begin = scratch.moves.size();
    std::int64_t examined = 0, passWork = 0;
    scratch.kernel.BeginPass();
    if (scratch.kernel.RunPass(scratch.moves, examined, passWork) == SearchKernel::PassResult::Done) {
      work += passWork;
      record.end = scratch.moves.size();
      for (std::size_t m = record.begin; m < record.end; ++m) record.score += scratch.moves[m].score;
      // Every pass left starts from this same board (a pass on the mirror changes nothing and
      // raises nothing) and runs the same way: it finds these moves again, with as many
      // examinations, and the last of them wins the tie.
      do {
        AddExaminations(examined);
        scratch.passes.push_back(record);
      } while (scratch.passes.size() < scratch.nodes.size());
      return;
    }
    // This pass meets an item at its visit cap and re-enters the search, which runs on the objects.
    path = FreshPath();
    record.restored = RunPassOverReentries(scratch, *path, record.begin, examined);
  } else {
    path = FreshPath();
    InnerLoop(scratch.nodes, *path);
    record.restored = ReverseAllSelectedPath(*path);
  }
  record.path = path;
  // Counted as a pass's neighbour visits at most, not by its examinations: those include the
  // searches it re-entered, and a board of a level must never be spread.
  work += scratch.kernel.PassWorkBound();
  scratch.passes.push_back(record);
  if (scratch.kernelReady) {
    scratch.moves.clear();
    // The re-entries reset visit counts and may have changed the board.
    scratch.kernelReady = scratch.kernel.Refresh(true) || scratch.kernel.Build(scratch.nodes);
  }
}

bool AlgoManager::RunPassOverReentries(MainLoopScratch& scratch, Path& path, std::size_t begin,
                                       std::int64_t examined) {
  SearchKernel& kernel = scratch.kernel;
  // The moves of `path` made on the objects so far.
  std::size_t applied = 0;
  std::int64_t unusedWork = 0;
  auto take = [&](bool apply) {
    for (std::size_t m = begin; m < scratch.moves.size(); ++m) {
      const SearchKernel::Move& move = scratch.moves[m];
      path.AddSubPathToList(SubPath(move.from, move.target, SubPathType::TransferToEmptySlot, move.score));
    }
    scratch.moves.resize(begin);
    AddExaminations(examined);
    examined = 0;
    if (!apply) return;
    // As the objects' pass makes them: the re-entry searches the board with them.
    const auto& moves = path.GetSubPathList();
    for (; applied < moves.size(); ++applied) ApplySubPathStep(moves[applied]);
  };
  for (;;) {
    take(true);
    const SearchKernel::Cursor& at = kernel.Position();
    NodeItem* selectedItem = at.selectedSlot->GetItem();
    NodeItem* neighbourItem = at.neighbourSlot->GetItem();
    // Asking resets the count (of the selected item first, as the objects' loop asks).
    if (selectedItem->IsVisitedCountReachCap() || neighbourItem->IsVisitedCountReachCap())
      ReenterAtVisitCap(*at.selectedNode, *at.neighbourNode);
    else
      engine::Debug::LogError("AlgoManager: the mirror met a tired item the board does not have", this);
    if (!kernel.Resume(scratch.nodes)) {
      // The mirror cannot take the pass on from here: the objects do, from the same place.
      const SearchKernel::Cursor from = kernel.Position();
      InnerLoop(scratch.nodes, path, &from);
      applied = path.GetSubPathList().size();
      break;
    }
    if (kernel.RunPass(scratch.moves, examined, unusedWork) == SearchKernel::PassResult::Done) {
      // Found on the mirror after the last re-entry: made and undone on the objects, they would
      // leave them as they are, so only the moves made there are undone.
      take(false);
      break;
    }
  }
  const auto& moves = path.GetSubPathList();
  bool all = true;
  for (std::size_t m = applied; m-- > 0;) all = ApplyReverseSubPathStep(moves[m]) && all;
  return all;
}

std::shared_ptr<Path> AlgoManager::Materialize(const MainLoopScratch& scratch, const PassRecord& record) {
  std::shared_ptr<Path> path = FreshPath();
  for (std::size_t m = record.begin; m < record.end; ++m) {
    const SearchKernel::Move& move = scratch.moves[m];
    path->AddSubPathToList(SubPath(move.from, move.target, SubPathType::TransferToEmptySlot, move.score));
  }
  return path;
}

void AlgoManager::EndSearch(MainLoopScratch& scratch) {
  bool dropped = false;
  for (PassRecord& record : scratch.passes) {
    if (record.restored && record.movesAtStart == NodeHelper::BoardMoveCount) continue;
    if (record.path ? !record.path->GetSubPathList().empty() : record.end > record.begin) dropped = true;
    record = PassRecord();
  }
  if (dropped)
    engine::Debug::LogWarning("AlgoManager: the board changed during a search; its paths found before are dropped",
                              this);

  // GetBestPath over the passes: the highest total, ties to the later pass.
  std::size_t bestIndex = 0;
  std::int32_t bestScore = 0;
  for (std::size_t i = 0; i < scratch.passes.size(); ++i) {
    const PassRecord& record = scratch.passes[i];
    const std::int32_t score = record.path ? record.path->GetPathScore() : record.score;
    if (score >= bestScore) {
      bestScore = score;
      bestIndex = i;
    }
  }
  const PassRecord& chosen = scratch.passes[bestIndex];
  std::shared_ptr<Path> best = chosen.path ? chosen.path : Materialize(scratch, chosen);
  const bool hasMoves = !best->GetSubPathList().empty();
  if (hasMoves) previousPathList.push_back(best);

  if (!previousPathList.empty() &&
      std::find(previousPathList.begin(), previousPathList.end(), best) != previousPathList.end()) {
    ++duplicateMoveFoundCount;
    if (duplicateMoveFoundCount >= DuplicateFoundMaxCap) {
      _pathCountFoundZeroFailCheck = 0;
      _duplicateMoveFound = true;
    }
  }

  if (hasMoves) {
    _pathCountFoundZeroFailCheck = 0;
  } else {
    ++_pathCountFoundZeroFailCheck;
    if (_pathCountFoundZeroFailCheck >= PathCountFoundZeroFailCheckMaxCap) {
      NodeAnimationManager::AnimationEndedAction.Raise();
      _pathCountFoundZeroFailCheck = 0;
    }
  }

  // Only the kept storage is let go; the path raised lives on with whoever holds it.
  scratch.passes.clear();
  scratch.moves.clear();
  scratch.nodes.clear();
  FoundPath.Raise(best);
}

std::shared_ptr<Path> AlgoManager::FreshPath() {
  // A kept path that nobody else holds any more (not the last paths remembered, not a path being
  // played) is as good as a new one, and its storage is already there.
  for (const auto& kept : _keptPaths) {
    if (kept.use_count() == 1) {
      kept->Clear();
      return kept;
    }
  }
  // The record with its count comes from kept blocks; the path's own list is reserved once.
  auto path = std::allocate_shared<Path>(engine::BlockPoolAllocator<Path>());
  path->Reserve(kPathReserve);
  _keptPaths.push_back(path);
  return path;
}

void AlgoManager::InnerLoop(const NodeList& nodeList, Path& path, const SearchKernel::Cursor* at) {
  for (std::size_t n = at ? static_cast<std::size_t>(at->order) : 0; n < nodeList.size(); ++n) {
    if (at) {
      // Inside this node's turn, with the node the pass holds.
      SelectedNodeLoop(nodeList, at->selectedNode, path, at);
      at = nullptr;
      continue;
    }
    Node* node = nodeList[n].Get();
    // Asked when the node's turn comes, on the board as this pass has left it so far.
    if (!node) continue;
    if (NodeHelper::IsCapacityFullAndFullMatchBool(*node) && NodeHelper::IsCapacityFullAndHaveMatchBool(*node)) continue;
    if (NodeHelper::IsCapacityFullAndNeighbourCapacityFullBool(*node)) continue;
    SelectedNodeLoop(nodeList, node, path);
  }
}

void AlgoManager::SelectedNodeLoop(const NodeList& nodeList, Node* selectedNode, Path& path,
                                   const SearchKernel::Cursor* at) {
  std::size_t s = 0;
  if (at) {
    NeighbourLoop(*selectedNode, *at->selectedSlot, at->limit, path, at);
    s = static_cast<std::size_t>(at->slot) + 1;
  } else if (!selectedNode || selectedNode->IsDestroyed()) {
    return;
  }
  // By index: an inner pass may change the node while we are in it.
  for (; s < selectedNode->nodeSlots.size(); ++s) {
    NodeSlot* slot = selectedNode->nodeSlots[s].Get();
    if (!slot || !slot->isFull()) continue;
    LoopNeighbourList(nodeList, *selectedNode, *slot, static_cast<std::int32_t>(selectedNode->neighbourNodeList.size()),
                      path);
  }
}

Path& AlgoManager::NeighbourPathAtDepth() {
  if (_depth >= _neighbourPaths.size()) {
    _neighbourPaths.push_back(std::make_unique<Path>());
    _neighbourPaths.back()->Reserve(kNeighbourPathReserve);
  }
  Path& p = *_neighbourPaths[_depth];
  p.Clear();
  return p;
}

namespace {

// What a neighbour loop knows of a node. Trial moves are undone at once, so it holds until an
// inner pass changes the board; the loop reads it again after each one.
struct NodeFacts {
  NodeSlot* firstEmpty = nullptr;  // none: the node is full
  signed char fullAndMatch = -1;   // not asked yet

  void Read(const Node& node) {
    firstEmpty = NodeHelper::GetEmptyNodeSlot(node);
    fullAndMatch = -1;
  }
  bool HasEmpty() const { return firstEmpty != nullptr; }
  bool FullAndMatch(const Node& node) {
    if (fullAndMatch < 0) fullAndMatch = (!firstEmpty && NodeHelper::IsItAnyMatchBool(node)) ? 1 : 0;
    return fullAndMatch == 1;
  }
};

// Moves the item of `from` into the empty `target` of `receiver`, scores it there, records it and
// takes it back.
void TrialTransfer(Node& receiver, NodeSlot& from, NodeSlot& target, const NodeSlot* scoreSlot, bool isMultipleScore,
                   Path& neighbourPath) {
  NodeItem* item = from.GetItem();
  if (!item) return;
  target.AddItem(item);
  from.RemoveItem();
  const std::int32_t score = isMultipleScore ? SubPathScore::CalculateScoreForTransfer(receiver, scoreSlot)
                                             : SubPathScore::CalculateScoreForTransfer(receiver);
  neighbourPath.AddSubPathToList(SubPath(&from, &target, SubPathType::TransferToEmptySlot, score));
  from.AddItem(item);
  target.RemoveItem();
}

// What one neighbour loop learns of moves into the selected node: they all put an item of the
// selected colour into the same empty slot, so they all score the same until the board changes.
struct IntoSelected {
  signed char multiple = -1;  // IsMatchedMultipleNeighbourBool of the selected slot; -1: not asked
  std::int32_t score = -1;    // -1: not tried yet
};

// MatchFound on known facts.
std::pair<MatchType, bool> Decide(Node& selectedNode, NodeFacts& selected, Node& neighbourNode, NodeFacts& neighbour,
                                  NodeSlot& selectedNodeSlot, NodeSlot& neighbourSlot, IntoSelected& into,
                                  Path& neighbourPath) {
  if (selected.HasEmpty() && !neighbour.FullAndMatch(neighbourNode)) {
    if (into.score < 0) {
      if (into.multiple < 0)
        into.multiple = NodeHelper::IsMatchedMultipleNeighbourBool(selectedNode, &selectedNodeSlot) ? 1 : 0;
      TrialTransfer(selectedNode, neighbourSlot, *selected.firstEmpty, &selectedNodeSlot, into.multiple == 1,
                    neighbourPath);
      if (!neighbourPath.GetSubPathList().empty()) into.score = neighbourPath.GetSubPathList().back().subPathScore;
    } else {
      // The same trial again would score the same; only the source differs.
      neighbourPath.AddSubPathToList(
          SubPath(&neighbourSlot, selected.firstEmpty, SubPathType::TransferToEmptySlot, into.score));
    }
    return {MatchType::ToFrom, true};
  }
  if (neighbour.HasEmpty() && !selected.FullAndMatch(selectedNode)) {
    TrialTransfer(neighbourNode, selectedNodeSlot, *neighbour.firstEmpty, &neighbourSlot,
                  NodeHelper::IsMatchedMultipleNeighbourBool(neighbourNode, &neighbourSlot), neighbourPath);
    return {MatchType::FromTo, true};
  }
  return {MatchType::None, false};
}

}  // namespace

void AlgoManager::LoopNeighbourList(const NodeList& /*nodeList*/, Node& selectedNode, NodeSlot& selectedNodeSlot,
                                    std::int32_t neighbourListCount, Path& path) {
  NeighbourLoop(selectedNode, selectedNodeSlot, neighbourListCount, path, nullptr);
}

void AlgoManager::ReenterAtVisitCap(Node& selectedNode, Node& neighbourNode) {
  selectedNode.StartCheckUpdateAction();
  neighbourNode.StartCheckUpdateAction();
  // Runs an inner search at once, on the board with this pass's moves applied.
  NodePlacedAction.Raise(false);
}

void AlgoManager::NeighbourLoop(Node& selectedNode, NodeSlot& selectedNodeSlot, std::int32_t neighbourListCount,
                                Path& path, const SearchKernel::Cursor* at) {
  Path& neighbourPath = NeighbourPathAtDepth();
  DepthGuard guard(_depth);

  NodeFacts selected;
  selected.Read(selectedNode);
  IntoSelected into;
  std::pair<MatchType, bool> last{MatchType::None, false};
  std::int32_t i = 0;
  if (at) {
    // Goes on where the mirror's loop stopped, right after a re-entry: its best move so far stands
    // for all it found (the best of them wins again), slot or not.
    if (at->have)
      neighbourPath.GetSubPathList().emplace_back(at->bestFrom.Get(), at->bestTarget.Get(),
                                                  SubPathType::TransferToEmptySlot, at->bestScore);
    if (at->lastMove) last = {MatchType::ToFrom, true};
    i = at->neighbour;
  }
  for (; i < neighbourListCount; ++i) {
    Node* neighbourNode = nullptr;
    NodeFacts neighbour;
    std::size_t s = 0;
    if (at) {
      // The loop holds the neighbour it was scanning and goes on after the slot it stopped at.
      neighbourNode = at->neighbourNode;
      neighbour.Read(*neighbourNode);
      s = static_cast<std::size_t>(at->nextSlot);
      at = nullptr;
    } else {
      // The count was fixed by the caller, the list is read afresh: an inner pass may replace it.
      const auto& neighbours = selectedNode.neighbourNodeList;
      if (static_cast<std::size_t>(i) >= neighbours.size()) break;
      neighbourNode = neighbours[static_cast<std::size_t>(i)].Get();
      if (!neighbourNode) continue;
      neighbour.Read(*neighbourNode);
      if (neighbour.FullAndMatch(*neighbourNode)) continue;
      if (!selected.HasEmpty() && !neighbour.HasEmpty()) continue;
    }

    // The selected slot's colour and the examinations are kept here, not read and written per slot:
    // only an inner pass can change the first, and it is the only reader of the second meanwhile.
    std::int8_t selectedColour = selectedNodeSlot.ItemColour();
    std::int32_t examined = 0;
    for (; s < neighbourNode->nodeSlots.size(); ++s) {
      ++examined;
      NodeSlot* neighbourSlot = neighbourNode->nodeSlots[s].Get();
      if (!neighbourSlot || neighbourSlot->ItemColour() != selectedColour || selectedColour == NodeSlot::NoItem)
        continue;
      if (selectedColour == NodeSlot::OtherColour && !selectedNodeSlot.SameColour(*neighbourSlot)) continue;
      NodeItem* neighbourItem = neighbourSlot->GetItem();
      NodeItem* selectedItem = selectedNodeSlot.GetItem();

      if (selectedItem->IsVisitedCountReachCap() || neighbourItem->IsVisitedCountReachCap()) {
        AddExaminations(examined);
        examined = 0;
        ReenterAtVisitCap(selectedNode, *neighbourNode);
        selected.Read(selectedNode);
        into = IntoSelected();
        neighbour.Read(*neighbourNode);
        selectedColour = selectedNodeSlot.ItemColour();
        continue;
      }

      if (selected.HasEmpty() || neighbour.HasEmpty()) {
        last = Decide(selectedNode, selected, *neighbourNode, neighbour, selectedNodeSlot, *neighbourSlot, into,
                      neighbourPath);
        if (last.second) break;
      }
    }
    AddExaminations(examined);
  }

  if (!last.second || last.first == MatchType::None) return;
  const SubPath* sub = GetBestNeighbourLoopSubPath(neighbourPath);
  if (!sub) return;
  // An inner pass may have moved items since the move was recorded; a move that no longer fits
  // the board would lose an item, so it is dropped.
  const NodeSlot* from = sub->fromSlot.Get();
  const NodeSlot* target = sub->targetSlot.Get();
  if (!from || !target || !from->isFull() || target->isFull()) return;
  path.AddSubPathToList(*sub);
  ApplySubPathStep(*sub);
}

std::pair<MatchType, bool> AlgoManager::MatchFound(Node& selectedNode, Node& selectedNeighbourNode,
                                                   NodeSlot& selectedNodeSlot, NodeSlot& selectedNeighbourNodeSlot,
                                                   Path& neighbourPath) {
  NodeFacts selected, neighbour;
  selected.Read(selectedNode);
  neighbour.Read(selectedNeighbourNode);
  IntoSelected into;
  return Decide(selectedNode, selected, selectedNeighbourNode, neighbour, selectedNodeSlot, selectedNeighbourNodeSlot,
                into, neighbourPath);
}

void AlgoManager::TransferToSelectedEmptySlot(Node& selectedNode, Node& /*selectedNeighbourNode*/,
                                              NodeSlot& selectedNodeSlot, NodeSlot& selectedNeighbourNodeSlot,
                                              Path& neighbourPath, bool isMultipleScore) {
  if (NodeSlot* target = NodeHelper::GetEmptyNodeSlot(selectedNode))
    TrialTransfer(selectedNode, selectedNeighbourNodeSlot, *target, &selectedNodeSlot, isMultipleScore, neighbourPath);
}

void AlgoManager::TransferToNeighbourEmptySlot(Node& /*selectedNode*/, Node& selectedNeighbourNode,
                                               NodeSlot& selectedNodeSlot, NodeSlot& selectedNeighbourNodeSlot,
                                               Path& neighbourPath, bool isMultipleScore) {
  if (NodeSlot* target = NodeHelper::GetEmptyNodeSlot(selectedNeighbourNode))
    TrialTransfer(selectedNeighbourNode, selectedNodeSlot, *target, &selectedNeighbourNodeSlot, isMultipleScore,
                  neighbourPath);
}

const SubPath* AlgoManager::GetBestNeighbourLoopSubPath(const Path& bestNeighbourPath) {
  const SubPath* best = nullptr;
  std::int32_t bestScore = 0;
  for (const SubPath& candidate : bestNeighbourPath.GetSubPathList()) {
    if (candidate.subPathScore >= bestScore) {
      bestScore = candidate.subPathScore;
      best = &candidate;
    }
  }
  return best;
}

std::shared_ptr<Path> AlgoManager::GetBestPath(const std::vector<std::shared_ptr<Path>>& pathList) {
  std::shared_ptr<Path> best;
  std::int32_t bestScore = 0;
  for (const auto& path : pathList) {
    if (!path) continue;
    const std::int32_t score = path->GetPathScore();
    if (score >= bestScore) {
      bestScore = score;
      best = path;
    }
  }
  return best ? best : std::make_shared<Path>();
}

bool AlgoManager::ApplySubPathStep(const SubPath& subPath) {
  NodeSlot* from = subPath.fromSlot.Get();
  NodeSlot* target = subPath.targetSlot.Get();
  if (!from || !target) return false;
  switch (subPath.subPathType) {
    case SubPathType::TransferToEmptySlot: {
      NodeItem* item = from->GetItem();
      if (!item || target->isFull()) return false;
      target->ChangeItem(item);
      from->RemoveItem();
      return true;
    }
    case SubPathType::Switch: {
      NodeItem* a = from->GetItem();
      NodeItem* b = target->GetItem();
      from->ChangeItem(b);
      target->ChangeItem(a);
      return true;
    }
    case SubPathType::TransferToSelectedSlot:
      break;
  }
  return false;
}

bool AlgoManager::ReverseAllSelectedPath(const Path& path) {
  const auto& moves = path.GetSubPathList();
  bool all = true;
  for (auto it = moves.rbegin(); it != moves.rend(); ++it) all = ApplyReverseSubPathStep(*it) && all;
  return all;
}

bool AlgoManager::ApplyReverseSubPathStep(const SubPath& subPath) {
  NodeSlot* from = subPath.fromSlot.Get();
  NodeSlot* target = subPath.targetSlot.Get();
  if (!target || !target->isFull()) return false;
  if (!from) return false;
  switch (subPath.subPathType) {
    case SubPathType::TransferToEmptySlot:
      // Something else has come into the source meanwhile; putting the item back would drop it.
      if (from->isFull()) return false;
      from->ChangeItem(target->GetItem());
      target->RemoveItem();
      break;
    case SubPathType::Switch: {
      NodeItem* a = from->GetItem();
      NodeItem* b = target->GetItem();
      from->ChangeItem(b);
      target->ChangeItem(a);
      break;
    }
    case SubPathType::TransferToSelectedSlot:
      return false;
  }
  return true;
}

void AlgoManager::ResetStatics_() {
  NodePlacedAction.Clear();
  FoundPath.Clear();
  CurrentLoopCount = 0;
  _searchDepth = 0;
}

}  // namespace Main::Scripts::Sort
