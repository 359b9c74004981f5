#pragma once
// A hex node: created with three sorted random items off the board, picked up by a tap (it grows;
// it can be put back), seated on a free cell by a second tap (five slots, neighbours known, the search starts).
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "hexsort/GridCell.h"
#include "hexsort/NodeData.h"
#include "hexsort/NodeGridCellHandler.h"
#include "hexsort/NodeSlotHandler.h"

namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Base {

class Node;

class NodeAnimationHandler : public engine::Component {
 public:
  // Authored: the transform carrying the node's visible model.
  engine::Ref<engine::Transform> modelHolder;

  void Selected();
  void UnSelected();
};

class NodeCollider : public engine::Component {
 public:
  Node* T() const { return _node.Get(); }
  void SetNode(Node* node) { _node = node; }
  void SetTapInput(std::function<void()> onTap = nullptr) { _onTapInput = std::move(onTap); }
  bool HasTapInput() const { return static_cast<bool>(_onTapInput); }
  void OnTap();

 private:
  engine::Ref<Node> _node;
  std::function<void()> _onTapInput;
};

class Node : public engine::Component {
 public:
  // Authored.
  engine::Ref<NodeAnimationHandler> animationHandler;
  engine::Ref<NodeCollider> nodeCollider;
  engine::Ref<NodeGridCellHandler> cellHandler;
  engine::Ref<NodeSlotHandler> slotHandler;
  // Colours to start with instead of random ones (empty: random, as the game deals them).
  std::vector<Item::Data::ItemType> presetColours;

  Data::NodeDataPtr data;

  NodeSlotHandler* SlotHandler() const { return slotHandler.Get(); }
  bool IsOnBoard() const { return _isOnBoard; }

  void Start() override { Init(); }
  // Once: new data registered with the node handler (which gives the id), slots with anchors and
  // items, the tap action, the cell handler.
  void Init();
  void OnNodeGet();
  // Put back while held: its usual size again, and a tap picks it up again.
  void OnNodePutBack();
  void OnNodeRelease(Grid::Base::GridCell* gridCell);
  void SetIsOnBoard(bool value) { _isOnBoard = value; }
  void InitNeighbours(const Grid::Base::GridCell& cell);
  bool IsInitialized() const { return _initialized; }

 private:
  bool _isOnBoard = false;
  bool _initialized = false;
};

}  // namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Base
