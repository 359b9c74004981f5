#pragma once
// Plays a selected path: each move's item leaves its slot for the target slot in 0.5 s, one second
// apart; a switch plays its two moves together. An item is lifted out of its slot, carried over the
// items between and set down (a switch's two items cross at two heights), so it never passes
// through another item. The slot colours
// are already the path's result (the search applied it); the play step moves the item objects and
// the nodes' item lists after them. A path that arrives while another plays finishes the other at
// once, so no item is left between slots.
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/routine/Routine.h"
#include "hexsort/Item.h"
#include "hexsort/Path.h"

namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Base {

class Node;

class NodeAnimationManager : public engine::Component {
 public:
  static constexpr float MoveDuration = 0.5f;
  static constexpr float MoveBetweenDelay = 1.0f;

  // Authored: how far above its slot a moving item's bottom is carried across (at least an item's
  // height, so it clears the items it passes); 0 glides it straight, through whatever is between.
  float liftHeight = 0.0f;

  // A path has been played to its end (or finished at once).
  static inline engine::Event<std::shared_ptr<Path>> PathPlayedAction;
  // An animated move (or switch pair) starts; its items land MoveDuration later.
  static inline engine::Event<const SubPath&> MoveStartedAction;

  void OnEnable() override;
  void OnDisable() override;

  void ExecuteNodeAnimation(std::shared_ptr<Path> path);
  void TransferAnimation(Node* fromNode, Node* targetNode, Item::Base::Item* item, const NodeSlotPtr& targetSlot,
                         bool animate = true);
  void SwitchAnimation(Node* fromNode, Node* targetNode, const NodeSlotPtr& fromNodeTargetNodeSlot,
                       const NodeSlotPtr& targetNodeTargetNodeSlot, Item::Base::Item* fromNodeItem,
                       Item::Base::Item* targetNodeItem, bool animate = true);
  // Plays the rest of the current path without animation.
  void FinishAtOnce();

  bool IsPlaying() const { return _playing != nullptr; }

 private:
  engine::Routine ExecuteNodeAnimationRoutine(std::shared_ptr<Path> path);
  // Plays move `index` (with its partner for a switch) and answers the index after it.
  std::size_t PlayMove(const Path& path, std::size_t index, bool animate);
  void Place(Item::Base::Item* item, const NodeSlotPtr& slot, bool animate, float lift);

  engine::Coroutine _executeNodeAnimationRoutine;
  std::shared_ptr<Path> _playing;
  std::size_t _next = 0;
  std::vector<engine::Ref<Item::Base::Item>> _moving;
  engine::Subscriptions _subscriptions;
};

}  // namespace Main::Scripts::CairnSortAlgorithm::Scripts::Node::Base
