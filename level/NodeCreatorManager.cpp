/*
 * Turns holder and shelf contents into nodes with slots and items, driven by events and
 * coroutines. The level's start fills the holders in order, then raises the shelf and start
 * events; after that, a placed node leads to a refill when the holders are empty. Holder fills and
 * shelf nodes share CreateStationaryNode, which joins a node with its slots and items. The builder
 * references behind these paths are found on enable, with later look-ups where one is still
 * missing.
 */
#include "level/NodeCreatorManager.h"

#include <array>
#include <string>

#include "board/NodeStatus.h"
#include "board/ShelfManager.h"
#include "common/WaiterHelpers.h"
#include "engine/core/Log.h"
#include "level/BookHolderHandler.h"
#include "level/NodeCreator.h"
#include "level/SlotCreator.h"

namespace Main::Scripts::Sort {

using Input::NodeStatus;
using Utilities::WaiterHelpers;

void NodeCreatorManager::FindBuilders() {
  _nodeCreator = NodeCreator::Instance();
  _slotCreator = Slot::SlotCreator::Instance();
  _bookHolderHandler = BookHolder::BookHolderHandler::Instance();
  _nodeItemCreator = NodeItemCreator::Instance();
}

void NodeCreatorManager::OnEnable() {
  FindBuilders();
  _subscriptions.Add(Node::NodePlacedAction, [this] { CreateIfEmpty(); });
  _subscriptions.Add(Node::CreateAdditionalNodeSlotAction, [this](Node* node) { CreateAdditionalSlots(node); });
  _subscriptions.Add(Shelf::ShelfManager::CreateShelfNode,
                     [this](glm::vec3 pos, NodeItemData data, Shelf::Shelf* shelf) { CreateShelfNode(pos, data, shelf); });
}

void NodeCreatorManager::OnDisable() { _subscriptions.Clear(); }

void NodeCreatorManager::Start() {
  // Builders made after this manager was enabled are found now.
  if (!_nodeCreator || !_slotCreator || !_bookHolderHandler || !_nodeItemCreator) FindBuilders();
  StartCoroutine(StartRoutine());
}

engine::Routine NodeCreatorManager::StartRoutine() {
  // The shelf and start events wait for the whole fill and its closing frame. They are raised even
  // if the fill stopped early at a missing holder.
  co_await LevelStartFill();
  ShelfCreationAction.Raise();
  StartCreation.Raise();
}

// Holder data is read straight after BeforeCreation, with no frame between as in CreateRoutine, so
// a listener that prepares first contents must be done when Raise returns.
engine::Routine NodeCreatorManager::LevelStartFill() {
  BeforeCreation.Raise(false);
  for (int i = 0; i < HolderCount; ++i) {
    auto* holder = _bookHolderHandler ? _bookHolderHandler->GetBookHolder(i) : nullptr;
    if (!holder || !holder->placeTransform) {
      engine::Debug::LogError("NodeCreatorManager: holder " + std::to_string(i) + " is missing; the fill stops", this);
      break;
    }
    Node* node = CreateStationaryNode(holder->placeTransform->position(), holder->data, holder->placeTransform.Get());
    // Holders already filled keep their nodes; the rest are left as they were.
    if (!node) break;
    holder->SetNode(node);
    if (auto* status = node->Status()) status->ChangeStatus(NodeStatus::Status::Stationary);
  }
  co_await engine::NextFrame();
}

// Placements that leave a holder occupied build nothing, so a refill starts from an empty set.
void NodeCreatorManager::CreateIfEmpty() {
  if (_bookHolderHandler && _bookHolderHandler->CheckBookHoldersEmpty()) StartCoroutine(CreateRoutine());
}

engine::Routine NodeCreatorManager::CreateRoutine() {
  BeforeCreation.Raise(true);
  co_await engine::NextFrame();
  // Held as Refs because a node may be gone when the delay below ends. Entries not reached after
  // an early stop stay null and are skipped the same way.
  std::array<engine::Ref<Node>, HolderCount> built;
  for (int i = 0; i < HolderCount; ++i) {
    auto* holder = _bookHolderHandler ? _bookHolderHandler->GetBookHolder(i) : nullptr;
    if (!holder || !holder->placeTransform) {
      engine::Debug::LogError("NodeCreatorManager: holder " + std::to_string(i) + " is missing; the refill stops", this);
      break;
    }
    Node* node = CreateStationaryNode(holder->placeTransform->position(), holder->data, holder->placeTransform.Get());
    if (!node) break;
    holder->SetNode(node);
    built[static_cast<std::size_t>(i)] = node;
  }
  // Visible at once, draggable a moment later.
  co_await WaiterHelpers::GetWait(CreationDelay);
  for (const auto& ref : built)
    if (Node* node = ref.Get())
      if (auto* status = node->Status()) status->ChangeStatus(NodeStatus::Status::Stationary);
}

// Answers null when a builder is missing or no node comes, so callers check before use. The
// Stationary status is not set here: the first fill sets it at once, a refill after CreationDelay.
Node* NodeCreatorManager::CreateStationaryNode(const glm::vec3& targetPos, const NodeItemData& data,
                                               engine::Transform* parent) {
  if (!_nodeCreator || !_slotCreator || !_nodeItemCreator) FindBuilders();
  if (!_nodeCreator || !_slotCreator || !_nodeItemCreator) {
    engine::Debug::LogError("NodeCreatorManager: a node, slot or item creator is missing from the scene", this);
    return nullptr;
  }
  Node* node = _nodeCreator->CreateNode(targetPos, parent);
  if (!node) return nullptr;
  // One slot per item: contents of three items ask for three slots. CreateAdditionalSlots adds the
  // rest up to the shelf's capacity.
  const auto& slots = _slotCreator->CreateSlots(node, static_cast<std::int32_t>(data.items.size()), 0);
  const auto& items = _nodeItemCreator->CreateItems(data);
  node->Initialize(slots, items);
  return node;
}

void NodeCreatorManager::CreateShelfNode(const glm::vec3& targetPos, const NodeItemData& data, Shelf::Shelf* shelf) {
  if (!shelf) return;
  Node* node = CreateStationaryNode(targetPos, data, shelf->PlaceTransform());
  if (!node) return;
  StartCoroutine(PinShelfNodeLater(node, shelf));
}

// Both Refs are taken by value so that they live in the coroutine across the wait. They are tested
// afterwards because either object may have gone meanwhile.
engine::Routine NodeCreatorManager::PinShelfNodeLater(engine::Ref<Node> node, engine::Ref<Shelf::Shelf> shelf) {
  co_await WaiterHelpers::GetWaitRealTime(ShelfNodePinDelay);
  if (node && shelf) node->ShelfNodeCreateAction.Raise(shelf.Get());
}

// Asks only for the difference: a node of 4 slots on a shelf of capacity 6 gets 2 more, with 4
// passed as the count already there. A node as wide as its shelf, or wider, is left alone.
void NodeCreatorManager::CreateAdditionalSlots(Node* node) {
  if (!node) return;
  const std::int32_t capacity = node->ShelfCapacity();
  const std::int32_t n = node->NodeSlotsCount();
  if (capacity <= n) return;
  if (!_slotCreator) FindBuilders();
  if (!_slotCreator) {
    engine::Debug::LogError("NodeCreatorManager: no slot creator to widen a node", this);
    return;
  }
  node->AdjustAdditionalSlots(_slotCreator->CreateSlots(node, capacity - n, n));
}

}  // namespace Main::Scripts::Sort
