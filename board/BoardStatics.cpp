/*
 * Puts the board's static state back by calling ResetStatics_ on six classes in turn; AllNodes,
 * for one, drops the subscribers of its two events there.
 */
#include "board/BoardStatics.h"

#include "board/AlgoManager.h"
#include "board/AllNodes.h"
#include "board/Node.h"
#include "board/NodeAnimationManager.h"
#include "board/NodeHelper.h"
#include "board/ShelfManager.h"

namespace Main::Scripts::Sort {

void ResetBoardStatics() {
  NodeHelper::ResetStatics_();
  AlgoManager::ResetStatics_();
  AllNodes::ResetStatics_();
  Node::ResetStatics_();
  NodeAnimationManager::ResetStatics_();
  Shelf::ShelfManager::ResetStatics_();
}

}  // namespace Main::Scripts::Sort
