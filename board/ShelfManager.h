#pragma once
#include <vector>

#include <glm/vec3.hpp>

#include "board/NodeItemData.h"
#include "board/Shelf.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/routine/Routine.h"

namespace Main::Scripts::Sort::Shelf {

// Parent of the board's shelves: finds their neighbours once at start, has the pre-filled shelves'
// nodes made, lifts every lock on request and judges the loss.
class ShelfManager : public engine::Component {
 public:
  // (world position of the shelf's place transform, the preset contents, the shelf)
  static inline engine::Event<glm::vec3, NodeItemData, Shelf*> CreateShelfNode;
  static inline engine::Event<> UnlockAllShelves;

  void OnEnable() override;
  void Start() override;
  void OnDisable() override;

  void GetShelves();
  void CreateShelfNodes();
  void CheckFailCondition();
  void UnlockAll();
  // The loss rule: no verdict while animations run; lost when no free unlocked shelf can take any
  // node waiting in a holder (and with no free unlocked shelf at all, even with empty holders).
  void CheckAllShelvesFull();

  const std::vector<engine::Ref<Shelf>>& Shelves() const { return _shelves; }

  static void ResetStatics_();

 private:
  engine::Routine StartUpRoutine();
  engine::Routine NeighbourRoutine();

  std::vector<engine::Ref<Shelf>> _shelves;
  // The waiting nodes' item counts, kept between checks: the check runs every frame at rest.
  std::vector<std::int32_t> _waitingCounts;
  engine::Subscriptions _subscriptions;
  engine::Subscriptions _nodeSupplySubscription;
};

}  // namespace Main::Scripts::Sort::Shelf
