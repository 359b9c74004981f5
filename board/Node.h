#pragma once
#include <cstdint>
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

// A stack of slots. The model and its queries live here; the node's life on the board (placement,
// sorting, clearing) builds on them.
class Node : public engine::Component {
 public:
  static constexpr float NodeSortItemAnimationDuration = 0.4f;

  ParticleColorDataSo* colorDataSo = nullptr;
  engine::Ref<Input::NodeStatus> nodeStatus;
  std::vector<engine::Ref<NodeSlot>> nodeSlots;
  // Replaced as a whole whenever the neighbours are looked up again.
  std::vector<engine::Ref<Node>> neighbourNodeList;

 private:
  engine::Ref<Shelf::Shelf> shelf;

 public:
  engine::Event<> Placed;
  engine::Event<> InitDone;
  static inline engine::Event<glm::vec3, NodeItemType, float> DestroyAction;
  engine::Event<Shelf::Shelf*> ShelfNodeCreateAction;
  static inline engine::Event<Node*> CreateAdditionalNodeSlotAction;
  static inline engine::Event<> NodePlacedAction;

 private:
  engine::Coroutine _checkUpdateActionRoutine;
  engine::Coroutine _sortItemsRoutine;

 public:
  engine::Event<> OnPin;
  engine::Event<> OnDrag;

  std::int32_t NodeSlotsCount() const { return static_cast<std::int32_t>(nodeSlots.size()); }
  Input::NodeStatus* Status() const { return nodeStatus.Get(); }

  std::int32_t ItemCount() const;
  std::vector<NodeItem*> GetAllItem() const;

  // Restarts the node's check routine. The search calls it when an item reaches its visit cap.
  void StartCheckUpdateAction();

  static void ResetStatics_();
};

}  // namespace Main::Scripts::Sort
