#pragma once
#include <memory>

#include "board/NodeSlot.h"
#include "board/Path.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/routine/Routine.h"

namespace Main::Scripts::Sort {

// Plays found paths (one move after another, the model updated at the start of each move) and owns
// the board-wide animation flags the rest of the game waits on.
class NodeAnimationManager : public engine::Component {
 public:
  static constexpr float SubPathBetweenDelay = 0.25f;
  static constexpr float MinSubPathBetweenDelay = 0.125f;
  static constexpr float MaxAnyNodeAnimationTime = 3.0f;

  // A path has been played.
  static inline engine::Event<> CheckUpdateAction;
  // The search has nothing more to do after a placement; the shelves then judge a loss.
  static inline engine::Event<> AnimationEndedAction;
  // A node cleared items or is about to be destroyed.
  static inline engine::Event<> AnyNodeEnteredAnimationAction;

  // true once a path routine has run to its end, false while one plays moves. Starts false (no path
  // played yet in this run); the value carries over between levels.
  static inline bool IsTotalAnimationEnded = false;
  // false for the 3 s after the last AnyNodeEnteredAnimationAction.
  static inline bool IsAllNodeAnimationEnded = true;

  // While enabled: StartFoundPathRoutine on AlgoManager::FoundPath, AnyNodeEnteredAnimation on
  // AnyNodeEnteredAnimationAction.
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // Every frame.
  void AnyNodeAnimationCountDown();
  void AnyNodeEnteredAnimation();
  // Stops the running path routine and starts one for `path`; its first move is made before this
  // returns (an empty path ends at once: CheckUpdateAction raised, IsTotalAnimationEnded true).
  void StartFoundPathRoutine(std::shared_ptr<Path> path);
  // One transfer: the item jumps into the target slot while it flips; the model move is made now.
  void TransferAnimationFromToTarget(NodeSlot* fromNodeSlot, NodeSlot* targetNodeSlot);
  // The two slots exchange items on the model, and the items jump across.
  void SwitchAnimation(NodeSlot* firstNodeSlot, NodeSlot* secondNodeSlot);

  static void ResetStatics_();

 private:
  engine::Routine FoundPathRoutine(std::shared_ptr<Path> path);

  const engine::WaitForSeconds _normalWaitForSeconds{SubPathBetweenDelay};
  const engine::WaitForSeconds _minWaitForSeconds{MinSubPathBetweenDelay};
  engine::Coroutine _foundPathRoutine;
  float _anyNodeAnimationTime = 0.0f;
  engine::Subscriptions _subscriptions;
};

}  // namespace Main::Scripts::Sort
