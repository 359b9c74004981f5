/*
 * Returns the static node id counter and four static events to their starting state, so ids run
 * from -1 again and handlers registered earlier are not called.
 */
#include "hexsort/HexStatics.h"

#include "hexsort/Algorithm.h"
#include "hexsort/NodeAnimationManager.h"
#include "hexsort/NodeHandler.h"

namespace Main::Scripts::CairnSortAlgorithm {

void ResetHexStatics() {
  Scripts::Node::Controller::NodeHandler::NodeId = -1;
  Algorithm::AlgorithmStart.Clear();
  Algorithm::PathSelectedAction.Clear();
  Scripts::Node::Base::NodeAnimationManager::PathPlayedAction.Clear();
  Scripts::Node::Base::NodeAnimationManager::MoveStartedAction.Clear();
}

}  // namespace Main::Scripts::CairnSortAlgorithm
