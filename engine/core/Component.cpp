/*
 * Ties a component to its object, passing enable changes to EngineState and coroutines to
 * Routines. Without an object it has no transform and uses the base name.
 */
#include "engine/core/Component.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/EngineInternal.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

const std::string& Component::GetName() const {
  return gameObject_ ? gameObject_->name : Object::GetName();
}

// Follows the callbacks, not the flag: it turns true just before OnEnable runs and false just
// before OnDisable.
bool Component::isActiveAndEnabled() const { return enabledCalled_; }

void Component::SetEnabled(bool value) {
  if (enabled_ == value || IsDestroyed()) return;
  // On an inactive object only the flag changes; EngineState::Activate reads it later.
  enabled_ = value;
  if (!gameObject_ || !gameObject_->activeInHierarchy()) return;
  if (value) EngineState::Activate(this);
  else EngineState::Deactivate(this);
}

Coroutine Component::StartCoroutine(Routine routine) {
  // Tested before the inactive case so that a teardown gets its own message.
  if (gameObject_ && EngineState::Refuses(this)) {
    Debug::LogError("Coroutine couldn't be started because the game object '" + GetName() + "' is being destroyed!",
                    this);
    return {};
  }
  if (IsDestroyed() || !gameObject_ || !gameObject_->activeInHierarchy()) {
    Debug::LogError("Coroutine couldn't be started because the game object '" + GetName() + "' is inactive!", this);
    return {};
  }
  return Routines::Start(std::move(routine), this);
}

void Component::StopCoroutine(const Coroutine& handle) { Routines::Stop(handle); }

void Component::StopAllCoroutines() { Routines::StopAllOf(this); }

}  // namespace engine
