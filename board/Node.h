#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "board/NodeItem.h"
#include "board/NodeItemType.h"
#include "board/NodeSlot.h"
#include "board/NodeStatus.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/routine/Routine.h"

namespace Main::Scripts::Sort {

class ParticleColorDataSo;
namespace Shelf {
class Shelf;
}

// A stack of slots: the model and its queries and its life on the board:
// set-up by the node supply, placement on a shelf, the check routine after every played path
// (clear matched colours, then sort or vanish), the stray-item sweep and destruction.
// A node's own slot. The node owns its slots and a slot takes itself out of its node's list when it is
// destroyed, so a plain pointer does what a weak handle would, one load cheaper: the search reads
// these in its innermost loop.
class SlotHandle {
 public:
  SlotHandle() = default;
  SlotHandle(NodeSlot* slot) : slot_(slot) {}
  NodeSlot* Get() const { return slot_; }
  NodeSlot* operator->() const { return slot_; }
  NodeSlot& operator*() const { return *slot_; }
  explicit operator bool() const { return slot_ != nullptr; }
  operator NodeSlot*() const { return slot_; }

 private:
  NodeSlot* slot_ = nullptr;
};

class Node : public engine::Component {
 public:
  static constexpr float NodeSortItemAnimationDuration = 0.4f;

  ParticleColorDataSo* colorDataSo = nullptr;
  engine::Ref<Input::NodeStatus> nodeStatus;
  std::vector<SlotHandle> nodeSlots;
  // Replaced as a whole whenever the neighbours are looked up again.
  std::vector<engine::Ref<Node>> neighbourNodeList;

 private:
  engine::Ref<Shelf::Shelf> shelf;

 public:
  engine::Event<> Placed;
  engine::Event<> InitDone;
  // (world position of the cleared items, colour of the first cleared slot, number of slots cleared)
  static inline engine::Event<glm::vec3, NodeItemType, float> DestroyAction;
  engine::Event<Shelf::Shelf*> ShelfNodeCreateAction;
  static inline engine::Event<Node*> CreateAdditionalNodeSlotAction;
  static inline engine::Event<> NodePlacedAction;
  // Raised with the clearing node and the items it clears, just before DestroyAction: tools and
  // checks that must know which node cleared, and which books left the board.
  static inline engine::Event<Node*, std::vector<NodeItem*>> ItemsClearedAction;

 private:
  engine::Coroutine _checkUpdateActionRoutine;
  engine::Coroutine _sortItemsRoutine;

 public:
  engine::Event<> OnPin;
  engine::Event<> OnDrag;

  // The capacity of the node's shelf; only valid on a shelf (without one: NodeSlotsCount()).
  std::int32_t ShelfCapacity() const;
  std::int32_t NodeSlotsCount() const { return static_cast<std::int32_t>(nodeSlots.size()); }
  Input::NodeStatus* Status() const { return nodeStatus.Get(); }
  // The shelf the node sits on; null while it is in a holder or dragged.
  Shelf::Shelf* GetShelf() const { return shelf.Get(); }

  std::int32_t ItemCount() const;
  std::vector<NodeItem*> GetAllItem() const;

  // While enabled: GetNeighbours on Node::NodePlacedAction, StartCheckUpdateAction on
  // NodeAnimationManager::CheckUpdateAction.
  // The lists a node fills in play get their room here, when the pool makes it (before play).
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // A new node: slot i takes item i (re-parented under it at its local origin), the slots become
  // nodeSlots, every item pops in (creation tween), then InitDone.
  void Initialize(const std::vector<NodeSlot*>& nodeSlotList, const std::vector<NodeItem*>& nodeItemList);
  // Appends the given slots to nodeSlots, in order.
  void AdjustAdditionalSlots(const std::vector<NodeSlot*>& nodeSlotList);
  // Called by the shelf when the node is pinned on it: shelf, neighbours, Placed, extra slots,
  // registration (a search pass runs and its path starts), then Node::NodePlacedAction.
  void NodePlaced(Shelf::Shelf* placedShelf);
  // On the board with a shelf: the neighbour list becomes the shelf's neighbour nodes. Otherwise
  // the old list stays.
  void GetNeighbours();
  // Stores a copy of the given list.
  void SetNeighbourList(const std::vector<Node*>& neighbours);
  void SetNeighbourList(const std::vector<engine::Ref<Node>>& neighbours);

  // Starts the check routine. A run still waiting for its clear is kept (it will see the board as it
  // is then), so that placing fast never postpones a clear; a run past that point is restarted.
  void StartCheckUpdateAction();
  // A check, sort or destroy routine of this node is running.
  bool IsChecking() const;
  // Something is still to come for this node: it holds a set that clears, or a running check will
  // sort it or take it away, or it is sorting or going now.
  bool IsSettling() const;
  // Its items fill its first slots in sorted order (largest colour first), as a sort leaves them.
  bool IsPacked() const;
  // Stops the running sort routine, if any, and starts a new one; the handle may be waited on.
  engine::Coroutine StartSortItemsAction();
  // Clears every slot's item reference; the item objects stay where they are.
  void RemoveItems();
  // Destroys every item object found under a slot that does not reference it.
  void CheckNotMineItems();
  // When every slot is empty: unregisters the node and destroys its object at once.
  void DestroyNodeImmediately();
  // Explodes the items of the full slots given and spawns one "Completed" effect per colour.
  void DestroyNodeSlotItems(const std::vector<NodeSlot*>& destroyNodeSlots);
  // The "PutTheBook" effect above the middle item.
  void PlaceParticle();
  // The world position of slots[count / 2]; the node's position for an empty list.
  glm::vec3 GetSpritePos(const std::vector<NodeSlot*>& slots) const;
  // The pin routine: each item pops from 1.15 to 1 (0.15 s), 0.075 s apart. Start it with
  // StartCoroutine (the pin handler does).
  engine::Routine PinItemAnimation();
  // Turns the node's local rotation back to zero over 0.1 s, the shortest way.
  void LocalRotateZero();

  static void ResetStatics_();

 private:
  engine::Routine CheckUpdateRoutine();
  engine::Routine SortItemsRoutine();
  engine::Routine DestroyRoutine();
  // Before the node's object goes: its slots, and the books left under them, back to their pools.
  void RecycleSlots();
  // In place of destroying its object: back to the node pool as a new node (see
  // GenericObjectPool::RecyclePooledObject); destroyed when no pool made it.
  void Recycle();
  void ResetAsNew();

  static constexpr std::size_t kSlotRoom = 10;
  static constexpr std::size_t kNeighbourRoom = 8;
  static constexpr std::size_t kPinRoom = 16;
  // Kept storage of SortItemsRoutine: the items, their sorted order, the glides still to start.
  std::vector<NodeItem*> _sortItems, _sortOrder;
  std::vector<std::pair<engine::Ref<NodeItem>, engine::Ref<NodeSlot>>> _glides;

  enum class CheckPhase { Idle, Waiting, Working };
  CheckPhase _checkPhase = CheckPhase::Idle;
  bool _destroying = false;

  engine::Subscriptions _subscriptions;
};

}  // namespace Main::Scripts::Sort
