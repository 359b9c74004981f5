/*
 * Takes a node from creation to its seat on the board. Init builds and registers the data, then
 * the slots, and arms the collider's tap action. OnNodeGet and OnNodePutBack disarm and rearm that
 * action as the node is held or returned, and OnNodeRelease seats it and raises the event that
 * starts the search.
 */
#include "hexsort/Node.h"

#include <glm/vec3.hpp>

#include "engine/core/Log.h"
#include "hexsort/Algorithm.h"
#include "hexsort/NodeHandler.h"

namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Base {

void NodeAnimationHandler::Selected() {
  if (modelHolder) modelHolder->SetLocalScale(glm::vec3(1.25f));
}

void NodeAnimationHandler::UnSelected() {
  if (modelHolder) modelHolder->SetLocalScale(glm::vec3(1.0f));
}

void NodeCollider::OnTap() {
  if (_onTapInput) {
    auto action = _onTapInput;  // the action may clear itself
    action();
  }
}

void Node::Init() {
  // Start calls this too, so an earlier direct call must not register the node or deal its items
  // twice.
  if (_initialized) return;
  _initialized = true;
  // The data, with its id from the registry.
  data = std::make_shared<Data::NodeData>();
  if (auto* handler = Controller::NodeHandler::Instance()) handler->AddNode(this);
  else engine::Debug::LogError("Node: no NodeHandler in the scene; the node has no id", this);
  // Slots, anchors and items.
  if (slotHandler) slotHandler->Init(*data, presetColours);
  // A tap picks the node up.
  if (nodeCollider) {
    nodeCollider->SetTapInput([this] { OnNodeGet(); });
    nodeCollider->SetNode(this);
  }
  if (cellHandler) cellHandler->Init();
}

void Node::OnNodeGet() {
  if (animationHandler) animationHandler->Selected();
  if (nodeCollider) nodeCollider->SetTapInput();
}

void Node::OnNodePutBack() {
  // A seated node must not get its tap action back, or it could be picked up off the board.
  if (_isOnBoard) return;
  if (animationHandler) animationHandler->UnSelected();
  if (nodeCollider) nodeCollider->SetTapInput([this] { OnNodeGet(); });
}

void Node::OnNodeRelease(Grid::Base::GridCell* gridCell) {
  engine::Debug::Log("Node On BOARD!", this);
  SetIsOnBoard(true);
  if (animationHandler) animationHandler->UnSelected();
  if (cellHandler) {
    cellHandler->SetGridCell(gridCell, this);
    cellHandler->SetCellPosition();
  }
  if (gridCell) InitNeighbours(*gridCell);
  if (slotHandler && data) slotHandler->UpdateTransforms(*data->nodeSlotData, 5);
  // Raised last, so listeners find the cell, the neighbours and the five slots already in place.
  Algorithm::AlgorithmStart.Raise(this);
}

void Node::InitNeighbours(const Grid::Base::GridCell& cell) {
  if (data) data->InitNeighbours(cell);
}

}  // namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Base
