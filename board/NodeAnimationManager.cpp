#include "board/NodeAnimationManager.h"

#include <utility>
#include <vector>

#include "board/AlgoManager.h"
#include "board/BoardFeedback.h"
#include "board/Node.h"
#include "board/NodeAnimationHelper.h"
#include "board/NodeHelper.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace Main::Scripts::Sort {

namespace {
constexpr float kJumpDuration = 0.25f;
constexpr float kLandingDuration = 0.25f;
constexpr float kFlipDuration = 0.225f;
constexpr float kSwitchJumpDuration = 0.25f;

// The world position of a slot's node (the slot's own when it has no node).
glm::vec3 NodePosition(const NodeSlot* slot) {
  if (const Node* node = slot->GetParentNode()) return node->transform()->position();
  return slot->transform()->position();
}
}  // namespace

void NodeAnimationManager::OnEnable() {
  _subscriptions.Add(AlgoManager::FoundPath, [this](std::shared_ptr<Path> path) { StartFoundPathRoutine(std::move(path)); });
  _subscriptions.Add(AnyNodeEnteredAnimationAction, [this] { AnyNodeEnteredAnimation(); });
}

void NodeAnimationManager::OnDisable() { _subscriptions.Clear(); }

void NodeAnimationManager::Update() { AnyNodeAnimationCountDown(); }

void NodeAnimationManager::AnyNodeAnimationCountDown() {
  if (_anyNodeAnimationTime <= 0.0f) {
    IsAllNodeAnimationEnded = true;
  } else {
    _anyNodeAnimationTime -= engine::Time::deltaTime;
    IsAllNodeAnimationEnded = false;
  }
}

void NodeAnimationManager::AnyNodeEnteredAnimation() { _anyNodeAnimationTime = MaxAnyNodeAnimationTime; }

void NodeAnimationManager::StartFoundPathRoutine(std::shared_ptr<Path> path) {
  // A path from a pass that re-entered the search was found on the outer pass's trial moves; the
  // outer pass raises the path for the real board once its trials are undone.
  if (AlgoManager::IsSearching()) return;
  if (_foundPathRoutine) StopCoroutine(_foundPathRoutine);
  _foundPathRoutine = StartCoroutine(FoundPathRoutine(std::move(path)));
}

namespace {
// A move can be played only as the board is now: its source holds a book and, for a transfer, its
// target slot is free. Anything else would drop a book or move nothing.
bool Playable(const SubPath& move) {
  const NodeSlot* from = move.fromSlot.Get();
  const NodeSlot* target = move.targetSlot.Get();
  if (!from || !target || from == target || !from->isFull()) return false;
  if (move.subPathType == SubPathType::Switch) return target->isFull();
  return !target->isFull();
}
}  // namespace

engine::Routine NodeAnimationManager::FoundPathRoutine(std::shared_ptr<Path> path) {
  // The length as it is at the start. A raised path is never changed afterwards (the search makes
  // a new one for every pass), so the routine reads it in place rather than copying it.
  static const std::vector<SubPath> kNone;
  const std::vector<SubPath>& moves = path ? path->GetSubPathList() : kNone;
  const std::size_t n = moves.size();
  for (std::size_t i = 0; i < n; ++i) {
    IsTotalAnimationEnded = false;
    const SubPath& move = moves[i];
    const engine::WaitForSeconds* wait = &_normalWaitForSeconds;
    if (i + 1 < n) {
      const SubPath& next = moves[i + 1];
      const NodeItem* item = move.fromSlot ? move.fromSlot->GetItem() : nullptr;
      const NodeItem* nextItem = next.fromSlot ? next.fromSlot->GetItem() : nullptr;
      // A move whose item, or the next move's item, is not there now is skipped with no wait.
      if (!item || !nextItem) continue;
      const Node* target = move.targetSlot ? move.targetSlot->GetParentNode() : nullptr;
      const Node* nextTarget = next.targetSlot ? next.targetSlot->GetParentNode() : nullptr;
      if (item->nodeItemType == nextItem->nodeItemType && target && target == nextTarget) wait = &_minWaitForSeconds;
    }
    // Earlier skips, clears or another pass may have changed the board the path was found on.
    if (!Playable(move)) continue;
    switch (move.subPathType) {
      case SubPathType::TransferToEmptySlot:
      case SubPathType::TransferToSelectedSlot:
        TransferAnimationFromToTarget(move.fromSlot.Get(), move.targetSlot.Get());
        break;
      case SubPathType::Switch:
        SwitchAnimation(move.fromSlot.Get(), move.targetSlot.Get());
        break;
    }
    if (NodeSlot* from = move.fromSlot.Get())
      if (Node* node = from->GetParentNode()) node->DestroyNodeImmediately();
    if (NodeSlot* target = move.targetSlot.Get())
      if (Node* node = target->GetParentNode()) node->DestroyNodeImmediately();
    co_await *wait;
  }
  CheckUpdateAction.Raise();
  AlgoManager::CurrentLoopCount = 0;
  IsTotalAnimationEnded = true;
}

void NodeAnimationManager::TransferAnimationFromToTarget(NodeSlot* fromNodeSlot, NodeSlot* targetNodeSlot) {
  if (!fromNodeSlot || fromNodeSlot->IsDestroyed()) return;
  NodeItem* item = fromNodeSlot->GetItem();
  if (!item || !targetNodeSlot || targetNodeSlot->IsDestroyed() || targetNodeSlot == fromNodeSlot) return;
  // A full target would lose its book to this one.
  if (targetNodeSlot->isFull()) return;
  engine::Transform* t = item->transform();
  // The jump is linked to the item: its completion (the landing pop) only runs while the item lives.
  NodeAnimationHelper::NodeItemLocalJumpZero(t, targetNodeSlot->transform(), kJumpDuration, engine::Ease::InOutSine, [t] {
    NodeAnimationHelper::ItemSlotMovementEndScaleAnimation(t, kLandingDuration, engine::Ease::InOutSine);
    BoardFeedback::ItemLanded.Raise();
  });
  item->IncreaseVisitedCount();
  NodeAnimationHelper::RotateItem(t, NodePosition(fromNodeSlot), NodePosition(targetNodeSlot), kFlipDuration,
                                  engine::Ease::InOutSine);
  NodeHelper::TransferNodeSlotNodeItem(fromNodeSlot, targetNodeSlot);
}

void NodeAnimationManager::SwitchAnimation(NodeSlot* firstNodeSlot, NodeSlot* secondNodeSlot) {
  if (!firstNodeSlot || !secondNodeSlot || firstNodeSlot->IsDestroyed() || secondNodeSlot->IsDestroyed()) return;
  NodeItem* first = firstNodeSlot->GetItem();
  NodeItem* second = secondNodeSlot->GetItem();
  NodeHelper::SwitchNodeSlotNodeItem(firstNodeSlot, secondNodeSlot);
  // The model exchanges only two present items; the scene follows it, or stays as it is.
  if (!first || !second) return;
  NodeAnimationHelper::NodeItemLocalJumpZero(first->transform(), secondNodeSlot->transform(), kSwitchJumpDuration,
                                             engine::Ease::Linear);
  NodeAnimationHelper::NodeItemLocalJumpZero(second->transform(), firstNodeSlot->transform(), kSwitchJumpDuration,
                                             engine::Ease::Linear);
}

void NodeAnimationManager::ResetStatics_() {
  CheckUpdateAction.Clear();
  AnimationEndedAction.Clear();
  AnyNodeEnteredAnimationAction.Clear();
  IsTotalAnimationEnded = false;
  IsAllNodeAnimationEnded = true;
}

}  // namespace Main::Scripts::Sort
