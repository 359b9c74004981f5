/*
 * Waits for the node supply's start signal, then runs a coroutine through two player actions:
 * dragging the middle holder's node and pinning it. The event callbacks set flags that the routine
 * waits on between its steps. Meanwhile the other nodes have status None; FinishTutorial makes
 * them Stationary, raises the shelf unlock and stores the flag that keeps later enables from
 * subscribing.
 */
#include "level/TutorialManager.h"

#include "board/NodeStatus.h"
#include "board/ShelfManager.h"
#include "engine/core/Log.h"
#include "level/BookHolderHandler.h"
#include "level/NodeCreatorManager.h"
#include "level/TutorialHandManager.h"
#include "shell/PlayerPrefKeys.h"
#include "telemetry/Orvo.h"

namespace Main::Scripts::Sort::Tutorial_Scripts {

using Input::NodeStatus;
using TutorialHand::Scripts::HandAnimationType;
using TutorialHand::Scripts::TutorialHandManager;

void TutorialManager::OnEnable() {
  if (PlayerPrefKeys::IsTutorialFinished()) return;
  SubscribeToSupply();
}

void TutorialManager::Start() {
  // A node supply woken after this component is heard as well.
  if (_supply.Empty() && !PlayerPrefKeys::IsTutorialFinished()) SubscribeToSupply();
}

void TutorialManager::SubscribeToSupply() {
  // Both OnEnable and Start come here; the guard keeps a single subscription, so one signal does
  // not start the tutorial twice.
  if (!_supply.Empty()) return;
  if (auto* supply = NodeCreatorManager::Instance()) _supply.Add(supply->StartCreation, [this] { StartTutorial(); });
}

void TutorialManager::OnDisable() {
  // A node supply that is gone has taken its event with it; the set notices that by itself.
  _supply.Clear();
  // These callbacks capture this, so they are dropped along with the enabled state.
  _drag.Clear();
  _pin.Clear();
}

void TutorialManager::StartTutorial() {
  // Once per level: a later start signal (there is none today) must not freeze fresh nodes.
  if (IsRunning() || _isPinned) return;
  auto* holders = BookHolder::BookHolderHandler::Instance();
  _allNodes.clear();
  for (int i = 0; i < NodeCreatorManager::HolderCount; ++i) {
    auto* holder = holders ? holders->GetBookHolder(i) : nullptr;
    // A missing holder or node still takes an entry, as null, so that list indices match holder
    // indices and 1 stays the middle one.
    _allNodes.emplace_back(holder ? holder->GetNode() : nullptr);
  }
  _selectedNode = _allNodes[1];
  if (!_selectedNode) {
    engine::Debug::LogWarning("TutorialManager: the middle holder has no node; no tutorial", this);
    return;
  }
  // Comes after the check on the middle node: without that node no routine would run to bring the
  // others back from None.
  for (std::size_t i = 0; i < _allNodes.size(); ++i)
    if (i != 1 && _allNodes[i])
      if (auto* status = _allNodes[i]->Status()) status->ChangeStatus(NodeStatus::Status::None);
  _routine = StartCoroutine(TutorialRoutine());
}

engine::Routine TutorialManager::TutorialRoutine() {
  HelpToDrag();
  co_await engine::WaitUntil([this] { return _isDragging; });
  // OnPin is subscribed only once the drag has been seen, so a pin before that does not count.
  HelpToPin();
  co_await engine::WaitUntil([this] { return _isPinned; });
  FinishTutorial();
  co_await engine::NextFrame();
}

void TutorialManager::HelpToDrag() {
  if (auto* hand = TutorialHandManager::Instance()) {
    hand->OpenModelHolder();
    hand->TriggerAnimation(HandAnimationType::Drag);
  }
  if (_selectedNode) _drag.Add(_selectedNode->OnDrag, [this] { SetIsDraggingTrue(); });
  OrvoSDK::Orvo::SendCustomEvent("tutorial_start", nullptr);
}

void TutorialManager::HelpToPin() {
  if (_selectedNode) _pin.Add(_selectedNode->OnPin, [this] { SetIsPinnedTrue(); });
}

void TutorialManager::SetIsDraggingTrue() {
  _isDragging = true;
  // Dropped from within its own callback, since the first drag is enough.
  _drag.Clear();
}

void TutorialManager::SetIsPinnedTrue() {
  if (auto* hand = TutorialHandManager::Instance()) hand->CloseModelHolder();
  // Besides releasing the routine, this flag keeps StartTutorial from running again.
  _isPinned = true;
  _pin.Clear();
}

void TutorialManager::FinishTutorial() {
  for (std::size_t i = 0; i < _allNodes.size(); ++i)
    if (i != 1 && _allNodes[i])
      if (auto* status = _allNodes[i]->Status()) status->ChangeStatus(NodeStatus::Status::Stationary);
  Shelf::ShelfManager::UnlockAllShelves.Raise();
  PlayerPrefKeys::SetIsTutorialFinished(true);
  OrvoSDK::Orvo::SendCustomEvent("tutorial_complete", nullptr);
}

}  // namespace Main::Scripts::Sort::Tutorial_Scripts
