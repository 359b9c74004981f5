#pragma once
// Two taps play the hex board: the first picks up a node that is not on the board, the second
// seats it on an empty cell. While a node is held, a tap on it or on its home (where waiting nodes
// stand) puts it back, and a tap on another waiting node takes that one instead; taps that miss,
// or hit a full cell, change nothing.
#include <cstdint>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Ray.h"

namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Base {
class Node;
class NodeCollider;
}
namespace Main::Scripts::CairnSortAlgorithm::Scripts::Grid::Base {
class GridCell;
}
namespace engine {
class Camera;
}

namespace Main::Scripts::CairnSortAlgorithm::Scripts::Input {

class InputHandler : public engine::Component {
 public:
  enum class InputType : std::int32_t { Cant = 0, GetNode = 1, ReleaseNode = 2 };

  // Authored.
  engine::LayerMask nodeMask;
  engine::LayerMask cellMask;
  // Where waiting nodes stand: a tap there puts the held node back (nothing: no such place).
  engine::LayerMask homeMask;
  float rayDistance = 100.0f;

  void Start() override { Init(); }
  void Update() override;
  void Init();
  void OnTap();
  std::optional<engine::RaycastHit> Ray(int layerMask);
  void NodeRay();
  void CellRay();
  // With a node held: a tap on it puts it back, a tap on another waiting node swaps; false when the
  // tap is on no waiting node.
  bool ChangeHeldNode();
  // With a node held: a tap on the home puts it back; false when the tap is elsewhere.
  bool ReturnHome();

  void SetSelectedNode(Node::Base::Node* node) { _selectedNode = node; }
  void SetSelectedGridCell(Grid::Base::GridCell* gridCell) { _selectedGridCell = gridCell; }
  void ClearSelectedNodeAndCell();
  void SetInputType(InputType type) { _inputType = type; }

  InputType GetInputType() const { return _inputType; }
  Node::Base::Node* SelectedNode() const { return _selectedNode.Get(); }

 private:
  Node::Base::NodeCollider* WaitingNodeUnderPointer();
  void PutBackHeldNode();
  engine::Ref<Node::Base::Node> _selectedNode;
  engine::Ref<Grid::Base::GridCell> _selectedGridCell;
  engine::Ref<engine::Camera> _camera;
  engine::Ray _ray;
  InputType _inputType = InputType::Cant;
};

}  // namespace Main::Scripts::CairnSortAlgorithm::Scripts::Input
