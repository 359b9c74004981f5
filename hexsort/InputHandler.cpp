/*
 * Turns left mouse presses into picking up a waiting node and seating it on a free cell, by
 * casting camera rays through the pointer against layer masks. The current input type decides what
 * a press may do, and Cant ignores it. A pick-up moves from GetNode to ReleaseNode; seating or
 * putting back clears the selection and returns to GetNode.
 */
#include "hexsort/InputHandler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/render/Camera.h"
#include "hexsort/GridCell.h"
#include "hexsort/Node.h"

namespace Main::Scripts::CairnSortAlgorithm::Scripts::Input {

void InputHandler::Init() {
  _camera = engine::Camera::main();
  SetInputType(InputType::GetNode);
}

void InputHandler::Update() {
  if (engine::Input::GetMouseButtonDown(0)) OnTap();
}

void InputHandler::OnTap() {
  switch (_inputType) {
    case InputType::GetNode: NodeRay(); break;
    case InputType::ReleaseNode:
      // A held node can be put back or traded for another waiting one before it is seated.
      if (!ChangeHeldNode() && !ReturnHome()) CellRay();
      break;
    case InputType::Cant: break;
  }
}

std::optional<engine::RaycastHit> InputHandler::Ray(int layerMask) {
  // Looked up again while no camera is held, so a press with none around counts as a miss.
  if (!_camera) _camera = engine::Camera::main();
  if (!_camera) return std::nullopt;
  _ray = _camera->ScreenPointToRay(engine::Input::mousePosition());
  return engine::Physics::Raycast(_ray, rayDistance, layerMask);
}

Node::Base::NodeCollider* InputHandler::WaitingNodeUnderPointer() {
  auto hit = Ray(nodeMask);
  if (!hit || !hit->collider) return nullptr;
  auto* nodeCollider = hit->collider->gameObject()->GetComponent<Node::Base::NodeCollider>();
  // A node already on the board is refused, so a seated node cannot be picked up again.
  if (!nodeCollider || !nodeCollider->T() || nodeCollider->T()->IsOnBoard()) return nullptr;
  return nodeCollider;
}

void InputHandler::NodeRay() {
  Node::Base::NodeCollider* nodeCollider = WaitingNodeUnderPointer();
  if (!nodeCollider) return;
  SetSelectedNode(nodeCollider->T());
  nodeCollider->OnTap();
  SetInputType(InputType::ReleaseNode);
}

bool InputHandler::ChangeHeldNode() {
  Node::Base::NodeCollider* nodeCollider = WaitingNodeUnderPointer();
  if (!nodeCollider) return false;
  Node::Base::Node* tapped = nodeCollider->T();
  // Compared before the put-back, which clears _selectedNode: afterwards a tap on the held node
  // itself would look like a swap and pick it straight up again.
  const bool swap = tapped != _selectedNode.Get();
  PutBackHeldNode();
  if (swap) NodeRay();
  return true;
}

bool InputHandler::ReturnHome() {
  // A zero mask turns this step off, and the press goes on to CellRay.
  if (homeMask == 0) return false;
  auto hit = Ray(homeMask);
  if (!hit || !hit->collider) return false;
  PutBackHeldNode();
  return true;
}

void InputHandler::PutBackHeldNode() {
  if (Node::Base::Node* held = _selectedNode.Get()) held->OnNodePutBack();
  ClearSelectedNodeAndCell();
  SetInputType(InputType::GetNode);
}

void InputHandler::CellRay() {
  auto hit = Ray(cellMask);
  if (!hit || !hit->collider) return;
  auto* cellCollider = hit->collider->gameObject()->GetComponent<Grid::Base::GridCellCollider>();
  if (!cellCollider || !cellCollider->Cell()) return;
  Grid::Base::GridCell* cell = cellCollider->Cell();
  // A full cell leaves the node held and the input type at ReleaseNode, so the next press can try
  // another cell.
  if (cell->isFull) return;
  SetSelectedGridCell(cell);
  if (Node::Base::Node* node = _selectedNode.Get()) node->OnNodeRelease(cell);
  ClearSelectedNodeAndCell();
  SetInputType(InputType::GetNode);
}

void InputHandler::ClearSelectedNodeAndCell() {
  _selectedNode = nullptr;
  _selectedGridCell = nullptr;
}

}  // namespace Main::Scripts::CairnSortAlgorithm::Scripts::Input
