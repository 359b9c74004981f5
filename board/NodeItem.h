#pragma once
#include <cstdint>

#include "board/NodeItemType.h"
#include "engine/core/Component.h"

namespace Main::Scripts::Sort {

class NodeSlot;

class NodeItem : public engine::Component {
 public:
  static constexpr std::int32_t MaxVisitedCap = 5;
  static constexpr float NodeItemAnimationDuration = 0.25f;

  // Set when the item is made; it does not change while a slot holds the item (slots keep a copy
  // for the search, see NodeSlot::ItemColour).
  NodeItemType nodeItemType = NodeItemType::None;

  // Asking at the cap also resets the count, so the next answer is false.
  bool IsVisitedCountReachCap() {
    if (_visitedCount < MaxVisitedCap) return false;
    _visitedCount = 0;
    return true;
  }
  void IncreaseVisitedCount() { ++_visitedCount; }
  // The count without the reset of asking at the cap: for a mirror of the board that must tell
  // where the search will meet the cap.
  std::int32_t VisitedCount() const { return _visitedCount; }

  // Going back to its pool in place of a destroy: every slot lets go of it, as for a destroyed
  // item, and its count starts again from zero, as a new one's does.
  void Recycled_() {
    ReleaseHolders();
    _visitedCount = 0;
  }

  ~NodeItem() override;

 protected:
  // Every slot holding the item lets go of it at once: a destroyed item is absent everywhere.
  void Destroyed_() override;

 private:
  friend class NodeSlot;
  void ReleaseHolders();

  std::int32_t _visitedCount = 0;
  // The slots that hold this item, linked through NodeSlot::nextHolder_ (one, but for the moment
  // of a move that sets the target before it clears the source).
  NodeSlot* firstHolder_ = nullptr;
};

}  // namespace Main::Scripts::Sort
