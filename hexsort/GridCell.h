#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Base {
class Node;
}

namespace Main::Scripts::CairnSortAlgorithm::Scripts::Grid::Base {

// A cell's coordinate: x is the generation row (0 = the mask's last row), y the column.
struct Vector2Int {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const Vector2Int&) const = default;
};

class GridCell;

// The tap target of a cell.
class GridCellCollider : public engine::Component {
 public:
  GridCell* Cell() const { return cell.Get(); }
  void SetGridCell(GridCell* value) { cell = value; }

 private:
  engine::Ref<GridCell> cell;
};

class GridCell : public engine::Component {
 public:
  // Authored.
  engine::Ref<GridCellCollider> gridCellCollider;

  Vector2Int gridCoordinate;
  std::vector<engine::Ref<GridCell>> neighbourCells;
  bool isFull = false;

  // Links the collider, starts an empty neighbour list, stores the coordinate and names the object
  // "HexTile_(x,y)".
  void Init(Vector2Int gridCo);
  // The existing neighbours, looked up through the grid: for even rows (x+1,y-1), (x,y+1), (x+1,y),
  // (x-1,y), (x-1,y-1), (x,y-1); odd rows are shifted right, so (x+1,y+1), (x,y+1), (x+1,y),
  // (x-1,y), (x-1,y+1), (x,y-1).
  void FindNeighbour();
  void SetNode(Node::Base::Node* node);
  void SetIsTaken(bool value) { isFull = value; }
  Node::Base::Node* CellNode() const { return _node.Get(); }

 private:
  engine::Ref<Node::Base::Node> _node;
};

}  // namespace Main::Scripts::CairnSortAlgorithm::Scripts::Grid::Base
