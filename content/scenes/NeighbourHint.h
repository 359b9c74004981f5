#pragma once
// While the player drags a node over a shelf, the shelves that neighbour it light up faintly: the
// books can only move between neighbours, so this is where a drop will have its effect. Each shelf
// carries its own inactive "NeighbourHint" part; this component switches those parts on and off.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace Main::Scripts::Input {
class NodeStatus;
}

namespace Main::Scripts::Sort::Shelf {
class Shelf;
}

namespace content {

class NeighbourHint : public engine::Component {
 public:
  void OnEnable() override;
  void Update() override;
  void OnDisable() override;

  // The shelf under the dragged node, or null when nothing is dragged or nothing is under it.
  Main::Scripts::Sort::Shelf::Shelf* HoveredShelf() const { return _hovered.Get(); }
  // The shelves lit now.
  const std::vector<engine::Ref<Main::Scripts::Sort::Shelf::Shelf>>& LitShelves() const { return _lit; }

 private:
  void Light(Main::Scripts::Sort::Shelf::Shelf* hovered);
  static void SetHint(Main::Scripts::Sort::Shelf::Shelf* shelf, bool on);

  engine::Subscriptions _subscriptions;
  // The node the player carries (told by the board when it is picked up), until it is let go.
  engine::Ref<Main::Scripts::Input::NodeStatus> _carried;
  engine::Ref<Main::Scripts::Sort::Shelf::Shelf> _hovered;
  std::vector<engine::Ref<Main::Scripts::Sort::Shelf::Shelf>> _lit;
};

}  // namespace content
