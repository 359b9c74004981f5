#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "hexsort/GridCell.h"

namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Base {

class Node;

// Where a node sits on the grid.
class NodeGridCellHandler : public engine::Component {
 public:
  void Init() { _transform = transform(); }
  void SetGridCell(Grid::Base::GridCell* gridCell, Node* node);
  // The node becomes a child of its cell, exactly on the cell's centre.
  void SetCellPosition();
  Grid::Base::GridCell* GridCell() const { return _gridCell.Get(); }

 private:
  engine::Ref<Grid::Base::GridCell> _gridCell;
  engine::Ref<engine::Transform> _transform;
};

}  // namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Base
