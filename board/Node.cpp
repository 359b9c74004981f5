#include "board/Node.h"

#include <algorithm>
#include <array>
#include <string>

#include <glm/geometric.hpp>

#include "board/AllNodes.h"
#include "board/NodeAnimationHelper.h"
#include "board/NodeAnimationManager.h"
#include "board/NodeColliderSizeHandler.h"
#include "board/NodeRaycaster.h"
#include "board/NodeShelfHover.h"
#include "board/NodeHelper.h"
#include "board/NodeItemCreator.h"
#include "board/ParticleColorDataSo.h"
#include "board/Shelf.h"
#include "board/ShelfLinks.h"
#include "common/GenericObjectPool.h"
#include "common/ParticlePool.h"
#include "common/WaiterHelpers.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenShortcuts.h"

namespace Main::Scripts::Sort {

namespace {

constexpr float kCheckFirstWait = 0.5f;      // check routine, step 2
constexpr float kAfterClearWait = 0.35f;     // check routine, step 4e
constexpr float kAfterDestroyWait = 0.5f;    // check routine, step 5
constexpr float kDestroyRoutineWait = 0.35f; // destroy routine
constexpr float kPinScaleDuration = 0.15f;
constexpr float kPinItemGap = 0.075f;
constexpr float kLocalRotateZeroDuration = 0.1f;
constexpr float kCompletedHeight = 2.0f;
constexpr float kPutTheBookHeight = 1.0f;
// Vector equality with a tolerance: positions closer than this (squared) count as the same.
constexpr float kSamePositionSqr = 9.9999994e-11f;

constexpr const char* kCompletedTag = "Completed";
constexpr const char* kPutTheBookTag = "PutTheBook";
constexpr const char* kNodeSlotTag = "NodeSlot";
constexpr const char* kNodeTag = "Node";

// Rate-limited, and silent while the stored vibration setting is off.
void HapticRigidImpact() { Shelf::ShelfLinks::RigidImpactHaptic(); }

bool warnedNoParticlePool = false;

::Utilities::ParticlePool* Particles() {
  ::Utilities::ParticlePool* pool = ::Utilities::ParticlePool::Instance();
  if (!pool && !warnedNoParticlePool) {
    warnedNoParticlePool = true;
    engine::Debug::LogWarning("Node: no ParticlePool in the scene; node effects are not shown");
  }
  return pool;
}

}  // namespace

std::int32_t Node::ShelfCapacity() const {
  const Shelf::Shelf* s = shelf.Get();
  return s ? s->capacity : NodeSlotsCount();
}

std::int32_t Node::ItemCount() const {
  std::int32_t count = 0;
  for (const auto& slot : nodeSlots)
    if (slot && slot->isFull()) ++count;
  return count;
}

std::vector<NodeItem*> Node::GetAllItem() const { return NodeHelper::GetAllNodeItems(*this); }

void Node::Awake() {
  nodeSlots.reserve(kSlotRoom);
  neighbourNodeList.reserve(kNeighbourRoom);
  // Its holder listens to Placed while it waits; the pin handler and a tool may too.
  Placed.Reserve(4);
}

void Node::OnEnable() {
  _subscriptions.Add(NodePlacedAction, [this] { GetNeighbours(); });
  _subscriptions.Add(NodeAnimationManager::CheckUpdateAction, [this] { StartCheckUpdateAction(); });
}

void Node::OnDisable() { _subscriptions.Clear(); }

void Node::Initialize(const std::vector<NodeSlot*>& nodeSlotList, const std::vector<NodeItem*>& nodeItemList) {
  nodeSlots.clear();
  // Room at once for the slots a shelf adds when the node is placed (shelves hold up to 9).
  nodeSlots.reserve(std::max(nodeSlotList.size(), kSlotRoom));
  if (nodeItemList.size() > nodeSlotList.size())
    engine::Debug::LogError("Node.Initialize: " + std::to_string(nodeItemList.size()) + " items for " +
                                std::to_string(nodeSlotList.size()) + " slots; the extra items are left out",
                            this);
  const std::size_t n = std::min(nodeItemList.size(), nodeSlotList.size());
  for (std::size_t i = 0; i < n; ++i) {
    NodeSlot* slot = nodeSlotList[i];
    NodeItem* item = nodeItemList[i];
    if (!slot || !item) continue;
    slot->AddItem(item);
    engine::Transform* t = item->transform();
    t->SetParent(slot->transform(), true);
    t->SetLocalPosition(glm::vec3(0.0f));
  }
  for (NodeSlot* slot : nodeSlotList) nodeSlots.emplace_back(slot);
  for (std::size_t i = 0; i < n; ++i)
    if (NodeItem* item = nodeItemList[i])
      NodeAnimationHelper::Creation(item->transform(), NodeItem::NodeItemAnimationDuration, engine::Ease::OutBack);
  InitDone.Raise();
}

void Node::AdjustAdditionalSlots(const std::vector<NodeSlot*>& nodeSlotList) {
  nodeSlots.reserve(nodeSlots.size() + nodeSlotList.size());
  for (NodeSlot* slot : nodeSlotList) nodeSlots.emplace_back(slot);
}

void Node::NodePlaced(Shelf::Shelf* placedShelf) {
  shelf = placedShelf;
  GetNeighbours();
  Placed.Raise();
  CreateAdditionalNodeSlotAction.Raise(this);
  AllNodes::AddPlacedNodeAction.Raise(this);
  NodePlacedAction.Raise();
}

void Node::GetNeighbours() {
  const Input::NodeStatus* status = Status();
  Shelf::Shelf* s = shelf.Get();
  if (!status || status->nodeStatus != Input::NodeStatus::Status::OnBoard || !s) return;
  // s->GetNeighbourNodes() written straight into the kept list: this runs for every node at every
  // placement.
  neighbourNodeList.clear();
  neighbourNodeList.reserve(s->NeighbourShelves().size());
  for (const auto& neighbour : s->NeighbourShelves())
    if (neighbour && !neighbour->IsEmpty()) neighbourNodeList.emplace_back(neighbour->ShelfNode());
}

void Node::SetNeighbourList(const std::vector<Node*>& neighbours) {
  neighbourNodeList.assign(neighbours.begin(), neighbours.end());
}

void Node::SetNeighbourList(const std::vector<engine::Ref<Node>>& neighbours) { neighbourNodeList = neighbours; }

void Node::StartCheckUpdateAction() {
  if (IsDestroyed() || _destroying) return;
  if (_checkUpdateActionRoutine.IsRunning() && _checkPhase == CheckPhase::Waiting) {
    // Restarting would push the clear back by another wait; a run that has not cleared yet
    // will look at the board as it is when its wait ends.
    GetNeighbours();
    return;
  }
  if (_checkUpdateActionRoutine) StopCoroutine(_checkUpdateActionRoutine);
  _checkPhase = CheckPhase::Waiting;
  _checkUpdateActionRoutine = StartCoroutine(CheckUpdateRoutine());
}

bool Node::IsChecking() const {
  return _destroying || _checkUpdateActionRoutine.IsRunning() || _sortItemsRoutine.IsRunning();
}

bool Node::IsSettling() const {
  if (_destroying || _sortItemsRoutine.IsRunning() || NodeHelper::IsItAnyMatchBool(*this)) return true;
  // A running check on a packed node with items has nothing left to change.
  if (!_checkUpdateActionRoutine.IsRunning()) return false;
  return NodeHelper::IsAllSlotsEmptyBool(*this) || !IsPacked();
}

bool Node::IsPacked() const {
  // Asked every frame of a settling board: the lists are kept.
  thread_local std::vector<NodeItem*> items, sorted;
  NodeHelper::GetAllNodeItems(*this, items);
  NodeItemCreator::SortItemsInto(items, sorted);
  std::size_t i = 0;
  for (const auto& slot : nodeSlots) {
    if (!slot) continue;
    const NodeItem* item = slot->GetItem();
    if (i < sorted.size() ? item != sorted[i] : item != nullptr) return false;
    ++i;
  }
  return true;
}

engine::Coroutine Node::StartSortItemsAction() {
  if (_sortItemsRoutine) StopCoroutine(_sortItemsRoutine);
  _sortItemsRoutine = StartCoroutine(SortItemsRoutine());
  return _sortItemsRoutine;
}

engine::Routine Node::CheckUpdateRoutine() {
  GetNeighbours();
  co_await engine::WaitForSeconds(kCheckFirstWait);
  co_await engine::WaitUntil([] { return NodeAnimationManager::IsTotalAnimationEnded; });
  _checkPhase = CheckPhase::Working;

  if (NodeHelper::IsItAnyMatchBool(*this)) {
    const std::vector<NodeSlot*> slots = NodeHelper::GetMatchedNodeSlots(*this);
    if (!slots.empty()) {
      NodeAnimationManager::AnyNodeEnteredAnimationAction.Raise();
      if (ItemsClearedAction.HasSubscribers()) {
        std::vector<NodeItem*> items;
        for (NodeSlot* slot : slots)
          if (slot && slot->isFull()) items.push_back(slot->GetItem());
        ItemsClearedAction.Raise(this, std::move(items));
      }
      // Two colours clearing together are reported once, with the first colour and the total.
      DestroyAction.Raise(GetSpritePos(slots), slots[0]->GetItem()->nodeItemType, static_cast<float>(slots.size()));
      DestroyNodeSlotItems(slots);
      HapticRigidImpact();
      co_await engine::WaitForSeconds(kAfterClearWait);
    }
  }

  const Input::NodeStatus* status = Status();
  if (NodeHelper::IsAllSlotsEmptyBool(*this) && status &&
      status->nodeStatus == Input::NodeStatus::Status::OnBoard) {
    NodeAnimationManager::AnyNodeEnteredAnimationAction.Raise();
    _destroying = true;
    StartCoroutine(DestroyRoutine());
    co_await engine::WaitForSeconds(kAfterDestroyWait);
  } else {
    const engine::Coroutine sort = StartSortItemsAction();
    if (sort) co_await sort;
  }
  co_await engine::NextFrame();
  _checkPhase = CheckPhase::Idle;
}

engine::Routine Node::SortItemsRoutine() {
  // The model takes the sorted order at once, so no item is ever without a slot (a sweep, a search
  // or a new sort in the frames of the glide sees every book where it is); only the glides into
  // place are started one per frame.
  // The lists are the node's own, kept: resting nodes are sorted again every few seconds. Only one
  // sort of a node runs at a time (a new one stops the old first).
  NodeHelper::GetAllNodeItems(*this, _sortItems);
  NodeItemCreator::SortItemsInto(_sortItems, _sortOrder);
  RemoveItems();
  auto& glides = _glides;
  glides.clear();
  std::size_t next = 0;
  for (NodeItem* item : _sortOrder) {
    while (next < nodeSlots.size() && !nodeSlots[next]) ++next;
    NodeSlot* slot = next < nodeSlots.size() ? nodeSlots[next].Get() : nullptr;
    ++next;
    if (!slot) break;  // the items came from these slots, so there is always one
    slot->AddItem(item);
    engine::Transform* t = item->transform();
    const glm::vec3 d = t->position() - slot->transform()->position();
    if (glm::dot(d, d) >= kSamePositionSqr) {
      t->SetParent(slot->transform(), true);
      glides.emplace_back(item, slot);
    }
  }
  for (const auto& [itemRef, slotRef] : glides) {
    NodeItem* item = itemRef.Get();
    NodeSlot* slot = slotRef.Get();
    // A move may have taken the item on meanwhile; its own jump places it then.
    if (!item || !slot || slot->GetItem() != item) continue;
    engine::Transform* t = item->transform();
    NodeAnimationHelper::NodeItemLocalZero(t, NodeSortItemAnimationDuration, engine::Ease::OutBack);
    NodeAnimationHelper::ItemSlotMovementEndScaleAnimation(t, NodeSortItemAnimationDuration, engine::Ease::InBack);
    co_await engine::NextFrame();
  }
}

engine::Routine Node::DestroyRoutine() {
  for (const auto& slot : nodeSlots)
    if (slot)
      if (NodeItem* item = slot->GetItem())
        NodeAnimationHelper::Explode(item->transform(), NodeItem::NodeItemAnimationDuration, engine::Ease::InBack);
  co_await engine::WaitForSeconds(kDestroyRoutineWait);
  if (!NodeHelper::IsAllSlotsEmptyBool(*this)) {
    // A move brought books in while the node was going: destroying it now would take them along.
    _destroying = false;
    StartCheckUpdateAction();
    co_return;
  }
  RecycleSlots();
  Recycle();
}

void Node::RemoveItems() {
  for (const auto& slot : nodeSlots)
    if (slot) slot->RemoveItem();
}

void Node::CheckNotMineItems() {
  // Storage kept between sweeps; a sweep started by a destroy's callbacks finds none and makes its own.
  static std::vector<NodeItem*> spare;
  std::vector<NodeItem*> strays = std::move(spare);
  strays.clear();
  for (const auto& ref : nodeSlots) {
    const NodeSlot* slot = ref.Get();
    if (!slot) continue;
    const NodeItem* mine = slot->GetItem();
    for (engine::Transform* child : slot->transform()->Children_()) {
      if (child->IsDestroyed()) continue;
      NodeItem* item = child->gameObject()->GetComponent<NodeItem>();
      if (item && item != mine) strays.push_back(item);
    }
  }
  // Back to their pools rather than destroyed: the next nodes' books are these.
  for (NodeItem* item : strays) NodeItemCreator::Recycle(item);
  strays.clear();
  spare = std::move(strays);
}

void Node::DestroyNodeImmediately() {
  if (IsDestroyed() || !NodeHelper::IsAllSlotsEmptyBool(*this)) return;
  AllNodes::RemovePlacedNodeAction.Raise(this);
  RecycleSlots();
  Recycle();
}

void Node::Recycle() {
  auto* pool = CairnSortAlgorithm::Utilities::GenericObjectPool::Instance();
  if (!pool) {
    engine::Destroy(gameObject());
    return;
  }
  pool->RecyclePooledObject(kNodeTag, this, [](engine::Component* c) { static_cast<Node*>(c)->ResetAsNew(); });
}

void Node::ResetAsNew() {
  // Unreachable since the frame it went (code of that frame may still have touched it, as it may a
  // destroyed node): the state of a new node, for the next spawn.
  nodeStatus.Renew_();
  if (Input::NodeStatus* status = Status()) status->nodeStatus = Input::NodeStatus::Status::None;
  shelf = nullptr;
  nodeSlots.clear();
  neighbourNodeList.clear();
  _sortItems.clear();
  _sortOrder.clear();
  _glides.clear();
  _checkUpdateActionRoutine = {};
  _sortItemsRoutine = {};
  _checkPhase = CheckPhase::Idle;
  _destroying = false;
  // Whoever listened to this node listened to the one that went.
  Placed.Clear();
  InitDone.Clear();
  ShelfNodeCreateAction.Clear();
  OnPin.Clear();
  OnDrag.Clear();
  if (auto* r = GetComponent<Input::NodeRaycaster>()) r->Recycled_();
  if (auto* c = GetComponent<Input::NodeColliderSizeHandler>()) c->Recycled_();
  if (auto* h = GetComponent<Input::NodeShelfHover>()) h->Recycled_();
}

void Node::RecycleSlots() {
  // Only empty nodes go, so every book still under a slot is a cleared one.
  auto* pool = CairnSortAlgorithm::Utilities::GenericObjectPool::Instance();
  const auto recycle = [pool](NodeSlot* slot) {
    const auto& children = slot->transform()->Children_();
    // Each recycled book leaves the list.
    for (std::size_t k = children.size(); k-- > 0;) {
      if (k >= children.size()) continue;
      engine::GameObject* child = children[k]->gameObject();
      if (child->IsDestroyed()) continue;
      if (NodeItem* item = child->GetComponent<NodeItem>()) NodeItemCreator::Recycle(item);
      else engine::Destroy(child);  // nothing else belongs under a slot; a new one has no children
    }
    slot->Recycled_();
    if (pool) pool->RecyclePooledObject(kNodeSlotTag, slot);
    else engine::Destroy(slot->gameObject());
  };
  for (std::size_t i = 0; i < nodeSlots.size(); ++i)
    if (NodeSlot* slot = nodeSlots[i].Get(); slot && !slot->IsDestroyed()) recycle(slot);
  // A slot under the node that its list does not name (none in play) would otherwise stay on the
  // recycled node.
  const auto& children = transform()->Children_();
  for (std::size_t k = children.size(); k-- > 0;) {
    if (k >= children.size()) continue;
    engine::GameObject* child = children[k]->gameObject();
    if (NodeSlot* slot = child->IsDestroyed() ? nullptr : child->GetComponent<NodeSlot>()) recycle(slot);
  }
}

void Node::DestroyNodeSlotItems(const std::vector<NodeSlot*>& destroyNodeSlots) {
  std::vector<NodeItemType> colours;
  for (NodeSlot* slot : destroyNodeSlots) {
    if (!slot || !slot->isFull()) continue;
    const NodeItemType type = slot->GetItem()->nodeItemType;
    if (std::find(colours.begin(), colours.end(), type) == colours.end()) colours.push_back(type);
    slot->DestroyItem();
  }
  if (colours.empty()) return;
  ::Utilities::ParticlePool* pool = Particles();
  if (!pool) return;
  const Shelf::Shelf* s = shelf.Get();
  // Without a shelf (a node placed by a test or a tool) the node's own position stands in.
  const glm::vec3 base = s ? s->transform()->position() : transform()->position();
  const glm::vec3 at = base + glm::vec3(0.0f, kCompletedHeight, 0.0f);
  for (NodeItemType type : colours) {
    const engine::Color color = colorDataSo ? colorDataSo->GetColor(type) : engine::Colors::white;
    pool->Spawn(kCompletedTag, at, color);
  }
}

void Node::PlaceParticle() {
  // GetAllItem()[ItemCount() / 2], found without building the list.
  const std::int32_t wanted = ItemCount() / 2;
  NodeItem* middle = nullptr;
  std::int32_t seen = 0;
  for (const auto& ref : nodeSlots) {
    const NodeSlot* slot = ref.Get();
    NodeItem* item = slot ? slot->GetItem() : nullptr;
    if (!item) continue;
    if (seen++ == wanted) {
      middle = item;
      break;
    }
  }
  if (!middle) return;
  ::Utilities::ParticlePool* pool = Particles();
  if (!pool) return;
  pool->Spawn(kPutTheBookTag, middle->transform()->position() + glm::vec3(0.0f, kPutTheBookHeight, 0.0f));
}

glm::vec3 Node::GetSpritePos(const std::vector<NodeSlot*>& slots) const {
  if (slots.empty()) return transform()->position();
  const NodeSlot* slot = slots[slots.size() / 2];
  return slot ? slot->transform()->position() : transform()->position();
}

engine::Routine Node::PinItemAnimation() {
  // The routine may belong to another component (the pin handler): after the first wait it touches
  // only the items, through weak handles, never the node.
  // In the routine's own frame (kept storage) for the shelves of play; a list beyond that.
  std::array<engine::Ref<NodeItem>, kPinRoom> kept;
  std::vector<engine::Ref<NodeItem>> more;
  std::size_t n = 0;
  for (const auto& ref : nodeSlots)
    if (const NodeSlot* slot = ref.Get())
      if (NodeItem* item = slot->GetItem()) {
        if (n < kPinRoom) kept[n] = item;
        else more.emplace_back(item);
        ++n;
      }
  const engine::WaitForSeconds gap = Main::Scripts::Utilities::WaiterHelpers::GetWait(kPinItemGap);
  for (std::size_t i = 0; i < n; ++i) {
    NodeItem* item = i < kPinRoom ? kept[i].Get() : more[i - kPinRoom].Get();
    if (!item) continue;
    engine::ScaleTo(item->transform(), glm::vec3(1.0f), kPinScaleDuration)
        .From(glm::vec3(1.15f))
        .SetEase(engine::Ease::InBack);
    co_await gap;
  }
}

void Node::LocalRotateZero() {
  engine::LocalRotateTo(transform(), glm::vec3(0.0f), kLocalRotateZeroDuration, engine::RotateMode::Fast);
}

void Node::ResetStatics_() {
  DestroyAction.Clear();
  CreateAdditionalNodeSlotAction.Clear();
  NodePlacedAction.Clear();
  ItemsClearedAction.Clear();
  warnedNoParticlePool = false;
}

}  // namespace Main::Scripts::Sort
