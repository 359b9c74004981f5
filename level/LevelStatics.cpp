/*
 * Hands the clearing of static state to the classes that own it, one call after another, so a
 * level class that gains static members must be added here or its old values carry over into the
 * next run.
 */
#include "level/LevelStatics.h"

#include "level/BookHolderHandler.h"
#include "level/GoalBar.h"
#include "level/LevelAssets.h"
#include "level/LevelData.h"
#include "level/NodeCreator.h"
#include "level/NodeCreatorManager.h"
#include "level/ReferenceManager.h"
#include "level/ScoreAnimationHandler.h"
#include "level/SlotCreator.h"

namespace Main::Scripts::Sort {

void ResetLevelStatics() {
  Randomizer::LevelDataListSo::ResetStatics_();
  LevelAssets::ResetStatics_();
  Goal::GoalBar::ResetStatics_();
  ScoreAnimationHandler::ResetStatics_();
  ReferenceManager::ResetStatics_();
  NodeCreatorManager::ResetStatics_();
  NodeCreator::ResetStatics_();
  Slot::SlotCreator::ResetStatics_();
  BookHolder::BookHolderHandler::ResetStatics_();
  NodeItemCreator::ResetStatics_();
}

}  // namespace Main::Scripts::Sort
