#pragma once
#include <vector>

#include "board/Node.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/routine/Routine.h"

namespace Main::Scripts::Sort::Tutorial_Scripts {

// The first level's guided move: only the middle holder's node can be taken, a hand shows the drag,
// and pinning that node ends the tutorial (the other nodes come free, the tutorial locks open, the
// flag is stored). It does nothing once the flag "IsTutorialFinished" is stored.
class TutorialManager : public engine::Component {
 public:
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;

  void StartTutorial();
  void HelpToDrag();
  void HelpToPin();
  void FinishTutorial();
  void SetIsDraggingTrue();
  void SetIsPinnedTrue();

  bool IsDragging() const { return _isDragging; }
  bool IsPinned() const { return _isPinned; }
  bool IsRunning() const { return _routine.IsRunning(); }
  Node* SelectedNode() const { return _selectedNode.Get(); }
  const std::vector<engine::Ref<Node>>& AllNodes() const { return _allNodes; }

 private:
  void SubscribeToSupply();
  engine::Routine TutorialRoutine();

  bool _isDragging = false;
  bool _isPinned = false;
  engine::Ref<Node> _selectedNode;
  std::vector<engine::Ref<Node>> _allNodes;
  engine::Coroutine _routine;
  engine::Subscriptions _supply;
  engine::Subscriptions _drag;
  engine::Subscriptions _pin;
};

}  // namespace Main::Scripts::Sort::Tutorial_Scripts
