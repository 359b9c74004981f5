#pragma once
// The hex move search. Seating a node starts it: one candidate path from the seated node, then one
// from each neighbour that shares a colour with it, each found one move per frame. The best
// candidate is applied to the board and handed to the animation.
//
// Every candidate is searched on independent copies of the seated nodes' slot records, taken from
// the board as it stands when the candidate starts; only the selected path reaches the board, so
// the model never holds a move that is not shown. Each run starts with no candidates.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/routine/Routine.h"
#include "hexsort/ItemVisitedNodeData.h"
#include "hexsort/NodeNeighbourHelpers.h"
#include "hexsort/Path.h"

namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Base {
class Node;
}

namespace Main::Scripts::CairnSortAlgorithm {

using Scripts::Node::Base::Node;
using Scripts::Node::Neighbour::WorkingCopies;

class Algorithm : public engine::Component {
 public:
  static inline engine::Event<Node*> AlgorithmStart;
  static inline engine::Event<std::shared_ptr<Path>> PathSelectedAction;

  std::vector<std::shared_ptr<Path>> pathList;

  void OnEnable() override;
  void OnDisable() override;

  // Stops a running search and starts one for the node.
  void StartExecuteRoutine(Node* node);
  engine::Coroutine StartPathRoutine(NodeDataPtr selectedNodeData);
  engine::Coroutine StartLoopRoutine(NodeDataPtr selectedNodeData, std::shared_ptr<Path> newPath);
  void TransferAToB(const NodeDataPtr& a, const NodeDataPtr& b, const NodeSlotPtr& selectedNodeSlot,
                    const std::shared_ptr<Path>& newPath);
  void SwitchAToB(const NodeDataPtr& aNodeData, const NodeDataPtr& bNodeData, const NodeSlotPtr& aSlot,
                  const NodeSlotPtr& bSlot, const std::shared_ptr<Path>& newPath);
  void AddToPathList(const std::shared_ptr<Path>& path);
  // The first path with the highest score; an empty path when there is none.
  std::shared_ptr<Path> SelectHighestScorePath() const;
  static std::int32_t GetGreaterInt(std::int32_t a, std::int32_t b) { return a > b ? a : b; }

  // The same moves on the board's own nodes and slot records, applied to them; null (nothing
  // changed) when a move no longer fits the board.
  std::shared_ptr<Path> ApplyToBoard(const Path& path) const;
  // Independent copies of every seated node's data, by id.
  static WorkingCopies CopySeatedNodes();

  bool IsSearching() const { return _executeRoutine.IsRunning(); }
  // Loop steps run since the component woke (a step makes at most one move).
  std::int64_t LoopSteps() const { return _loopSteps; }

 private:
  engine::Routine ExecuteRoutine(engine::Ref<Node> node);
  engine::Routine PathRoutine(NodeDataPtr selectedNodeData);
  engine::Routine LoopSlotsRoutine(NodeDataPtr selectedNodeData, std::shared_ptr<Path> newPath);
  void StopAll();

  NodeSlotPtr _selectedNodeSlot;
  engine::Coroutine _executeRoutine, _pathRoutine, _loopSlotsRoutine;
  bool _loopSlotsRoutineEnd = false;
  Scripts::Item::Data::ItemVisitedNodeData _itemVisitedNodeData;
  WorkingCopies _workingCopies;
  std::int64_t _loopSteps = 0;
  engine::Subscriptions _subscriptions;
};

}  // namespace Main::Scripts::CairnSortAlgorithm
