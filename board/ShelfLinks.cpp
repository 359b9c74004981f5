/*
 * Passes the board's requests on to the level and shell singletons and events. Subscriptions go
 * into a set the caller owns, so the caller decides when they end. Where a singleton may be
 * absent, its pointer is tested and the call falls back to false, an empty list or a warning.
 */
#include "board/ShelfLinks.h"

#include "engine/core/Log.h"
#include "level/BookHolderHandler.h"
#include "level/GoalBar.h"
#include "level/NodeCreatorManager.h"
#include "shell/BoardInputHold.h"
#include "shell/HapticManager.h"
#include "shell/LevelManager.h"
#include "shell/PlayerPrefKeys.h"
#include "shell/UIManager.h"

namespace Main::Scripts::Sort::Shelf {

void ShelfLinks::SubscribeToGoalUpdate(engine::Subscriptions& subscriptions, std::function<void(float)> handler) {
  subscriptions.Add(Goal::GoalBar::GoalUpdate, std::move(handler));
}

// False leaves the set untouched, so the caller can try again later, as ShelfManager does in Start
// when its set is still empty.
bool ShelfLinks::SubscribeToShelfCreation(engine::Subscriptions& subscriptions, std::function<void()> handler) {
  if (auto* supply = NodeCreatorManager::Instance()) {
    subscriptions.Add(supply->ShelfCreationAction, std::move(handler));
    return true;
  }
  return false;
}

std::vector<std::int32_t> ShelfLinks::WaitingNodeItemCounts() {
  std::vector<std::int32_t> counts;
  WaitingNodeItemCounts(counts);
  return counts;
}

void ShelfLinks::WaitingNodeItemCounts(std::vector<std::int32_t>& counts) {
  // Cleared before the holders are looked up, so that without them the caller does not read the
  // counts of an earlier check.
  counts.clear();
  if (auto* holders = BookHolder::BookHolderHandler::Instance()) holders->GetBookHoldersItemCount(counts);
}

bool ShelfLinks::IsTutorialFinished() { return PlayerPrefKeys::IsTutorialFinished(); }

void ShelfLinks::FailGame() {
  if (auto* ui = Quarn::Loft::UI::UIManager::Instance())
    ui->FailGame();
  else
    engine::Debug::LogWarning("The level is lost, but no UIManager is in the scene to end it");
}

bool ShelfLinks::IsPanelOpen() {
  // A hold on board input counts as an open panel even when there is no UIManager.
  if (Quarn::Loft::UI::BoardInputHold::IsHeld()) return true;
  const auto* ui = Quarn::Loft::UI::UIManager::Instance();
  return ui && ui->IsFocusingPanel();
}

void ShelfLinks::SubscribeToLevelInput(engine::Subscriptions& subscriptions, std::function<void()> onStart,
                                       std::function<void()> onEnd) {
  using Quarn::Loft::SceneManagement::LevelManager;
  subscriptions.Add(LevelManager::LevelStart, std::move(onStart));
  // Copied here and moved on the next line: moving it already here could leave LevelFail with an
  // empty handler.
  subscriptions.Add(LevelManager::LevelComplete, onEnd);
  subscriptions.Add(LevelManager::LevelFail, std::move(onEnd));
}

void ShelfLinks::RigidImpactHaptic() {
  Quarn::Loft::Haptic::HapticManager::Haptic(Quarn::Loft::Haptic::HapticType::RigidImpact);
}

void ShelfLinks::MediumImpactHaptic() {
  Quarn::Loft::Haptic::HapticManager::Haptic(Quarn::Loft::Haptic::HapticType::MediumImpact);
}

}  // namespace Main::Scripts::Sort::Shelf
