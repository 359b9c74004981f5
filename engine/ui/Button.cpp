/*
 * Turns pointer events into a pressed flag and an onClick event, both gated by whether the control
 * can be used at that moment.
 */
#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"
#include "engine/ui/AlphaGroup.h"

namespace engine::ui {

bool Selectable::IsInteractable() const {
  return interactable_ && isActiveAndEnabled() && AlphaGroup::AllowsInteraction(gameObject());
}

void Selectable::Awake() {
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Button::OnPointerDown(const PointerEventData& eventData) {
  if (eventData.button == 0 && IsInteractable()) pressed_ = true;
}

void Button::OnPointerUp(const PointerEventData& /*eventData*/) { pressed_ = false; }

void Button::OnPointerClick(const PointerEventData& eventData) {
  // Tested again here because the control may have been disabled since the press.
  if (eventData.button != 0 || !IsInteractable()) return;
  onClick.Raise();
}

}  // namespace engine::ui
