#pragma once
// Where fresh hex nodes wait to be picked up: one new node on each place, and a new one on a place
// as soon as the node that waited there is seated, so three are always offered.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"

namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Base {
class Node;
}

namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Controller {

class NodeTray : public engine::Component {
 public:
  // Authored.
  std::vector<engine::Ref<engine::Transform>> places;
  engine::PrefabComponent<Base::Node> nodeTemplate;

  void OnEnable() override;
  void OnDisable() override;
  void Start() override { Fill(); }

  // A new node on every place that has none waiting.
  void Fill();
  // The node waiting on place k, or null.
  Base::Node* Waiting(std::size_t k) const;
  // How many nodes the tray has made.
  int NodesMade() const { return _made; }

 private:
  void OnNodeSeated(Base::Node* node);
  std::vector<engine::Ref<Base::Node>> _waiting;
  int _made = 0;
  engine::Subscriptions _subscriptions;
};

}  // namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Controller
