#pragma once
#include <cstdint>
#include <vector>

#include "common/Singleton.h"
#include "engine/core/Ref.h"
#include "hexsort/NodeData.h"

namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Base {
class Node;
}

namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Controller {

// The registry of hex nodes: gives ids (from -1 upwards) and finds a node from its data's id.
class NodeHandler : public Singleton<NodeHandler> {
 public:
  static inline std::int32_t NodeId = -1;

  void Awake() override { NodeId = -1; }

  void AddNode(Base::Node* node);
  void RemoveNode(Base::Node* node);
  Base::Node* GetNode(const Data::NodeData& nodeData) const;
  const std::vector<engine::Ref<Base::Node>>& Nodes() const { return _nodes; }

 private:
  std::vector<engine::Ref<Base::Node>> _nodes;
};

}  // namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Controller
