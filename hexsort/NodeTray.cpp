/*
 * Keeps the tray's places stocked with waiting nodes. Start makes the first fill, and while the
 * tray is enabled each AlgorithmStart event that names one of its nodes triggers another. A place
 * counts as free when its node is gone or reports IsOnBoard.
 */
#include "hexsort/NodeTray.h"

#include <glm/vec3.hpp>

#include "engine/core/Log.h"
#include "hexsort/Algorithm.h"
#include "hexsort/Node.h"

namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Controller {

void NodeTray::OnEnable() {
  _subscriptions.Add(Algorithm::AlgorithmStart, [this](Base::Node* node) { OnNodeSeated(node); });
}

void NodeTray::OnDisable() { _subscriptions.Clear(); }

void NodeTray::Fill() {
  _waiting.resize(places.size());
  for (std::size_t k = 0; k < places.size(); ++k) {
    if (_waiting[k] && !_waiting[k]->IsOnBoard()) continue;
    _waiting[k] = nullptr;
    if (!places[k]) continue;
    Base::Node* node = nodeTemplate.Instantiate(places[k].Get());
    if (!node) {
      engine::Debug::LogError("NodeTray: the node template made no node", this);
      return;
    }
    node->transform()->SetLocalPosition(glm::vec3(0.0f));
    _waiting[k] = node;
    ++_made;
  }
}

Base::Node* NodeTray::Waiting(std::size_t k) const {
  if (k >= _waiting.size() || !_waiting[k] || _waiting[k]->IsOnBoard()) return nullptr;
  return _waiting[k].Get();
}

void NodeTray::OnNodeSeated(Base::Node* node) {
  for (const auto& w : _waiting)
    if (w.Is(node)) {
      // Fill skips a node that is not yet on the board, so IsOnBoard must already be true when the
      // event arrives.
      Fill();
      return;
    }
}

}  // namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Controller
