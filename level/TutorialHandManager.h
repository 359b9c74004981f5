#pragma once
#include "common/Singleton.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "level/HandAnimationType.h"
#include "level/TutorialHandAnimationHandler.h"

namespace Main::TutorialHand::Scripts {

// The tutorial hand: its model is hidden until the tutorial shows it.
class TutorialHandManager : public Singleton<TutorialHandManager> {
 public:
  engine::Ref<TutorialHandAnimationHandler> animationHandler;  // authored
  engine::Ref<engine::GameObject> modelHolder;                 // authored

  void Awake() override;
  void OpenModelHolder();
  void CloseModelHolder();
  bool IsModelShown() const { return modelHolder && modelHolder->activeSelf(); }
  void TriggerAnimation(HandAnimationType animationType);
};

}  // namespace Main::TutorialHand::Scripts
