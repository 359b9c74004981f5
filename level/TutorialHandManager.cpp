/*
 * Shows or hides the hand's model and passes gesture requests to the animation handler. Triggering
 * a gesture does not open the holder, so a caller that wants it seen must open it too.
 */
#include "level/TutorialHandManager.h"

#include "engine/core/Log.h"

namespace Main::TutorialHand::Scripts {

void TutorialHandManager::Awake() { CloseModelHolder(); }

void TutorialHandManager::OpenModelHolder() {
  if (modelHolder) modelHolder->SetActive(true);
}

void TutorialHandManager::CloseModelHolder() {
  if (modelHolder) modelHolder->SetActive(false);
}

void TutorialHandManager::TriggerAnimation(HandAnimationType animationType) {
  if (!animationHandler) {
    engine::Debug::LogError("TutorialHandManager: no animation handler", this);
    return;
  }
  animationHandler->SetTrigger(animationType);
}

}  // namespace Main::TutorialHand::Scripts
