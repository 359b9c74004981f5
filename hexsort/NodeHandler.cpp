/*
 * Registers a node once, stamps a running id into its data and finds it again by that id, so a
 * copy of the data leads back to the same node.
 */
#include "hexsort/NodeHandler.h"

#include <algorithm>

#include "hexsort/Node.h"

namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Controller {

void NodeHandler::AddNode(Base::Node* node) {
  if (!node) return;
  if (std::any_of(_nodes.begin(), _nodes.end(), [&](const auto& n) { return n.Is(node); })) return;
  if (node->data) node->data->SetId(NodeId);
  // The first three nodes get -1, 0 and 1; removing a node does not free its id.
  ++NodeId;
  _nodes.emplace_back(node);
}

void NodeHandler::RemoveNode(Base::Node* node) {
  _nodes.erase(std::remove_if(_nodes.begin(), _nodes.end(), [&](const auto& n) { return n.Is(node); }), _nodes.end());
}

Base::Node* NodeHandler::GetNode(const Data::NodeData& nodeData) const {
  for (const auto& n : _nodes)
    if (n && n->data && n->data->id == nodeData.id) return n.Get();
  return nullptr;
}

}  // namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Controller
