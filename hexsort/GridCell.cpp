/*
 * Gives a board cell its coordinate, its links to adjacent cells and its seated node. Init must
 * have run on all cells before FindNeighbour, which finds them by coordinate through the
 * GridHandler.
 */
#include "hexsort/GridCell.h"

#include <string>

#include "engine/core/GameObject.h"
#include "hexsort/GridHandler.h"
#include "hexsort/Node.h"

namespace Main::Scripts::CairnSortAlgorithm::Scripts::Grid::Base {

void GridCell::Init(Vector2Int gridCo) {
  if (gridCellCollider) gridCellCollider->SetGridCell(this);
  neighbourCells.clear();
  gridCoordinate = gridCo;
  gameObject()->name = "HexTile_(" + std::to_string(gridCo.x) + "," + std::to_string(gridCo.y) + ")";
}

void GridCell::FindNeighbour() {
  neighbourCells.clear();
  auto* grid = Controller::GridHandler::Instance();
  if (!grid) return;
  const std::int32_t i = gridCoordinate.x, j = gridCoordinate.y;
  const bool odd = (i % 2) != 0;
  // For the odd-row cell (1,2) these are (2,3), (1,3), (2,2), (0,2), (0,3) and (1,1).
  const Vector2Int around[6] = {
      {i + 1, odd ? j + 1 : j - 1}, {i, j + 1}, {i + 1, j}, {i - 1, j}, {i - 1, odd ? j + 1 : j - 1}, {i, j - 1},
  };
  for (const Vector2Int& c : around)
    if (GridCell* cell = grid->GetHexTile(c)) neighbourCells.emplace_back(cell);
}

void GridCell::SetNode(Node::Base::Node* node) {
  _node = node;
  // Overwrites whatever SetIsTaken stored.
  isFull = node != nullptr;
}

}  // namespace Main::Scripts::CairnSortAlgorithm::Scripts::Grid::Base
