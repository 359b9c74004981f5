#pragma once
#include <glm/vec3.hpp>

#include "board/Node.h"
#include "board/NodeItemCreator.h"
#include "board/NodeItemData.h"
#include "board/Shelf.h"
#include "common/Singleton.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/routine/Routine.h"

namespace Main::Scripts::Sort {

class NodeCreator;
namespace Slot {
class SlotCreator;
}
namespace BookHolder {
class BookHolderHandler;
}

// The node supply: fills the holders at level start, refills all three once the last is taken,
// builds the shelves' preset nodes and widens placed nodes to their shelf.
class NodeCreatorManager : public Singleton<NodeCreatorManager> {
 public:
  static constexpr float CreationDelay = 0.25f;
  static constexpr float ShelfNodePinDelay = 0.25f;  // real time
  static constexpr int HolderCount = 3;

  engine::Event<bool> BeforeCreation;  // is random
  engine::Event<> ShelfCreationAction;
  engine::Event<> StartCreation;

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

 private:
  engine::Routine StartRoutine();
  engine::Routine LevelStartFill();
  void CreateIfEmpty();
  engine::Routine CreateRoutine();
  Node* CreateStationaryNode(const glm::vec3& targetPos, const NodeItemData& data, engine::Transform* parent);
  void CreateShelfNode(const glm::vec3& targetPos, const NodeItemData& data, Shelf::Shelf* shelf);
  engine::Routine PinShelfNodeLater(engine::Ref<Node> node, engine::Ref<Shelf::Shelf> shelf);
  void CreateAdditionalSlots(Node* node);
  void FindBuilders();

  engine::Ref<NodeCreator> _nodeCreator;
  engine::Ref<Slot::SlotCreator> _slotCreator;
  engine::Ref<BookHolder::BookHolderHandler> _bookHolderHandler;
  engine::Ref<NodeItemCreator> _nodeItemCreator;
  engine::Subscriptions _subscriptions;
};

}  // namespace Main::Scripts::Sort
