#pragma once
#include <vector>

#include "board/Node.h"
#include "common/Singleton.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/routine/Routine.h"

namespace Main::Scripts::Sort {

// The registry of placed nodes, in order of registration. A node destroyed without being removed
// stays in the list and reads empty; the search and the sweep pass over it.
//
// While enabled it hears AddPlacedNodeAction (AddNodeList) and RemovePlacedNodeAction
// (RemoveFromNodeList), and its periodic routine runs: every 0.5 s it looks at
// NodeAnimationManager::IsTotalAnimationEnded; when no path is playing and no search is under way
// (AlgoManager::IsSearching) it sweeps every registered
// node's stray items and, if any node is registered, raises AlgoManager::NodePlacedAction(false)
// and sets AlgoManager::CurrentLoopCount back to 0, then waits another 0.5 s.
class AllNodes : public Singleton<AllNodes> {
 public:
  static constexpr float PeriodicWait = 0.5f;

  std::vector<engine::Ref<Node>> allPlacedNodeList;

  static inline engine::Event<Node*> AddPlacedNodeAction;
  static inline engine::Event<Node*> RemovePlacedNodeAction;

  void OnEnable() override;
  void OnDisable() override;

  // Appends a node not yet in the list and raises AlgoManager::NodePlacedAction(true), which runs a
  // search pass before this returns. A node already registered is ignored.
  void AddNodeList(Node* node);
  // Removes the node's first occurrence, if any.
  void RemoveFromNodeList(Node* node);

  static void ResetStatics_();

 private:
  engine::Routine PeriodicRoutine();

  const engine::WaitForSeconds _waitForSeconds{PeriodicWait};
  engine::Subscriptions _subscriptions;
  engine::Coroutine _periodicRoutine;
  std::vector<engine::Ref<Node>> _sweepList;  // the sweep's copy of the list
};

}  // namespace Main::Scripts::Sort
