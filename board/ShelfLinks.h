#pragma once
// The board's links to the level and the shell above it: the score reports, the holders' waiting
// nodes, the node supply's start signal, the tutorial flag, the level's start and end, vibration
// and the level's loss. They are kept in one place so that the rest of the board includes nothing
// from above it.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Event.h"

namespace Main::Scripts::Sort::Shelf {

struct ShelfLinks {
  // GoalBar::GoalUpdate: the score after each arrival at the goal bar.
  static void SubscribeToGoalUpdate(engine::Subscriptions& subscriptions, std::function<void(float)> handler);
  // NodeCreatorManager::ShelfCreationAction, when a node supply exists; false when none does.
  static bool SubscribeToShelfCreation(engine::Subscriptions& subscriptions, std::function<void()> handler);
  // BookHolderHandler::GetBookHoldersItemCount(): one entry per occupied holder; empty without holders.
  static std::vector<std::int32_t> WaitingNodeItemCounts();
  // The same into `counts` (cleared first, its storage kept).
  static void WaitingNodeItemCounts(std::vector<std::int32_t>& counts);
  // The stored flag "IsTutorialFinished" (1 is true).
  static bool IsTutorialFinished();
  // UIManager::FailGame().
  static void FailGame();
  // A full-screen layer (settings, upgrades, the paused screen, the QA panel) is over the board: no
  // board input, no verdict.
  static bool IsPanelOpen();
  // LevelManager::LevelStart, and LevelComplete with LevelFail: when board input starts and ends.
  static void SubscribeToLevelInput(engine::Subscriptions& subscriptions, std::function<void()> onStart,
                                    std::function<void()> onEnd);
  // HapticManager::Haptic (rate-limited, silent while the stored vibration setting is off).
  static void RigidImpactHaptic();
  static void MediumImpactHaptic();
};

}  // namespace Main::Scripts::Sort::Shelf
