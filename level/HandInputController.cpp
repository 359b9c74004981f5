/*
 * Polls mouse button 0 each frame and scales the object on press and release, completing the
 * object's running tweens before starting the next.
 */
#include "level/HandInputController.h"

#include "engine/core/Input.h"
#include "engine/tween/TweenShortcuts.h"

namespace Quarn::Loft {

void HandInputController::Update() {
  if (engine::Input::GetMouseButtonDown(0)) {
    engine::CompleteTweens(transform());
    engine::ScaleTo(transform(), 0.75f, 0.25f);
  }
  if (engine::Input::GetMouseButtonUp(0)) {
    engine::CompleteTweens(transform());
    engine::ScaleTo(transform(), 1.0f, 0.25f);
  }
}

}  // namespace Quarn::Loft
