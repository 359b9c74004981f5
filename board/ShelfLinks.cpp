#include "board/ShelfLinks.h"

#include "engine/core/Log.h"
#include "engine/io/Prefs.h"
#include "shell/UIManager.h"

#if __has_include("level/GoalBar.h")
#include "level/GoalBar.h"
#define SHELFSORT_HAS_GOAL_BAR 1
#endif
#if __has_include("level/NodeCreatorManager.h")
#include "level/NodeCreatorManager.h"
#define SHELFSORT_HAS_NODE_SUPPLY 1
#endif
#if __has_include("level/BookHolderHandler.h")
#include "level/BookHolderHandler.h"
#define SHELFSORT_HAS_HOLDERS 1
#endif

namespace Main::Scripts::Sort::Shelf {

void ShelfLinks::SubscribeToGoalUpdate(engine::Subscriptions& subscriptions, std::function<void(float)> handler) {
#ifdef SHELFSORT_HAS_GOAL_BAR
  subscriptions.Add(Goal::GoalBar::GoalUpdate, std::move(handler));
#else
  (void)subscriptions;
  (void)handler;
#endif
}

bool ShelfLinks::SubscribeToShelfCreation(engine::Subscriptions& subscriptions, std::function<void()> handler) {
#ifdef SHELFSORT_HAS_NODE_SUPPLY
  if (auto* supply = NodeCreatorManager::Instance()) {
    subscriptions.Add(supply->ShelfCreationAction, std::move(handler));
    return true;
  }
#else
  (void)subscriptions;
  (void)handler;
#endif
  return false;
}

std::vector<std::int32_t> ShelfLinks::WaitingNodeItemCounts() {
  std::vector<std::int32_t> counts;
#ifdef SHELFSORT_HAS_HOLDERS
  if (auto* holders = BookHolder::BookHolderHandler::Instance())
    for (std::int32_t count : holders->GetBookHoldersItemCount()) counts.push_back(count);
#endif
  return counts;
}

bool ShelfLinks::IsTutorialFinished() { return engine::PlayerPrefs::GetInt("IsTutorialFinished", 0) == 1; }

void ShelfLinks::FailGame() {
  if (auto* ui = Quarn::Loft::UI::UIManager::Instance())
    ui->FailGame();
  else
    engine::Debug::LogWarning("The level is lost, but no UIManager is in the scene to end it");
}

}  // namespace Main::Scripts::Sort::Shelf
