/*
 * Links a node and its grid cell in both directions, then parents the node to that cell at local
 * zero. SetGridCell comes first, as SetCellPosition leaves the node where it is without a cell.
 */
#include "hexsort/NodeGridCellHandler.h"

#include <glm/vec3.hpp>

#include "engine/core/Transform.h"
#include "hexsort/Node.h"

namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Base {

void NodeGridCellHandler::SetGridCell(Grid::Base::GridCell* gridCell, Node* node) {
  _gridCell = gridCell;
  if (gridCell) gridCell->SetNode(node);
}

void NodeGridCellHandler::SetCellPosition() {
  if (!_transform) _transform = transform();
  if (!_gridCell) return;
  _transform->SetParent(_gridCell->transform(), true);
  _transform->SetLocalPosition(glm::vec3(0.0f));
}

}  // namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Base
