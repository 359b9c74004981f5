#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace Main::Scripts::Sort {

// Plays found paths and owns the board-wide animation flags the rest of the game waits on.
class NodeAnimationManager : public engine::Component {
 public:
  static constexpr float SubPathBetweenDelay = 0.25f;
  static constexpr float MaxAnyNodeAnimationTime = 3.0f;

  // A path has been played.
  static inline engine::Event<> CheckUpdateAction;
  // The search has nothing more to do after a placement; the shelves then judge a loss.
  static inline engine::Event<> AnimationEndedAction;
  // A node cleared items or is about to be destroyed.
  static inline engine::Event<> AnyNodeEnteredAnimationAction;

  // No path has been played yet in this run; the value carries over between levels.
  static inline bool IsTotalAnimationEnded = false;
  static inline bool IsAllNodeAnimationEnded = true;

  static void ResetStatics_();
};

}  // namespace Main::Scripts::Sort
