#include "board/AllNodes.h"

#include <algorithm>

#include "board/AlgoManager.h"
#include "board/NodeAnimationManager.h"

namespace Main::Scripts::Sort {

namespace {
// Room made at once for the node lists, more than a board holds: growing them one node at a time
// would allocate in the frames of play.
constexpr std::size_t kListRoom = 64;
}  // namespace

void AllNodes::OnEnable() {
  allPlacedNodeList.reserve(kListRoom);
  _subscriptions.Add(AddPlacedNodeAction, [this](Node* node) { AddNodeList(node); });
  _subscriptions.Add(RemovePlacedNodeAction, [this](Node* node) { RemoveFromNodeList(node); });
  // Disabling does not stop a routine; enabling again must not start a second one.
  if (!_periodicRoutine.IsRunning()) _periodicRoutine = StartCoroutine(PeriodicRoutine());
}

void AllNodes::OnDisable() { _subscriptions.Clear(); }

void AllNodes::AddNodeList(Node* node) {
  if (!node) return;
  if (std::any_of(allPlacedNodeList.begin(), allPlacedNodeList.end(), [node](const auto& r) { return r.Is(node); }))
    return;
  allPlacedNodeList.emplace_back(node);
  AlgoManager::NodePlacedAction.Raise(true);
}

void AllNodes::RemoveFromNodeList(Node* node) {
  if (!node) return;
  auto it = std::find_if(allPlacedNodeList.begin(), allPlacedNodeList.end(),
                         [node](const auto& r) { return r.Is(node); });
  if (it != allPlacedNodeList.end()) allPlacedNodeList.erase(it);
}

engine::Routine AllNodes::PeriodicRoutine() {
  while (true) {
    co_await _waitForSeconds;
    // A search spread over frames is still under way: its own path comes when it ends.
    if (!NodeAnimationManager::IsTotalAnimationEnded || AlgoManager::IsSearching()) continue;
    // Over a copy (kept between sweeps): a sweep or a search may change the list.
    _sweepList.reserve(std::max(allPlacedNodeList.size(), kListRoom));
    _sweepList.assign(allPlacedNodeList.begin(), allPlacedNodeList.end());
    for (std::size_t i = 0; i < _sweepList.size(); ++i)
      if (Node* node = _sweepList[i].Get()) node->CheckNotMineItems();
    _sweepList.clear();
    if (!allPlacedNodeList.empty()) {
      AlgoManager::NodePlacedAction.Raise(false);
      AlgoManager::CurrentLoopCount = 0;
    }
    co_await _waitForSeconds;
  }
}

void AllNodes::ResetStatics_() {
  AddPlacedNodeAction.Clear();
  RemovePlacedNodeAction.Clear();
  Singleton<AllNodes>::ResetStatics_();
}

}  // namespace Main::Scripts::Sort
