#include "board/ShelfManager.h"

#include <algorithm>

#include "board/AlgoManager.h"
#include "board/Node.h"
#include "board/NodeAnimationManager.h"
#include "board/ShelfLinks.h"
#include "board/ShelfNeighbourHandler.h"
#include "engine/core/GameObject.h"

namespace Main::Scripts::Sort::Shelf {

void ShelfManager::OnEnable() {
  StartCoroutine(StartUpRoutine());
  ShelfLinks::SubscribeToShelfCreation(_nodeSupplySubscription, [this] { CreateShelfNodes(); });
  _subscriptions.Add(NodeAnimationManager::AnimationEndedAction, [this] { CheckFailCondition(); });
  _subscriptions.Add(UnlockAllShelves, [this] { UnlockAll(); });
}

void ShelfManager::OnDisable() {
  _subscriptions.Clear();
  // A node supply that is gone has taken its event with it; the set notices that by itself.
  _nodeSupplySubscription.Clear();
}

void ShelfManager::Start() {
  // A node supply made after the shelf manager is heard as well.
  if (_nodeSupplySubscription.Empty())
    ShelfLinks::SubscribeToShelfCreation(_nodeSupplySubscription, [this] { CreateShelfNodes(); });
}

engine::Routine ShelfManager::StartUpRoutine() {
  GetShelves();
  co_await engine::NextFrame();
  StartCoroutine(NeighbourRoutine());
}

engine::Routine ShelfManager::NeighbourRoutine() {
  for (const auto& shelf : _shelves)
    if (shelf && shelf->neighbourHandler) shelf->neighbourHandler->OpenColliders();
  // The physics stage of the next frame reports the overlaps.
  co_await engine::NextFrame();
  for (const auto& shelf : _shelves)
    if (shelf && shelf->neighbourHandler) shelf->neighbourHandler->CloseColliders();
}

void ShelfManager::GetShelves() {
  _shelves.clear();
  for (Shelf* shelf : GetComponentsInChildren<Shelf>()) _shelves.push_back(shelf);
}

void ShelfManager::CreateShelfNodes() {
  for (const auto& ref : std::vector<engine::Ref<Shelf>>(_shelves)) {
    Shelf* shelf = ref.Get();
    if (!shelf || !shelf->isWithNode) continue;
    engine::Transform* place = shelf->PlaceTransform() ? shelf->PlaceTransform() : shelf->transform();
    CreateShelfNode.Raise(place->position(), shelf->itemData, shelf);
  }
}

void ShelfManager::CheckFailCondition() { CheckAllShelvesFull(); }

void ShelfManager::UnlockAll() {
  for (const auto& shelf : _shelves) {
    if (shelf && shelf->isLocked) {
      shelf->isLocked = false;
      shelf->CloseLock();
    }
  }
}

void ShelfManager::CheckAllShelvesFull() {
  if (!NodeAnimationManager::IsTotalAnimationEnded || !NodeAnimationManager::IsAllNodeAnimationEnded) return;
  // A pass's trial moves are on the board; the verdict waits for the board itself. Nor is a level
  // lost behind an open panel, where the player cannot see it.
  if (AlgoManager::IsSearching() || ShelfLinks::IsPanelOpen()) return;
  // A set that still clears, or a node still sorting or going, may free a shelf: no verdict yet.
  bool settling = false;
  for (const auto& ref : _shelves) {
    const Shelf* shelf = ref.Get();
    if (!shelf || shelf->IsEmpty()) continue;
    Node* node = shelf->ShelfNode();
    if (!node->IsSettling()) continue;
    settling = true;
    // A clearable set with no check on the way would hold the verdict back for good.
    if (!node->IsChecking()) node->StartCheckUpdateAction();
  }
  if (settling) return;
  std::vector<std::int32_t>& counts = _waitingCounts;
  ShelfLinks::WaitingNodeItemCounts(counts);
  for (const auto& ref : _shelves) {
    const Shelf* shelf = ref.Get();
    if (!shelf || !shelf->IsEmpty() || shelf->isLocked) continue;
    if (counts.empty()) return;
    if (std::any_of(counts.begin(), counts.end(), [&](std::int32_t c) { return c <= shelf->capacity; })) return;
  }
  ShelfLinks::FailGame();
}

void ShelfManager::ResetStatics_() {
  CreateShelfNode.Clear();
  UnlockAllShelves.Clear();
}

}  // namespace Main::Scripts::Sort::Shelf
