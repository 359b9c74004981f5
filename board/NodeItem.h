#pragma once
#include <cstdint>

#include "board/NodeItemType.h"
#include "engine/core/Component.h"

namespace Main::Scripts::Sort {

class NodeItem : public engine::Component {
 public:
  static constexpr std::int32_t MaxVisitedCap = 5;
  static constexpr float NodeItemAnimationDuration = 0.25f;

  NodeItemType nodeItemType = NodeItemType::None;

  // Asking at the cap also resets the count, so the next answer is false.
  bool IsVisitedCountReachCap() {
    if (_visitedCount < MaxVisitedCap) return false;
    _visitedCount = 0;
    return true;
  }
  void IncreaseVisitedCount() { ++_visitedCount; }

 private:
  std::int32_t _visitedCount = 0;
};

}  // namespace Main::Scripts::Sort
