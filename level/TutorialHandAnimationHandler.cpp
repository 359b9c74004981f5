/*
 * Turns a HandAnimationType into the hash of its name and sets the animator parameter with that
 * hash. Setup fills the table once, and each setter goes through Hash, so a setter called before a
 * successful Setup logs an error and changes nothing.
 */
#include "level/TutorialHandAnimationHandler.h"

#include <string>

#include "engine/core/Log.h"

namespace Main::TutorialHand::Scripts {

void TutorialHandAnimationHandler::Setup() {
  // A failed attempt leaves the flag false, so the next enable tries again.
  if (_hasSetup) return;
  if (!animator) {
    engine::Debug::LogError("Animator is null", this);
    return;
  }
  BuildHashes();
}

void TutorialHandAnimationHandler::BuildHashes() {
  // Only the number of parameters is compared here; their names are not checked.
  if (animator->parameterCount() != static_cast<int>(kHandAnimationTypes.size())) {
    engine::Debug::LogError("Animator parameter count is not equal to enum", this);
    return;
  }
  _hashDictionary.clear();
  for (HandAnimationType type : kHandAnimationTypes)
    _hashDictionary[type] = engine::Animator::StringToHash(HandAnimationName(type));
  _hasSetup = true;
}

const std::int32_t* TutorialHandAnimationHandler::Hash(HandAnimationType type) const {
  auto it = _hashDictionary.find(type);
  if (it == _hashDictionary.end() || !animator) {
    engine::Debug::LogError("TutorialHandAnimationHandler: no animator parameter for \"" +
                                std::string(HandAnimationName(type)) + "\"",
                            this);
    return nullptr;
  }
  // Points into the map, so it is valid only until the table is rebuilt.
  return &it->second;
}

void TutorialHandAnimationHandler::SetTrigger(HandAnimationType type) {
  if (auto* h = Hash(type)) animator->SetTrigger(*h);
}

void TutorialHandAnimationHandler::SetBool(HandAnimationType type, bool value) {
  if (auto* h = Hash(type)) animator->SetBool(*h, value);
}

void TutorialHandAnimationHandler::SetInt(HandAnimationType type, int value) {
  if (auto* h = Hash(type)) animator->SetInteger(*h, value);
}

void TutorialHandAnimationHandler::SetFloat(HandAnimationType type, float value) {
  if (auto* h = Hash(type)) animator->SetFloat(*h, value);
}

}  // namespace Main::TutorialHand::Scripts
