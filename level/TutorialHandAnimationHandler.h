#pragma once
#include <cstdint>
#include <map>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Animator.h"
#include "level/HandAnimationType.h"

namespace Main::TutorialHand::Scripts {

// Drives the hand's animation controller by HandAnimationType, through the hashes of the type names.
// The controller must have exactly one parameter per type.
class TutorialHandAnimationHandler : public engine::Component {
 public:
  engine::Ref<engine::Animator> animator;  // authored

  void OnEnable() override { Setup(); }
  void Setup();
  bool HasSetup() const { return _hasSetup; }

  void SetTrigger(HandAnimationType type);
  void SetBool(HandAnimationType type, bool value);
  void SetInt(HandAnimationType type, int value);
  void SetFloat(HandAnimationType type, float value);

 private:
  void BuildHashes();
  // The hash for `type`; logs and answers nothing when the handler is not set up.
  const std::int32_t* Hash(HandAnimationType type) const;

  std::map<HandAnimationType, std::int32_t> _hashDictionary;
  bool _hasSetup = false;
};

}  // namespace Main::TutorialHand::Scripts
