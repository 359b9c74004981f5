#include "board/NodeAnimationManager.h"

namespace Main::Scripts::Sort {

void NodeAnimationManager::ResetStatics_() {
  CheckUpdateAction.Clear();
  AnimationEndedAction.Clear();
  AnyNodeEnteredAnimationAction.Clear();
  IsTotalAnimationEnded = false;
  IsAllNodeAnimationEnded = true;
}

}  // namespace Main::Scripts::Sort
