/*
 * Turns a path's moves into changes of item parent, position and list. The event hands the path to
 * ExecuteNodeAnimation, which starts a coroutine; PlayMove carries out each step and answers the
 * next index, kept in _next. FinishAtOnce picks up from that index with the path held in _playing.
 * Transfers and switches update the item lists of both nodes before Place moves the items.
 */
#include "hexsort/NodeAnimationManager.h"

#include <glm/vec3.hpp>

#include "common/WaiterHelpers.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "hexsort/Algorithm.h"
#include "hexsort/Node.h"
#include "hexsort/NodeHandler.h"

namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Base {

void NodeAnimationManager::OnEnable() {
  _subscriptions.Add(Algorithm::PathSelectedAction, [this](std::shared_ptr<Path> path) { ExecuteNodeAnimation(std::move(path)); });
}

void NodeAnimationManager::OnDisable() { _subscriptions.Clear(); }

void NodeAnimationManager::ExecuteNodeAnimation(std::shared_ptr<Path> path) {
  // The earlier path must be complete first, because the new path's moves look their items up in
  // the nodes' lists.
  FinishAtOnce();
  if (!path) return;
  _playing = path;
  _next = 0;
  _executeNodeAnimationRoutine = StartCoroutine(ExecuteNodeAnimationRoutine(std::move(path)));
}

// Stops the coroutine, snaps started items onto their anchors, then plays the remaining moves
// unanimated. With four transfers and _next at 2, the items of moves 0 and 1 snap and moves 2 and
// 3 are placed directly.
void NodeAnimationManager::FinishAtOnce() {
  if (_executeNodeAnimationRoutine.IsRunning()) StopCoroutine(_executeNodeAnimationRoutine);
  for (auto& item : _moving)
    if (item) {
      engine::Tweens::Kill(item->transform());
      item->transform()->SetLocalPosition(glm::vec3(0.0f));
    }
  _moving.clear();
  if (!_playing) return;
  std::shared_ptr<Path> path = std::move(_playing);
  // Cleared before the event below, so a listener that starts another path does not finish this
  // one again.
  _playing = nullptr;
  for (std::size_t i = _next; i < path->subPathList.size();) i = PlayMove(*path, i, false);
  _next = 0;
  PathPlayedAction.Raise(path);
}

// The path is taken by value so the suspended coroutine keeps it alive.
engine::Routine NodeAnimationManager::ExecuteNodeAnimationRoutine(std::shared_ptr<Path> path) {
  co_await engine::NextFrame();
  while (_next < path->subPathList.size()) {
    _next = PlayMove(*path, _next, true);
    co_await Main::Scripts::Utilities::WaiterHelpers::GetWait(MoveBetweenDelay);
  }
  _playing = nullptr;
  _next = 0;
  _moving.clear();
  PathPlayedAction.Raise(path);
}

std::size_t NodeAnimationManager::PlayMove(const Path& path, std::size_t index, bool animate) {
  const auto& moves = path.subPathList;
  const SubPath& m = *moves[index];
  auto* handler = Controller::NodeHandler::Instance();
  Node* from = handler ? handler->GetNode(*m.fromNodeData) : nullptr;
  Node* to = handler ? handler->GetNode(*m.targetNodeData) : nullptr;
  if (!from || !to || !from->SlotHandler() || !to->SlotHandler()) {
    engine::Debug::LogError("NodeAnimationManager: a move names a node that is gone; it is skipped", this);
    // A skipped switch also skips its partner; the index may pass the end, which the callers'
    // less-than tests allow.
    return index + (m.isSwitch ? 2 : 1);
  }
  from->data = m.fromNodeData;
  to->data = m.targetNodeData;
  auto pick = [](Node* node, const SubPath& move) {
    // The item on the exact slot comes first; one of the same colour is only the fallback.
    Item::Base::Item* item = move.fromNodeSlot ? node->SlotHandler()->ItemInSlot(*move.fromNodeSlot) : nullptr;
    return item ? item : node->SlotHandler()->GetSelectedItem(move.selectedItemData);
  };
  Item::Base::Item* item = pick(from, m);
  if (animate) MoveStartedAction.Raise(m);
  if (m.isSwitch && index + 1 < moves.size()) {
    const SubPath& partner = *moves[index + 1];
    // Both items are picked before either list changes, so neither lookup can find the item just
    // moved.
    Item::Base::Item* other = pick(to, partner);
    SwitchAnimation(from, to, m.targetNodeSlot, partner.targetNodeSlot, item, other, animate);
    return index + 2;
  }
  TransferAnimation(from, to, item, m.targetNodeSlot, animate);
  return index + 1;
}

void NodeAnimationManager::Place(Item::Base::Item* item, const NodeSlotPtr& slot, bool animate, float lift) {
  if (!item || !slot || !slot->transform) return;
  Item::Base::ItemAnimationHandler* h = item->AnimationHandler();
  if (animate && h) {
    if (lift > 0.0f) h->SetParentAndHopToZero(slot->transform.Get(), MoveDuration, lift);
    else h->SetParentAndMoveZero(slot->transform.Get(), MoveDuration, engine::Ease::Linear);
    _moving.emplace_back(item);
    return;
  }
  // A tween still running would overwrite the position set below.
  engine::Tweens::Kill(item->transform());
  item->transform()->SetParent(slot->transform.Get(), true);
  item->transform()->SetLocalPosition(glm::vec3(0.0f));
}

void NodeAnimationManager::TransferAnimation(Node* fromNode, Node* targetNode, Item::Base::Item* item,
                                             const NodeSlotPtr& targetSlot, bool animate) {
  if (!item) {
    engine::Debug::LogError("NodeAnimationManager: no item to move for a transfer", this);
    return;
  }
  fromNode->SlotHandler()->DetachItem(item);
  targetNode->SlotHandler()->AttachItem(item);
  Place(item, targetSlot, animate, liftHeight);
}

void NodeAnimationManager::SwitchAnimation(Node* fromNode, Node* targetNode, const NodeSlotPtr& fromNodeTargetNodeSlot,
                                           const NodeSlotPtr& targetNodeTargetNodeSlot, Item::Base::Item* fromNodeItem,
                                           Item::Base::Item* targetNodeItem, bool animate) {
  if (!fromNodeItem || !targetNodeItem) {
    engine::Debug::LogError("NodeAnimationManager: no item pair to exchange for a switch", this);
    return;
  }
  fromNode->SlotHandler()->DetachItem(fromNodeItem);
  targetNode->SlotHandler()->DetachItem(targetNodeItem);
  targetNode->SlotHandler()->AttachItem(fromNodeItem);
  fromNode->SlotHandler()->AttachItem(targetNodeItem);
  // One goes over the other.
  Place(fromNodeItem, fromNodeTargetNodeSlot, animate, 2.0f * liftHeight);
  // With liftHeight 0.2 and anchors level, the items cross at 0.4 and 0.2 above their rests,
  // peaking mid-way at 0.52 and 0.26.
  Place(targetNodeItem, targetNodeTargetNodeSlot, animate, liftHeight);
}

}  // namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Base
