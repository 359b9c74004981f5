/*
 * Searches for the best chain of item moves after a node is placed and writes the winner to the
 * board. Three nested coroutines share the work: ExecuteRoutine runs one PathRoutine per starting
 * node, which repeats LoopSlotsRoutine until a step raises _loopSlotsRoutineEnd. The steps change
 * _workingCopies through TransferAToB and SwitchAToB and record each move in the candidate's Path.
 * These shared members serve one candidate at a time, so candidates must run in sequence.
 * ApplyToBoard then replays the chosen path on the real slots before PathSelectedAction hands it
 * on.
 */
#include "hexsort/Algorithm.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "engine/core/Log.h"
#include "hexsort/Node.h"
#include "hexsort/NodeHandler.h"
#include "hexsort/NodeSlotHelpers.h"

namespace Main::Scripts::CairnSortAlgorithm {

using Scripts::Node::Controller::NodeHandler;
using Scripts::Node::Data::NodeData;
using Scripts::Node::Neighbour::NodeNeighbourHelpers;
using Scripts::Node::Slot::NodeSlot;
using Scripts::Node::Slot::NodeSlotHelpers;

void Algorithm::OnEnable() {
  // AlgorithmStart is static and the handler captures this, so OnDisable has to drop the
  // subscription.
  _subscriptions.Add(AlgorithmStart, [this](Node* node) { StartExecuteRoutine(node); });
}

void Algorithm::OnDisable() { _subscriptions.Clear(); }

void Algorithm::StopAll() {
  // The nested steps are stopped with their caller, so none writes into a run that was replaced.
  for (auto* handle : {&_loopSlotsRoutine, &_pathRoutine, &_executeRoutine})
    if (handle->IsRunning()) StopCoroutine(*handle);
  // A run stopped after its last step can leave the flag raised; the next PathRoutine would then
  // skip its loop and add a path without moves.
  _loopSlotsRoutineEnd = false;
}

void Algorithm::StartExecuteRoutine(Node* node) {
  // Comes before the null check, so raising the event with no node still ends the running search.
  StopAll();
  if (!node || !node->data) return;
  // Held as a Ref because the node can be destroyed while the search waits; ExecuteRoutine tests
  // it after each candidate.
  _executeRoutine = StartCoroutine(ExecuteRoutine(engine::Ref<Node>(node)));
}

engine::Coroutine Algorithm::StartPathRoutine(NodeDataPtr selectedNodeData) {
  engine::Debug::Log("StartPathRoutine Start!");
  if (_pathRoutine.IsRunning()) StopCoroutine(_pathRoutine);
  // The handle is both returned, for the caller to await, and stored, so that StopAll can reach
  // the nested routine.
  _pathRoutine = StartCoroutine(PathRoutine(std::move(selectedNodeData)));
  return _pathRoutine;
}

engine::Coroutine Algorithm::StartLoopRoutine(NodeDataPtr selectedNodeData, std::shared_ptr<Path> newPath) {
  engine::Debug::Log("StartLoopRoutine Start!");
  if (_loopSlotsRoutine.IsRunning()) StopCoroutine(_loopSlotsRoutine);
  _loopSlotsRoutine = StartCoroutine(LoopSlotsRoutine(std::move(selectedNodeData), std::move(newPath)));
  return _loopSlotsRoutine;
}

// The map is keyed by node id, which lets the neighbour helpers be given the copies in place of
// the board's data. Without a NodeHandler it is empty.
WorkingCopies Algorithm::CopySeatedNodes() {
  WorkingCopies copies;
  auto* handler = NodeHandler::Instance();
  if (!handler) return copies;
  for (const auto& node : handler->Nodes())
    if (node && node->IsOnBoard() && node->data) copies[node->data->id] = node->data->IndependentCopy();
  return copies;
}

engine::Routine Algorithm::ExecuteRoutine(engine::Ref<Node> node) {
  engine::Debug::Log("ExecuteRoutine Start!");
  pathList.clear();  // paths of earlier placements belong to a board that is gone
  auto selected = std::make_shared<NodeData>(*node->data);
  co_await StartPathRoutine(selected);
  if (!node) co_return;
  // The candidates are alternatives: each starts from the board, which none of them has changed.
  for (const NodeDataPtr& neighbour : NodeNeighbourHelpers::GetMatchNeighbours(*selected)) {
    // For a seated neighbour PathRoutine uses only the id of this copy and starts from the working
    // copy with that id.
    co_await StartPathRoutine(std::make_shared<NodeData>(*neighbour));
    if (!node) co_return;
  }
  engine::Debug::Log("Path Found!");
  // Never null, so it can be dereferenced even when no candidate exists.
  std::shared_ptr<Path> best = SelectHighestScorePath();
  std::shared_ptr<Path> applied = ApplyToBoard(*best);
  if (!applied) {
    engine::Debug::LogError("Algorithm: the selected path no longer fits the board; it is dropped", this);
    co_return;
  }
  auto* handler = NodeHandler::Instance();
  const auto& moves = applied->GetSubPathList();
  for (std::size_t i = 0; i < moves.size(); ++i) {
    const SubPath& m = *moves[i];
    const std::string n = std::to_string(i);
    engine::Debug::Log(n + " => From Node ", handler ? handler->GetNode(*m.fromNodeData) : nullptr);
    engine::Debug::Log(n + " => Target Node ", handler ? handler->GetNode(*m.targetNodeData) : nullptr);
    engine::Debug::Log(n + " => subPathScore Node = " + std::to_string(m.subPathScore));
    engine::Debug::Log(n + " => selectedItemData Node = " + Scripts::Item::Data::ItemTypeName(m.selectedItemData));
    engine::Debug::Log(n + " => isSwitch Node = " + std::string(m.isSwitch ? "True" : "False"));
  }
  PathSelectedAction.Raise(applied);
  co_await engine::NextFrame();
}

engine::Routine Algorithm::PathRoutine(NodeDataPtr selectedNodeData) {
  engine::Debug::Log("PathRoutine Start!");
  auto newPath = std::make_shared<Path>();
  // Visited marks and working copies are renewed for each candidate; otherwise the moves of one
  // would limit or alter the next.
  _itemVisitedNodeData = {};
  _workingCopies = CopySeatedNodes();
  NodeDataPtr start;
  // The search must start from the instance inside the map: a separate copy of a seated node would
  // not show its changes to steps that reach it as a neighbour.
  if (auto it = _workingCopies.find(selectedNodeData->id); it != _workingCopies.end()) start = it->second;
  else start = selectedNodeData->IndependentCopy();
  while (!_loopSlotsRoutineEnd) {
    co_await StartLoopRoutine(start, newPath);
    if (!_loopSlotsRoutineEnd) co_await engine::NextFrame();  // one move per frame
  }
  co_await engine::NextFrame();
  // Lowered before this routine ends, since the next candidate's loop tests the same flag first.
  _loopSlotsRoutineEnd = false;
  AddToPathList(newPath);
  co_await engine::NextFrame();
}

// Makes the first allowed move and returns with the end flag down, so PathRoutine calls again;
// slot order and neighbour order therefore decide between possible moves. The flag goes up only
// when no move is left. Each move marks its colour and nodes as visited, which keeps the
// repetition finite.
engine::Routine Algorithm::LoopSlotsRoutine(NodeDataPtr selected, std::shared_ptr<Path> newPath) {
  engine::Debug::Log("LoopSlotsRoutine Start!");
  ++_loopSteps;
  const WorkingCopies* copies = &_workingCopies;
  if (!NodeNeighbourHelpers::IsAnyNeighbour(*selected->nodeNeighbourData) ||
      !NodeNeighbourHelpers::IsAnyMatchWithNeighbours(*selected, copies)) {
    engine::Debug::Log("LoopSlotsRoutine END!");
    _loopSlotsRoutineEnd = true;
    co_return;
  }
  const auto& selectedSlots = *selected->nodeSlotData;
  for (const NodeSlotPtr& s : NodeSlotHelpers::GetFullSlots(selectedSlots)) {
    _selectedNodeSlot = s;
    if (!NodeNeighbourHelpers::IsAnyItemMatchWithNeighbour(*selected, *s, copies)) continue;
    for (const NodeDataPtr& n : NodeNeighbourHelpers::GetItemMatchNeighbours(*selected, *s, copies)) {
      if (_itemVisitedNodeData.IsNodeVisited(s->itemData, n.get())) continue;
      // With a single slot group and room left, this node collects the colour from the neighbour;
      // in the other cases it gives the item away.
      if (!NodeSlotHelpers::IsFull(selectedSlots) && NodeSlotHelpers::IsSingleSlotGroup(selectedSlots)) {
        TransferAToB(n, selected, s, newPath);
        co_return;
      }
      if (NodeSlotHelpers::IsFull(*n->nodeSlotData)) {
        // The neighbour takes this item and gives back one of a colour this node already holds when
        // they share one, else one of its largest other colour: never two like items.
        NodeSlotPtr partner = NodeNeighbourHelpers::IsAnyMatchWithAnotherItemType(*selected, *n, *s)
                                  ? NodeNeighbourHelpers::GetSharedAnotherItemTypeSlot(*selected, *n, *s)
                                  : NodeNeighbourHelpers::IsAnyMatchWithAnotherItemTypeFalse(*n, *s);
        if (!partner) continue;  // it holds only this colour: nothing to exchange with it
        SwitchAToB(selected, n, s, partner, newPath);
        co_return;
      }
      TransferAToB(selected, n, s, newPath);
      co_return;
    }
  }
  _loopSlotsRoutineEnd = true;
  co_await engine::NextFrame();
  engine::Debug::Log("LoopSlotsRoutine END!");
}

// Moves one item of the selected slot's colour from a to b. The selected slot may belong to either
// node: it names the colour, while the source slot is looked up in a.
void Algorithm::TransferAToB(const NodeDataPtr& a, const NodeDataPtr& b, const NodeSlotPtr& selectedNodeSlot,
                             const std::shared_ptr<Path>& newPath) {
  engine::Debug::Log("Transfer!");
  // Taken by value before any slot changes, because the source being reset can be the selected
  // slot itself.
  const ItemType colour = selectedNodeSlot->itemData;
  NodeSlotPtr source = NodeSlotHelpers::GetMatchItemSlotGroupLastSlot(*a->nodeSlotData, *selectedNodeSlot);
  NodeSlotPtr target = NodeSlotHelpers::GetFirstEmptySlot(*b->nodeSlotData);
  // Marked even if the transfer is then skipped, so the next step does not try the same pair with
  // this colour again.
  _itemVisitedNodeData.TryAddNode(colour, a);
  _itemVisitedNodeData.TryAddNode(colour, b);
  if (!source || !target) {
    engine::Debug::LogError("Algorithm: a transfer found no source item or no empty slot; it is skipped", this);
    return;
  }
  target->SetItemData(colour);
  source->ResetSlot();
  // Scored after both slots have changed, so the resulting contents count; the better node
  // decides, e.g. scores 1 and 3 give 3.
  const std::int32_t score = GetGreaterInt(SubPathScore::CalculateScoreForTransfer(*a), SubPathScore::CalculateScoreForTransfer(*b));
  newPath->AddSubPathToList(std::make_shared<SubPath>(SubPath{a, b, colour, target, score, false, source}));
}

// Exchanges two items and records the exchange as two consecutive moves, a to b and then b to a.
// ApplyToBoard depends on the two being adjacent and in this order.
void Algorithm::SwitchAToB(const NodeDataPtr& aNodeData, const NodeDataPtr& bNodeData, const NodeSlotPtr& aSlot,
                           const NodeSlotPtr& bSlot, const std::shared_ptr<Path>& newPath) {
  engine::Debug::Log("Switch!");
  const ItemType aColour = aSlot->itemData, bColour = bSlot->itemData;
  // Both colours are marked on both nodes, so later steps do not simply swap the items back.
  _itemVisitedNodeData.TryAddNode(aColour, aNodeData);
  _itemVisitedNodeData.TryAddNode(aColour, bNodeData);
  _itemVisitedNodeData.TryAddNode(bColour, aNodeData);
  _itemVisitedNodeData.TryAddNode(bColour, bNodeData);
  aSlot->SetItemData(bColour);
  bSlot->SetItemData(aColour);
  newPath->AddSubPathToList(std::make_shared<SubPath>(
      SubPath{aNodeData, bNodeData, aColour, bSlot, SubPathScore::CalculateScoreForSwitch(*aNodeData), true, aSlot}));
  newPath->AddSubPathToList(std::make_shared<SubPath>(
      SubPath{bNodeData, aNodeData, bColour, aSlot, SubPathScore::CalculateScoreForSwitch(*bNodeData), true, bSlot}));
}

void Algorithm::AddToPathList(const std::shared_ptr<Path>& path) {
  // Compares pointers, not contents: two candidates with identical moves both stay in the list.
  if (std::find(pathList.begin(), pathList.end(), path) == pathList.end()) pathList.push_back(path);
}

std::shared_ptr<Path> Algorithm::SelectHighestScorePath() const {
  auto best = std::make_shared<Path>();
  // Starting at -1 lets a path scoring 0 win, and the strict comparison keeps the earlier of
  // equals: scores 3, 5, 5 select the second path.
  std::int32_t bestScore = -1;
  for (const auto& p : pathList) {
    const std::int32_t score = p->GetPathScore();
    if (score > bestScore) {
      best = p;
      bestScore = score;
    }
  }
  return best;
}

std::shared_ptr<Path> Algorithm::ApplyToBoard(const Path& path) const {
  auto* handler = NodeHandler::Instance();
  auto out = std::make_shared<Path>();
  // An empty path is a valid result, distinct from null, so PathSelectedAction is still raised for
  // it.
  if (path.subPathList.empty()) return out;
  if (!handler) return nullptr;
  // Translates a slot of a working copy to the board by its position: the slot at index 2 of the
  // copy becomes index 2 of the board node's list. Null if the slot is not in the copy's list or
  // the board's list is shorter.
  auto boardSlot = [](const NodeData& from, const NodeData& board, const NodeSlotPtr& slot) -> NodeSlotPtr {
    const auto& list = from.nodeSlotData->slots;
    auto it = std::find(list.begin(), list.end(), slot);
    if (it == list.end()) return nullptr;
    const auto index = static_cast<std::size_t>(it - list.begin());
    return index < board.nodeSlotData->slots.size() ? board.nodeSlotData->slots[index] : nullptr;
  };
  // Played on an overlay first, so that a path that does not fit leaves the board as it was.
  std::unordered_map<NodeSlot*, ItemType> overlay;
  // The colour a slot would have after the moves replayed so far: the overlay's entry if there is
  // one, else the board's.
  auto colourOf = [&](const NodeSlotPtr& s) {
    auto it = overlay.find(s.get());
    return it == overlay.end() ? s->itemData : it->second;
  };
  const auto& moves = path.subPathList;
  for (std::size_t i = 0; i < moves.size(); ++i) {
    const SubPath& m = *moves[i];
    Node* from = handler->GetNode(*m.fromNodeData);
    Node* to = handler->GetNode(*m.targetNodeData);
    if (!from || !to || !from->data || !to->data) return nullptr;
    NodeSlotPtr fromSlot = boardSlot(*m.fromNodeData, *from->data, m.fromNodeSlot);
    NodeSlotPtr toSlot = boardSlot(*m.targetNodeData, *to->data, m.targetNodeSlot);
    // The source must hold the recorded colour at this point of the replay, not merely at its
    // start.
    if (!fromSlot || !toSlot || colourOf(fromSlot) != m.selectedItemData) return nullptr;
    out->AddSubPathToList(std::make_shared<SubPath>(
        SubPath{from->data, to->data, m.selectedItemData, toSlot, m.subPathScore, m.isSwitch, fromSlot}));
    if (m.isSwitch) {
      // The pair's second move names the same two slots the other way round.
      if (i + 1 >= moves.size()) return nullptr;
      // Only the colour and score are read from the second move; its slots are the first move's,
      // reversed.
      const SubPath& p = *moves[i + 1];
      if (colourOf(toSlot) != p.selectedItemData) return nullptr;
      out->AddSubPathToList(std::make_shared<SubPath>(
          SubPath{to->data, from->data, p.selectedItemData, fromSlot, p.subPathScore, true, toSlot}));
      overlay[fromSlot.get()] = p.selectedItemData;
      overlay[toSlot.get()] = m.selectedItemData;
      // The second move of the pair has been handled here, so the loop must not replay it alone.
      ++i;
    } else {
      if (colourOf(toSlot) != ItemType::None) return nullptr;
      overlay[toSlot.get()] = m.selectedItemData;
      overlay[fromSlot.get()] = ItemType::None;
    }
  }
  // Reached only when every move fitted. Slots receive their final colours, not each move's: one
  // filled and later emptied is written as None both times. The colour a single move carried
  // remains in its selectedItemData.
  for (const auto& m : out->subPathList) {
    m->targetNodeSlot->SetItemData(colourOf(m->targetNodeSlot));
    m->fromNodeSlot->SetItemData(colourOf(m->fromNodeSlot));
  }
  return out;
}

}  // namespace Main::Scripts::CairnSortAlgorithm
